#pragma once

#include "ui/FormBase.h"
#include "print/PrintSurfaces.h"
#include "print/PrinterManager.h"

#include <QImage>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

// The print preview: the document as it will print, page by page, on an image of the page's
// proportions, and the command to print it.
class TfPrintPreview : public TFormBase {
    Q_OBJECT
public:
    // Builds the document through the procedure and shows its first page; a failure of the
    // procedure leaves the constructor by its exception.
    TfPrintPreview(QWidget* owner, const QString& title, TPreparePrintProcedure prepare);
    ~TfPrintPreview() override;

    TPreparePrintProcedure PreparePrintProcedure;
    std::unique_ptr<TPrinterManager> PrinterManager;
    int CurrentPage = 1;
    QString Title;

    const QImage& PageImage() const { return FImage; }

private:
    void ShowPage();
    void SB_PrevClick();
    void SB_NextClick();
    void E_CurrentPageChange(const QString& text);
    void CB_PrintersChange(int index);
    void SB_PrintClick();

    QImage FImage;
    std::unique_ptr<TPrintImage> FSurface;
    QToolButton* SB_Prev;
    QToolButton* SB_Next;
    QLineEdit* E_CurrentPage;
    QLabel* L_Pages;
    QComboBox* CB_Printers;
    QPushButton* SB_Print;
    QLabel* I_Preview;
};
