#include "ui/FormBase.h"

#include <QEvent>

TFormBase::TFormBase(QWidget* parent) : QDialog(parent) {
    // A dialog has a title, its menu and a close button; nothing to maximise or minimise.
    // A modeless window that needs them (a chart) sets its own flags.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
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
