#pragma once

#include "ui/FormBase.h"

#include <QList>

class QGroupBox;
class QLabel;
class QPushButton;

// The days without exchange sessions of the current year (Monday to Friday holidays of the
// exchange calendar), one bold line each.
class TFormFreeDay : public TFormBase {
    Q_OBJECT
public:
    explicit TFormFreeDay(QWidget* parent = nullptr);

    int year() const { return FYear; }

    QGroupBox* GroupBox1 = nullptr;
    QList<QLabel*> Lines;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int FYear;
};
