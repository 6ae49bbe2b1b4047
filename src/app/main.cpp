#include "app/FormMain.h"
#include <QApplication>
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TFormMain form;
    form.show();
    return app.exec();
}
