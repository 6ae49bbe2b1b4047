#include "app/FormMain.h"
TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {}
