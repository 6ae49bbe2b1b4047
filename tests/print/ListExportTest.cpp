/*
 * Tests ExportList, which renders a list of columns and rows as an HTML page or as comma- or
 * tab-separated text, all in Windows-1250 with CRLF line ends. It also tests ExportListToFile,
 * which asks for a file through the save dialog responder, confirms replacing an existing file
 * through a message box, writes the chosen format and reports success in the status bar. Helpers
 * rebuild the expected HTML line by line so that a mismatch points at one line.
 */
#include "print/ListExport.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/Cp1250.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Three columns, the middle one hidden on screen; rows cover every picture group, a decimal
// comma, a missing sub-item and text that looks like markup.
TListDescription SmallList() {
    TListDescription list;
    list.Columns = {{"Nazwa", 120, Qt::AlignLeft},
                    {"Zmiana %", 0, Qt::AlignRight},
                    {"Kurs ost.", 80, Qt::AlignRight}};
    // The number after each row's cells is its picture index, where -1 means none. The HTML test
    // shows that 0 and 11 give red text, 4 and -1 give black, and 8 and 15 give green.
    list.Rows = {
        {{"KGHM", "-1,25", "120,50"}, 0},     {{"Orlen", "0,00", "55,10"}, 4},
        {{"PKO", "2,10", "40,00"}, 8},        {{"Brak"}, -1},
        {{"Alert<b>&", "-0,50", "1,00"}, 11}, {{"Wzrost", "3,00", "2,00"}, 15},
    };
    return list;
}

// Every line, the last one included, ends with CRLF, as in all export formats.
QString Crlf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + "\r\n";
    return text;
}

// The "|" marks where lines break; the strings are split on it when the expected text is built.
const QString Head = QStringLiteral(
    "<html>|<head>|<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">");
const QString HeaderRow = QStringLiteral(
    "<table border=\"0\" cellspacing=\"1\" cellpadding=\"1\">|<tr>|"
    "<td bgcolor=\"#CCCCCC\"><p align=\"center\"><font face=\"Arial\" color=\"#000000\" "
    "size=\"2\">Nazwa</font></p></td>"
    "<td bgcolor=\"#CCCCCC\"><p align=\"center\"><font face=\"Arial\" color=\"#000000\" "
    "size=\"2\">Zmiana %</font></p></td>"
    "<td bgcolor=\"#CCCCCC\"><p align=\"center\"><font face=\"Arial\" color=\"#000000\" "
    "size=\"2\">Kurs ost.</font></p></td>|</tr>");

// Every data cell is centred whatever the column's own alignment is.
QString Cell(const char* color, const QString& text) {
    return QStringLiteral("<td><p align=\"center\"><font face=\"Arial\" color=\"#%1\" "
                          "size=\"2\">%2</p></font></td>")
        .arg(QLatin1String(color), text);
}

QStringList Row(const char* background, const char* color, const QStringList& cells) {
    QStringList lines{QStringLiteral("<tr bgcolor=\"#%1\">").arg(QLatin1String(background))};
    for (const QString& cell : cells)
        lines << Cell(color, cell);
    lines << "</tr>";
    return lines;
}

TEST(ListExport, HtmlPage) {
    // The title is HTML-escaped and the rows alternate two backgrounds, starting with the lighter
    // one. A short row's missing cells become &nbsp;, and the column hidden on screen is exported
    // anyway.
    QStringList expected = (Head +
                            "|<title>Notowania &lt;GPW&gt; &amp; inne</title>|</head>|"
                            "<body>|" +
                            HeaderRow)
                               .split('|');
    expected << Row("EEEEEE", "FF0000", {"KGHM", "-1,25", "120,50"})
             << Row("DDDDDD", "000000", {"Orlen", "0,00", "55,10"})
             << Row("EEEEEE", "00AA00", {"PKO", "2,10", "40,00"})
             << Row("DDDDDD", "000000", {"Brak", "&nbsp;", "&nbsp;"})
             << Row("EEEEEE", "FF0000", {"Alert&lt;b&gt;&amp;", "-0,50", "1,00"})
             << Row("DDDDDD", "00AA00", {"Wzrost", "3,00", "2,00"}) << "</table>"
             << "</body>"
             << "</html>";
    // toLatin1 is enough for the expected text because every character in it is ASCII.
    EXPECT_EQ(ExportList(SmallList(), "Notowania <GPW> & inne", TExportFormat::Html),
              Crlf(expected).toLatin1());
}

TEST(ListExport, TextFormats) {
    // Decimal commas become dots so the field separator stays unambiguous, markup is not escaped,
    // and missing cells are empty fields. In the tab format every field, the last one included, is
    // followed by a tab.
    EXPECT_EQ(ExportList(SmallList(), "x", TExportFormat::Comma),
              Crlf({"KGHM,-1.25,120.50", "Orlen,0.00,55.10", "PKO,2.10,40.00", "Brak,,",
                    "Alert<b>&,-0.50,1.00", "Wzrost,3.00,2.00"})
                  .toLatin1());
    EXPECT_EQ(ExportList(SmallList(), "x", TExportFormat::Tab),
              Crlf({"KGHM\t-1.25\t120.50\t", "Orlen\t0.00\t55.10\t", "PKO\t2.10\t40.00\t",
                    "Brak\t\t\t", "Alert<b>&\t-0.50\t1.00\t", "Wzrost\t3.00\t2.00\t"})
                  .toLatin1());
}

TEST(ListExport, EmptyList) {
    TListDescription list = SmallList();
    list.Rows.clear();
    // An empty list still produces the HTML page with its header row, while both text formats give
    // empty output.
    EXPECT_EQ(ExportList(list, "Pusta", TExportFormat::Html),
              Crlf((Head + "|<title>Pusta</title>|</head>|<body>|" + HeaderRow +
                    "|</table>|</body>|</html>")
                       .split('|'))
                  .toLatin1());
    EXPECT_TRUE(ExportList(list, "Pusta", TExportFormat::Comma).isEmpty());
    EXPECT_TRUE(ExportList(list, "Pusta", TExportFormat::Tab).isEmpty());
}

TEST(ListExport, BreaksInsideACellDoNotSplitTextRows) {
    TListDescription list;
    list.Columns = {{"A", 10}, {"B", 10}};
    list.Rows = {{{"a\r\nb", "c\td,e"}, -1}};
    // CR and LF each become a space, so the cell with a CRLF gives two spaces. A tab inside a cell
    // becomes a space, and a comma becomes a dot in both text formats.
    EXPECT_EQ(ExportList(list, "x", TExportFormat::Comma), QByteArray("a  b,c d.e\r\n"));
    EXPECT_EQ(ExportList(list, "x", TExportFormat::Tab), QByteArray("a  b\tc d.e\t\r\n"));
}

TEST(ListExport, WindowsCodePage) {
    TListDescription list;
    list.Columns = {{"Wartość", 10}};
    list.Rows = {{{"Żółć"}, -1}};
    // The title and the column header are converted to the code page as well as the cells, so the
    // output holds no multi-byte UTF-8 sequences.
    const QByteArray bytes = ExportList(list, "Ilość", TExportFormat::Html);
    EXPECT_TRUE(bytes.contains(QByteArray("<title>Ilo\x9C\xE6</title>")));
    EXPECT_TRUE(bytes.contains(QByteArray("Warto\x9C\xE6")));
    EXPECT_EQ(ExportList(list, "x", TExportFormat::Comma), QByteArray("\xAF\xF3\xB3\xE6\r\n"));
}

// Answers the save dialog with a file name and a filter, recording the request.
class SaveAnswer {
public:
    SaveAnswer(QString fileName, int filter) {
        // Captures the name and filter by value and records every request. An empty name is
        // answered as a cancelled dialog.
        platform::setFileResponder([=, this](const platform::FileRequest& request) {
            requests.push_back(request);
            return platform::FileAnswer{!fileName.isEmpty(), fileName, filter};
        });
    }
    // Removing the responder lets later tests get the default dialog behaviour again.
    ~SaveAnswer() { platform::setFileResponder({}); }
    std::vector<platform::FileRequest> requests;
};

class ExportToFile : public ::testing::Test {
protected:
    ExportToFile() {
        // Status bar texts are collected in notices, while MessageRecorder records every message
        // box.
        platform::setNoticeResponder([this](const QString& text) { notices << text; });
    }
    ~ExportToFile() override { platform::setNoticeResponder({}); }
    QStringList notices;
    QTemporaryDir dir;
    MessageRecorder messages;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ExportToFile, WritesTheChosenFormat) {
    const struct {
        int filter;
        TExportFormat format;
    } cases[] = {{0, TExportFormat::Html}, {1, TExportFormat::Comma}, {2, TExportFormat::Tab}};
    for (const auto& c : cases) {
        const QString path = Path(QStringLiteral("lista%1").arg(c.filter));
        // A fresh SaveAnswer in each pass means requests holds only this pass's single dialog
        // call.
        SaveAnswer answer(path, c.filter);
        EXPECT_TRUE(ExportListToFile(SmallList(), "Tytuł"));
        EXPECT_EQ(readFile(path), ExportList(SmallList(), "Tytuł", c.format));
        ASSERT_EQ(answer.requests.size(), 1u);
        const platform::FileRequest& request = answer.requests.front();
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, "Eksport widoku do zewnętrznego pliku");
        EXPECT_EQ(request.filters, QStringList({"Witryna sieci web (*.html)", "Metastock (*.)",
                                                "Microsoft Excel (*.xls)"}));
        EXPECT_EQ(request.defaultSuffix, "html");
        // The suggested name is the title followed by today's date from platform::Now.
        EXPECT_EQ(request.fileName,
                  "Tytuł " + platform::Now().date().toString(QStringLiteral("yyyy-MM-dd")));
        // The status bar is told where the file went.
        EXPECT_EQ(notices.last(), "Zapisano plik: " + QDir::toNativeSeparators(path));
    }
    // Successful exports show no message box at all.
    EXPECT_TRUE(messages.shown().empty());
}

TEST(ExportFileNames, TheViewAndTheDayWithoutWhatNoFileNameHolds) {
    const QDate day(2026, 12, 11);
    // Characters not allowed in file names, the colon among them, each become "-", and an empty
    // title is replaced by a fixed word. A long title is cut to 80 characters, and a space and the
    // 10-character date make 91.
    EXPECT_EQ(ExportFileName(QStringLiteral("WIG20"), day), "WIG20 2026-12-11");
    EXPECT_EQ(ExportFileName(QStringLiteral("Historia: a/b\\c*?"), day),
              "Historia- a-b-c-- 2026-12-11");
    EXPECT_EQ(ExportFileName(QString(), day), "Eksport 2026-12-11");
    EXPECT_EQ(ExportFileName(QString(200, QLatin1Char('x')), day).size(), 80 + 11);
}

TEST_F(ExportToFile, CancelledDialogWritesNothing) {
    // An empty name means the dialog was cancelled: the call returns false, creates no file and
    // shows no message.
    SaveAnswer answer(QString(), 0);
    EXPECT_FALSE(ExportListToFile(SmallList(), "x"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ExportToFile, ExistingFileIsReplacedOnlyOnYes) {
    const QString path = Path("kursy.html");
    writeFile(path, "stara zawartość");
    SaveAnswer answer(path, 1);

    // answerNext sets the reply the next message box receives. No keeps the old bytes, while Yes
    // replaces them with the comma format that filter 1 selects.
    messages.answerNext(platform::Answer::No);
    EXPECT_FALSE(ExportListToFile(SmallList(), "x"));
    EXPECT_EQ(readFile(path), QByteArray("stara zawartość"));
    ASSERT_EQ(messages.shown().size(), 1u);
    const platform::MessageRequest& question = messages.shown().front();
    EXPECT_EQ(question.text, "Plik o podanej nazwie już istnieje. Czy zastąpić go?");
    EXPECT_EQ(question.title, "Brenvo Tarvelio");
    EXPECT_EQ(question.icon, platform::Icon::Question);
    EXPECT_EQ(question.buttons, platform::Buttons::YesNo);

    messages.answerNext(platform::Answer::Yes);
    EXPECT_TRUE(ExportListToFile(SmallList(), "x"));
    EXPECT_EQ(readFile(path), ExportList(SmallList(), "x", TExportFormat::Comma));
}

TEST_F(ExportToFile, UnwritableFileIsReportedNotThrown) {
    // The folders in this path do not exist, so the file cannot be opened. The failure becomes an
    // error box naming the path and a false return, not an exception, and nothing is created.
    const QString path = Path("brak/folderu/lista.html");
    SaveAnswer answer(path, 0);
    EXPECT_FALSE(ExportListToFile(SmallList(), "x"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().icon, platform::Icon::Error);
    EXPECT_TRUE(messages.shown().front().text.startsWith("Nie można zapisać pliku"));
    EXPECT_TRUE(messages.shown().front().text.contains(path));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
