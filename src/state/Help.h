#pragma once

#include <QString>
#include <QStringList>

// Where the help of a topic is read: the maker's help page on the web host, or the copy of the
// pages installed with the program when that host is the local server nobody was told to run.
namespace help {

// The topic words of every help page ("SpisTresci", "Kupno", ...), the table of contents first.
const QStringList& Topics();

// The folder of the installed help pages: TARVELIO_HELP_DIR when set, else
// <prefix>/share/brenvo-tarvelio/pomoc beside the program's bin folder; empty when missing.
QString LocalFolder();

// The installed page of a topic; the table of contents for a topic without a page of its own;
// empty when no pages are installed. A topic is a plain word: anything else gives no page.
QString LocalPage(const QString& topic);

// The address the help of a topic opens: "<host>/pomoc.php?v=<version>&t=<topic>", or the
// file:// address of the installed page when the host is the built-in local server (loopback,
// named by no environment variable) and the page is installed. Decided without waiting for the
// network: a started local server is always named in the environment (scripts/run, tests).
QString Address(const QString& host, const QString& topic);

} // namespace help
