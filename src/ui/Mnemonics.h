#pragma once

#include <QObject>

class QWidget;

// Resolves an Alt+letter that several controls of a window carry (the tool buttons "&Zakup"
// and "&Zlikwiduj", "System &pomocy" and the menu "&Plik"). Qt would only move the focus among
// them; here, as users of the program know it, the first enabled button with that letter is
// pressed, and when no button has it, the menu bar's menu with that letter opens.
class TMnemonicResolver : public QObject {
    Q_OBJECT
public:
    // Watches the window's tool buttons and its menu bar.
    explicit TMnemonicResolver(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FWindow;
};
