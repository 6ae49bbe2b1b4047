#pragma once

#include "print/PrinterManager.h"
#include "ui/FormBase.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// The printer window: choose the printer, print the document, or open its preview.
class TfPrintWindow : public TFormBase {
    Q_OBJECT
public:
    TfPrintWindow(QWidget* owner, const QString& title, TPreparePrintProcedure prepare);

    TPreparePrintProcedure PreparePrintProcedure;
    QString Title;

    // Whether the document fits an upright page (unknown for a document that is not a list).
    std::optional<bool> FitsPortrait() const { return FFitsPortrait; }

private:
    void FillPrinters();
    void ShowOrientation();
    void CB_PrintersChange(int index);
    void CB_OrientationChange(int index);
    void B_PrintClick();
    void B_ViewClick();

    std::optional<bool> FFitsPortrait;
    QComboBox* CB_Printers;
    QComboBox* CB_Orientation;
    QLabel* L_Orientation;
    QPushButton* B_Print;
    QPushButton* B_View;
    QPushButton* B_Cancel;
};

// Open the printer window or the preview modally for a document and release it when it
// closes. When the window cannot be created (no printer, the document cannot be built) the
// user is told "Błąd komunikacji z drukarką.".
void ShowPrintWindow(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare);
void ShowPrintPreview(QWidget* owner, const QString& title, const TPreparePrintProcedure& prepare);
