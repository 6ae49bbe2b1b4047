#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code so that they scale and need no files.
namespace pictures {

enum class Tool {
    Buy,
    Sell,
    EditTransaction,
    Calculator,
    Chart,
    History,
    Archive,
    NewWallet,
    EditWallet,
    DeleteWallet,
    Settings,
    Help,
    Indices,
    Wig20,
    Wig30,
    MWig40,
    SWig80,
    Wig,
    NewConnect,
    MyInvestments,
    Refresh,
    Rates,
    Alert
};

QIcon ToolIcon(Tool tool);

// Row pictures: index = 3 * s1 + s2 + 4 (+ 9 with the alert mark), s1 the day's direction and s2
// the holding's direction, each -1, 0 or +1. 18 pictures, 0 to 17.
QIcon RowIcon(int index);
QList<QIcon> RowIcons();

QPixmap ProfitPicture(bool profit, int size = 16); // ImageUp / ImageDown
QPixmap SessionPicture(bool open, int size = 16);  // ImageOpen / ImageClose
QPixmap ProgramPicture(int size);                  // the program's own icon
QPixmap WelcomePicture(int width, int height);     // background of the welcome window
QPixmap HintPicture(int size);                     // a light bulb: the tip of the day
QPixmap CalendarPicture(int size);                 // a calendar sheet: days without sessions

} // namespace pictures
