#include "ui/FormBase.h"

#include <QEvent>

TFormBase::TFormBase(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TFormBase::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
        update();
        FormActivate();
    }
}
