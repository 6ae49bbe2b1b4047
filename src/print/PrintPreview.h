#pragma once

#include "print/PreviewZoom.h"
#include "print/PrintSurfaces.h"
#include "print/PrinterManager.h"
#include "ui/FormBase.h"

#include <QImage>
#include <QPageLayout>
#include <memory>
#include <optional>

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
    // The scale the page is shown at (1 = the page image's own size).
    double ShownScale() const { return FShownScale; }

    // Whether the document fits an upright page (unknown for a document that is not a list).
    std::optional<bool> FitsPortrait() const { return FFitsPortrait; }

private:
    // Makes the page image of the orientation and builds the document on it.
    void BuildPages(QPageLayout::Orientation orientation);
    // Builds the pages again when the image lies the other way.
    void TurnPage(QPageLayout::Orientation orientation);
    void ShowOrientation(QPageLayout::Orientation orientation, bool proposed);
    void CB_OrientationChange(int index);
    void ShowPage();
    void SB_PrevClick();
    void SB_NextClick();
    void E_CurrentPageChange(const QString& text);
    void CB_PrintersChange(int index);
    void SB_PrintClick();
    void SetZoom(preview::Zoom zoom);
    void ShowScaled();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QImage FImage;
    std::unique_ptr<TPrintImage> FSurface;
    QToolButton* SB_Prev;
    QToolButton* SB_Next;
    QLineEdit* E_CurrentPage;
    QLabel* L_Pages;
    QComboBox* CB_Printers;
    QComboBox* CB_Orientation;
    QLabel* L_Orientation;
    QPushButton* SB_Print;
    QLabel* I_Preview;
    QWidget* FPage;
    class QScrollArea* FScroll;
    preview::Zoom FZoom;
    std::optional<bool> FFitsPortrait;
    double FShownScale = 1.0;
};
