#pragma once

#include "server/Service.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// The quote service asked as the HTTP layer asks it, for the tests of its sources.
namespace service_answers {

using Query = std::initializer_list<std::pair<const char*, const char*>>;

// The body of a 200 answer to the query (a failure when the status is another).
inline QByteArray Answer(const market::QuoteService& service, Query query) {
    market::Params params;
    for (const auto& [key, value] : query)
        params.emplace(key, value);
    const market::Reply reply = service.answer(params);
    EXPECT_EQ(reply.status, 200);
    return reply.body;
}

// The first cells of a named record of a list answer; empty when the name is not there.
inline QList<QByteArray> Record(const QByteArray& answer, const char* name, int size, int cells) {
    const QList<QByteArray> lines = answer.split('\n');
    for (qsizetype r = 0; r + size <= lines.size(); r += size)
        if (lines[r] == name)
            return lines.mid(r, cells);
    return {};
}

// A company's 13 cells in the all-companies list.
inline QList<QByteArray> CompanyRecord(const market::QuoteService& service, const char* name) {
    return Record(Answer(service, {{"version", "7"}, {"index", "13"}}), name, 21, 13);
}

// An index's 7 cells in the index list.
inline QList<QByteArray> IndexRecord(const market::QuoteService& service, const char* name) {
    return Record(Answer(service, {{"version", "8"}, {"index", "-1"}}), name, 11, 7);
}

} // namespace service_answers
