#pragma once

#include "feed/Feed.h"
#include "platform/Http.h"

#include <QString>
#include <QUrl>

// Waiting forms of the program's asynchronous requests, for tests only: each starts the request
// and processes the calling thread's events until its answer arrives.
namespace testfetch {

platform::HttpReply HttpGet(const QUrl& url, int timeoutMs = -1);

// The quote server's answer to url (the cache-buster added); throws feed::FetchError.
QString Get(const QString& url);
QString GetDataP2P(int index); // company list number index
QString GetData1P2P();         // index list

} // namespace testfetch
