#pragma once

#include <QPixmap>

// The progress window's pictures, drawn in code.
namespace updater {

QPixmap GlobePicture(int size);  // I_Ziemia
QPixmap FolderPicture(int size); // I_Folder
QPixmap ParcelPicture(int size); // I_Transfer
QPixmap SavePicture(int size);   // I_Zapis

} // namespace updater
