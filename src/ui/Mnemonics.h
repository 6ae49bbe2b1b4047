#pragma once

class QWidget;

namespace ui {

// One Alt+letter, one control: a letter of the menu bar's menus ("&Plik") is theirs, and a tool
// button whose letter the menu bar or an earlier button already carries loses its underline
// ("System &pomocy", the second "&Z..."), so no key press is ambiguous and none presses a
// button the user did not mean. Call once the window's menus and buttons are built.
void DropRepeatedMnemonics(QWidget* window);

} // namespace ui
