#pragma once

#include <QDialog>

// Base of every dialog window: on activation it repaints its child widgets and itself, so a
// dialog shown over a busy main window is never left half-drawn.
class TFormBase : public QDialog {
    Q_OBJECT
public:
    explicit TFormBase(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    // Runs after the repaint on every activation; derived dialogs hook their own work here.
    virtual void FormActivate() {}
};
