#pragma once
// The behaviour every print preview shares: the preview fills the window
// below the printer's name, "印刷" prints and reports, "閉じる" and the close
// box hide the window for its opener, the placement is kept under the
// window's key. A sheet's window derives from it, builds its document into
// Doc() (and Grid()) before it is shown, then calls ShowDoc().
#include "print/LayoutGrid.h"
#include "print/PrintDoc.h"
#include "ui/common/PlacedDialog.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QMenu;

namespace Print {

// A preview's design layout, in twips; the window's size is its outer size.
struct PreviewDesign {
    QString objectName;
    QString caption;
    QString key; // placement under "WINPOS"
    QRect window;
    QRect control;
    QRect label;
    int frameLeft = 0;
    // true: the window's font is "ＭＳ Ｐゴシック" 11.25 pt for every control;
    // false: only the buttons take it.
    bool windowFont = false;
    // Paper and orientation that SetupPrinter offers.
    int setupPaper = PaperA3;
    int setupOrientation = Portrait;
    // Without the window font: false leaves "印刷" in the default font too
    // (only "閉じる" takes the design font).
    bool printButtonFont = true;
};

namespace Designs {
PreviewDesign RPrev();       // recipe sheet, "RPPV"
PreviewDesign SagyouPrint(); // work-instruction sheet, "SAGYOUP"
PreviewDesign ZPrev();       // ingredient master list, "ZPPV"
PreviewDesign KLPrev();      // dish master list, "KLPPV"
PreviewDesign KPrev();       // dish card on the layout grid, "KPPV"
PreviewDesign KRPrev();      // fixed-layout dish card, "KRPV"
} // namespace Designs

// Zoom choices of the preview's menu, in order.
QStringList ZoomChoices();

class PreviewWindow : public PlacedDialog {
    Q_OBJECT
  public:
    explicit PreviewWindow(const PreviewDesign& design, QWidget* parent = nullptr);
    ~PreviewWindow() override; // out of line: the printer type is only declared here

    PrintDoc& Doc() { return doc_; }
    LayoutGrid& Grid() { return grid_; }
    // Shows the document as built (call after building it).
    void ShowDoc();
    // "レイアウトファイル「name」を読み込めません。" titled "エラー".
    void ShowLayoutError(const QString& fileName);

    // The list previews' protocol; the sheets leave Commit empty.
    virtual void Commit() {}
    // The printer dialog on the design's paper and orientation; the chosen
    // printer becomes the current one.
    virtual void SetupPrinter();

    // Zoom choice 0 to 3 (whole page, page width, two pages, thumbnails).
    void SetZoom(int choice);
    int CurrentPage() const;

    QPrintPreviewWidget* VSPrinter1 = nullptr;
    QLabel* lblPrinter = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;
    QMenu* mnuZoom = nullptr;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

  private:
    void cmdPrint_Click();
    void paintPages(QPrinter* printer);
    void applyGaps();
    void showPrinter();
    void goPage(int page);

    PreviewDesign design_;
    PrintDoc doc_;
    LayoutGrid grid_{&doc_};
    std::unique_ptr<QPrinter> previewPrinter_;
    int rightGap_ = 0, bottomGap_ = 0, frameGap_ = 0; // pixels
};

} // namespace Print
