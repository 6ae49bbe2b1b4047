#pragma once

#include "print/ListDescription.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <stdexcept>

// The export of a list to a file: an HTML page, comma-separated or tab-separated text, in
// Windows-1250 with lines ended by CR LF.
enum class TExportFormat { Html = 1, Comma = 2, Tab = 3 };

// The file's bytes for the list: every column (hidden ones included) in column order, every
// row in list order. HTML escapes the title and the texts.
QByteArray ExportList(const TListDescription& list, const QString& title, TExportFormat format);

// A file that could not be written; what() is the Polish message for the user (UTF-8).
struct ExportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Replaces the file atomically with the bytes; throws ExportError.
void WriteExportFile(const QString& fileName, const QByteArray& bytes);

// The whole export as the user sees it: the save dialog, the question before replacing an
// existing file, the writing, and an error box when the file cannot be written. Returns
// whether the file was written.
bool ExportListToFile(const TListDescription& list, const QString& title);

// The name an export proposes: the view's title and the day, without characters a file name
// cannot hold ("WIG20 2026-12-11.html" before the suffix the format adds).
QString ExportFileName(const QString& title, const QDate& day);
