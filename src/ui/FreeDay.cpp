/*
 * A fixed-size dialog listing the current year's exchange holidays that fall on weekdays. The year
 * is read once from platform::Now at construction. freedays supplies the box title and the lines;
 * each line becomes a bold label in a column beside a calendar picture. Each program-requested
 * show centres the window and focuses the close button.
 */
#include "ui/FreeDay.h"

#include "platform/Clock.h"
#include "ui/Dialogs.h"
#include "ui/FreeDays.h"
#include "ui/Pictures.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormFreeDay::TFormFreeDay(QWidget* parent)
    : TFormBase(parent), FYear(platform::Now().date().year()) {
    setObjectName(QStringLiteral("FormFreeDay"));
    setWindowTitle(QStringLiteral("Informacja"));

    GroupBox1 = new QGroupBox(freedays::Title(FYear), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* inside = new QHBoxLayout(GroupBox1);
    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    int n = 0;
    for (const QString& text : freedays::Lines(FYear)) {
        auto* line = new QLabel(text, GroupBox1);
        // The labels are named Label1, Label2 and so on, in line order.
        line->setObjectName(QStringLiteral("Label%1").arg(++n));
        QFont bold = line->font();
        bold.setBold(true);
        line->setFont(bold);
        list->addWidget(line);
        Lines << line;
    }
    // The stretch keeps the lines at the top when the box is taller than they need.
    list->addStretch(1);
    inside->addLayout(list, 1);
    auto* picture = new QLabel(GroupBox1);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(pictures::CalendarPicture(48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignRight);
    inside->addWidget(picture);

    Button1 = new QPushButton(QStringLiteral("&Zamknij"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(GroupBox1, 1);
    outer->addLayout(buttons);
    // Taken after every line is added, so sizeHint covers them all; the dialog is at least 281 by
    // 287 pixels and cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(281, 287)));

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormFreeDay::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        // Focus on Close, so Enter or Space closes the window at once.
        Button1->setFocus();
    }
}
