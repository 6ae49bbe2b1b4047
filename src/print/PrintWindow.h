#pragma once

#include "ui/FormBase.h"
#include "print/PrinterManager.h"

class QComboBox;
class QPushButton;

// The printer window: choose the printer, print the document, or open its preview.
class TfPrintWindow : public TFormBase {
    Q_OBJECT
public:
    TfPrintWindow(QWidget* owner, const QString& title, TPreparePrintProcedure prepare);

    TPreparePrintProcedure PreparePrintProcedure;
    QString Title;

private:
    void FillPrinters();
    void CB_PrintersChange(int index);
    void B_PrintClick();
    void B_ViewClick();

    QComboBox* CB_Printers;
    QPushButton* B_Print;
    QPushButton* B_View;
    QPushButton* B_Cancel;
};

// Open the printer window or the preview modally for a document and release it when it
// closes. When the window cannot be created (no printer, the document cannot be built) the
// user is told "Błąd komunikacji z drukarką.".
void ShowPrintWindow(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare);
void ShowPrintPreview(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare);
