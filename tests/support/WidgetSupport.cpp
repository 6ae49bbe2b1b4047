/*
 * Helpers that drive widgets as a user would and check what they show: typing into line edits,
 * finding rows and column texts, clicking headers and buttons, waiting on signal spies, comparing
 * rendered images with stored PNGs and saving screenshots. Input goes through real key and mouse
 * events, so the widgets' own handlers and validators run. Waits spin the event loop through QTest
 * so queued work can finish. Failures are raised as gtest expectations or assertions in the
 * calling test.
 */
#include "WidgetSupport.h"

#include "ui/TableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace testing_support {

void typeText(QLineEdit* edit, const QString& text) {
    // Selecting everything first makes the first key replace the old text. An empty text is a
    // single Backspace over that selection.
    edit->selectAll();
    if (text.isEmpty()) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &backspace);
        return;
    }
    for (const QChar ch : text) {
        // Key code 0 with the character as the event text lets any character be typed, including
        // ones without a Qt key of their own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

// occurrence is decremented on each match, so occurrence 1 returns the second matching row from
// the top.
int FindRow(const TTableView* list, const QString& text, int column, int occurrence) {
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->cell(i, column) == text && occurrence-- == 0)
            return i;
    return -1;
}

QStringList ColumnTexts(const QTreeView* list, int column) {
    QStringList cells;
    const QAbstractItemModel* model = list->model();
    // A view without a model yields an empty list.
    for (int r = 0; model && r < model->rowCount(); ++r)
        cells << model->index(r, column).data().toString();
    return cells;
}

void ClickHeader(const QTreeView* list, int column) {
    const QHeaderView* header = list->header();
    // The click lands 5 pixels right of the section's start and 5 down, inside the caption rather
    // than on its boundary.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, 5));
}

void WaitForSignals(QSignalSpy& spy, int count) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= count; }, 20000))
        << "waited for signal " << count << ", saw " << spy.count();
}

void ClickAndWait(QAbstractButton* button, QSignalSpy& spy) {
    // The target counts from the spy's current count, so signals seen before the click cannot
    // satisfy the wait.
    const int before = int(spy.count());
    QTest::mouseClick(button, Qt::LeftButton);
    WaitForSignals(spy, before + 1);
}

void ExpectGolden(const QImage& rendered, const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Update mode saves the image, creating the folder if needed, and returns without comparing.
    if (qEnvironmentVariableIntValue("TARVELIO_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(folder);
        ASSERT_TRUE(rendered.save(path)) << path.toStdString();
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
    // Both images are converted to RGB32 so that a stored PNG's pixel format does not show up as
    // differences. The size check must come before the loop, because pixel() on a smaller golden
    // image would read out of range.
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage actual = rendered.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), actual.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != golden.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << name.toStdString() << ": first difference at " << first.x() << ","
                            << first.y();
}

} // namespace testing_support

namespace testing_support {

void SaveShot(QWidget& window, const QString& path) {
    window.grab().save(path);
    // The full-screen grab is taken only under xcb. Elsewhere only the widget's own rendering is
    // saved.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QTest::qWait(200); // the frame and the contents painted on the screen
    // grabWindow(0) captures the whole screen. It is saved beside the widget picture, named by
    // replacing ".png" in the path.
    if (QScreen* screen = window.screen())
        screen->grabWindow(0).save(
            QString(path).replace(QStringLiteral(".png"), QStringLiteral("_ekran.png")));
}

} // namespace testing_support
