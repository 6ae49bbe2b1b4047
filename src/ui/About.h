#pragma once

#include "ui/FormBase.h"

class QLabel;
class QPushButton;

// The about box: product, version line, maker and the copyright warning.
class TFormAbout : public TFormBase {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;       // "Wersja " + version text
    QPushButton* Button = nullptr;  // "&Ok"
    QPushButton* Button1 = nullptr; // "&Pomoc"

protected:
    void showEvent(QShowEvent* event) override;
};
