/*
 * Checks that the installed message box puts the keyboard default on the requested button and
 * returns that button's answer. A zero-delay timer fires inside the modal loop, reads the active
 * box's default button and clicks it, so MessageBox returns and both results can be compared.
 */
#include "app/UiPlatform.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The real message box: Enter presses the button asked for as the default.
TEST(UiPlatform, MessageBoxHonoursTheDefaultButton) {
    InstallUiPlatform();
    const struct {
        platform::Answer defaultButton;
        QMessageBox::StandardButton expected;
    } cases[] = {{platform::Answer::No, QMessageBox::No},
                 {platform::Answer::Yes, QMessageBox::Yes}};
    for (const auto& c : cases) {
        QMessageBox::StandardButton pressed = QMessageBox::NoButton;
        // Queued before MessageBox blocks, the timer runs inside its modal loop, when the active
        // modal widget is the box under test.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            pressed = box->standardButton(box->defaultButton());
            // Pressing Enter would press that button; the test presses it by hand.
            box->defaultButton()->click();
        });
        platform::MessageRequest request;
        request.text = QStringLiteral("Pytanie?");
        request.icon = platform::Icon::Question;
        request.buttons = platform::Buttons::YesNo;
        request.defaultButton = c.defaultButton;
        const platform::Answer answer = platform::MessageBox(request);
        EXPECT_EQ(pressed, c.expected);
        EXPECT_EQ(answer, c.defaultButton);
    }
    platform::setMessageResponder({});
}

} // namespace
