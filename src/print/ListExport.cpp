/*
 * Turns a list description into the bytes of an export file and runs the export the user starts.
 * HtmlLines builds a table page with a grey header row, banded rows and a text colour taken from
 * each row's picture. TextLines builds comma- or tab-separated rows. ExportList joins either kind
 * of line with CR LF and encodes the result as Windows-1250. ExportListToFile gets the file name
 * from the save dialog, picks the format from the chosen filter, writes through WriteExportFile
 * and then reports either the error or the saved path.
 */
#include "print/ListExport.h"

#include "platform/Clock.h"
#include "platform/Cp1250.h"
#include "platform/Files.h"
#include "platform/Ui.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

const QString FontEnd = QStringLiteral("</font>");

QString FontElement(const QString& color) {
    return QStringLiteral("<font face=\"Arial\" color=\"#%1\" size=\"2\">").arg(color);
}

// The text colour of a row by its picture: falling red, rising green, else black. Rows of
// companies with an alert use the same pictures moved up by 9.
QString RowFont(int imageIndex) {
    // Example: picture 11 becomes 2 and is red, and picture 15 becomes 6 and is green. Pictures 3
    // to 5, 18 and above, and -1 (no picture) stay black.
    if (imageIndex >= 9 && imageIndex <= 17)
        imageIndex -= 9;
    if (imageIndex >= 0 && imageIndex <= 2)
        return FontElement(QStringLiteral("FF0000"));
    if (imageIndex >= 6 && imageIndex <= 8)
        return FontElement(QStringLiteral("00AA00"));
    return FontElement(QStringLiteral("000000"));
}

QStringList HtmlLines(const TListDescription& list, const QString& title) {
    QStringList lines{
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        // The page is written in Windows-1250; without this a browser guesses the letters.
        QStringLiteral(
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"),
        QStringLiteral("<title>") + title.toHtmlEscaped() + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"1\">"),
        QStringLiteral("<tr>"),
    };
    QString header;
    // Every column gets a header cell, hidden ones (width 0) included, so the header and the data
    // rows always have the same number of cells.
    for (const TListColumn& column : list.Columns)
        header += QStringLiteral("<td bgcolor=\"#CCCCCC\"><p align=\"center\">") +
                  FontElement(QStringLiteral("000000")) + column.Caption.toHtmlEscaped() +
                  QStringLiteral("</font></p></td>");
    lines << header << QStringLiteral("</tr>");

    for (qsizetype r = 0; r < list.Rows.size(); ++r) {
        const TListRow& row = list.Rows[r];
        // The first row (r = 0) gets the lighter band, and the two shades alternate from there.
        lines << (r % 2 == 0 ? QStringLiteral("<tr bgcolor=\"#EEEEEE\">")
                             : QStringLiteral("<tr bgcolor=\"#DDDDDD\">"));
        const QString font = RowFont(row.ImageIndex);
        for (qsizetype c = 0; c < list.Columns.size(); ++c) {
            // A row shorter than the list gets a non-breaking space in each missing cell, so every
            // row still has one cell per column and none of them is empty.
            const QString text =
                row.HasCell(c) ? row.Cells[c].toHtmlEscaped() : QStringLiteral("&nbsp;");
            lines << QStringLiteral("<td><p align=\"center\">") + font + text +
                         QStringLiteral("</p>") + FontEnd + QStringLiteral("</td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

// A cell of the text formats: decimal commas become points; line breaks and tabs inside a
// cell would split its row or column, so they become spaces.
QString TextCell(const TListRow& row, qsizetype column) {
    QString text = row.Cell(column);
    // Commas are replaced first, so in the comma format a cell such as 12,5 stays one field and is
    // written as 12.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    for (QChar& ch : text)
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'))
            ch = QLatin1Char(' ');
    return text;
}

QStringList TextLines(const TListDescription& list, TExportFormat format) {
    QStringList lines;
    for (const TListRow& row : list.Rows) {
        QStringList cells;
        for (qsizetype c = 0; c < list.Columns.size(); ++c)
            cells << TextCell(row, c);
        // A tab row ends with one extra tab: the cells a, b and c are written as a TAB b TAB c
        // TAB.
        if (format == TExportFormat::Comma)
            lines << cells.join(QLatin1Char(','));
        else
            lines << cells.join(QLatin1Char('\t')) + QLatin1Char('\t');
    }
    return lines;
}

} // namespace

QByteArray ExportList(const TListDescription& list, const QString& title, TExportFormat format) {
    const QStringList lines =
        format == TExportFormat::Html ? HtmlLines(list, title) : TextLines(list, format);
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // Every line ends with CR LF, the last one included, before the text is encoded.
    return platform::toCp1250(text);
}

void WriteExportFile(const QString& fileName, const QByteArray& bytes) {
    // The message carries the file name and goes through toStdString, which encodes it as UTF-8;
    // ExportListToFile decodes it again with fromUtf8.
    if (!platform::WriteFileAtomically(fileName, bytes))
        throw ExportError(
            QStringLiteral("Nie można zapisać pliku \"%1\".").arg(fileName).toStdString());
}

QString ExportFileName(const QString& title, const QDate& day) {
    // simplified trims the title and turns each run of whitespace into one space. The loop then
    // replaces forbidden and control characters with '-', so "Kurs: A/B" becomes "Kurs- A-B",
    // followed by a space and the day.
    QString name = title.simplified();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c) || c < QLatin1Char(' '))
            c = QLatin1Char('-');
    if (name.size() > 80)
        name.truncate(80);
    // An empty or all-blank title falls back to a fixed word, so the proposed name never starts
    // with the date alone.
    if (name.isEmpty())
        name = QStringLiteral("Eksport");
    return name + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool ExportListToFile(const TListDescription& list, const QString& title) {
    platform::FileRequest request;
    request.save = true;
    request.title = QStringLiteral("Eksport widoku do zewnętrznego pliku");
    request.fileName = ExportFileName(title, platform::Now().date());
    request.defaultSuffix = QStringLiteral("html");
    request.filters =
        QStringList{QStringLiteral("Witryna sieci web (*.html)"), QStringLiteral("Metastock (*.)"),
                    QStringLiteral("Microsoft Excel (*.xls)")};
    const platform::FileAnswer answer = platform::FileDialog(request);
    // Cancelling the dialog, or getting no name back, ends the export without writing anything.
    if (!answer.accepted || answer.fileName.isEmpty())
        return false;

    if (!platform::ConfirmOverwrite(answer.fileName))
        return false;

    // The filter index follows the order of request.filters: 0 is HTML, 1 is comma-separated and 2
    // is tab-separated. Any other index leaves the format as HTML.
    TExportFormat format = TExportFormat::Html;
    if (answer.filterIndex == 1)
        format = TExportFormat::Comma;
    else if (answer.filterIndex == 2)
        format = TExportFormat::Tab;
    try {
        WriteExportFile(answer.fileName, ExportList(list, title, format));
    } catch (const ExportError& error) {
        platform::MessageBox(QString::fromUtf8(error.what()), platform::Icon::Error);
        return false;
    }
    platform::Announce(QStringLiteral("Zapisano plik: ") +
                       QDir::toNativeSeparators(answer.fileName));
    return true;
}
