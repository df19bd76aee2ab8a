/*
 * Builds the shared print-preview dialog from a twips design and wires its controls to the
 * document it previews. The constructor sizes the window, creates the preview widget, zoom menu,
 * printer label and button strip, then records the pixel gaps that applyGaps keeps on every
 * resize. The preview widget asks for pages through paintRequested, which paintPages answers by
 * replaying doc_ page by page; ShowDoc starts that after a sheet has built its document. Keys and
 * wheel on the preview and its inner views pass through eventFilter, and closing or Escape only
 * hides the window.
 */
#include "print/PreviewWindow.h"

#include "print/Printers.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QWheelEvent>

namespace Print {

namespace {
using basSub::Px;
using basSub::PxRect;

// The frame of a sizable window around its inner area, in twips.
constexpr int kFrameW = 120, kFrameH = 435;

// Fills PreviewDesign in field order; paper and orientation become the choices SetupPrinter
// offers, and printButtonFont keeps its default true unless a design changes it afterwards.
PreviewDesign make(const char* name, const QString& caption, const char* key, QRect window, QRect control,
                   QRect label, int frameLeft, bool windowFont, int paper, int orientation) {
    return PreviewDesign{QString::fromLatin1(name),
                         caption,
                         QString::fromLatin1(key),
                         window,
                         control,
                         label,
                         frameLeft,
                         windowFont,
                         paper,
                         orientation};
}
const QString kPreview = QStringLiteral("プレビュー");
} // namespace

namespace Designs {
PreviewDesign RPrev() {
    return make("frmRPrev", QStringLiteral("Preview"), "RPPV", QRect(3495, 3225, 9615, 8040),
                QRect(120, 480, 9375, 7455), QRect(120, 120, 4215, 255), 6720, false, PaperA3, Landscape);
}
PreviewDesign SagyouPrint() {
    return make("frmSagyouPrint", kPreview, "SAGYOUP", QRect(1500, 2520, 9600, 8085),
                QRect(120, 480, 9375, 7455), QRect(120, 120, 4215, 255), 6720, true, PaperA3, Portrait);
}
// The only design here that leaves "印刷" in the default font.
PreviewDesign ZPrev() {
    PreviewDesign d = make("frmZPrev", kPreview, "ZPPV", QRect(0, 0, 11415, 6570),
                           QRect(240, 480, 10935, 5895), QRect(240, 120, 4575, 255), 8400, false, PaperA3,
                           Landscape);
    d.printButtonFont = false;
    return d;
}
PreviewDesign KLPrev() {
    return make("frmKLPrev", kPreview, "KLPPV", QRect(0, 0, 8940, 8385), QRect(120, 480, 8655, 7755),
                QRect(120, 120, 4575, 255), 6060, true, PaperA4, Portrait);
}
PreviewDesign KPrev() {
    return make("frmKPrev", kPreview, "KPPV", QRect(0, 0, 7755, 8025), QRect(120, 480, 7455, 7455),
                QRect(120, 120, 4215, 255), 4920, false, PaperA4, Portrait);
}
PreviewDesign KRPrev() {
    return make("frmKRPrev", kPreview, "KRPV", QRect(0, 0, 7695, 8025), QRect(120, 480, 7455, 7455),
                QRect(120, 120, 4215, 255), 4920, false, PaperA4, Portrait);
}
} // namespace Designs

// Entry order matches the choice numbers SetZoom takes, 0 to 3.
QStringList ZoomChoices() {
    return QStringLiteral("ﾍﾟｰｼﾞ全体(&P)|ﾍﾟｰｼﾞ幅(&W)|2ﾍﾟｰｼﾞ(&T)|ｻﾑﾈｲﾙ(&N)").split(QLatin1Char('|'));
}

PreviewWindow::PreviewWindow(const PreviewDesign& d, QWidget* parent)
    : PlacedDialog(d.key, parent), design_(d),
      previewPrinter_(std::make_unique<QPrinter>(QPrinter::ScreenResolution)) {
    basSub::SetupWindow(this, d.objectName, d.caption,
                        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    if (!d.windowFont) setFont(QFont()); // the label keeps the default font; the buttons get the design font
    setSizeGripEnabled(false);
    // The design's preview reaches below the window's inner area (its frame
    // was smaller than ours): the window opens tall enough to show it whole,
    // with the preview's left margin below it, so no page edge is cut.
    const int needW = d.control.x() * 2 + d.control.width(), needH = d.control.bottom() + 1 + d.control.x();
    // Example with RPrev: needW = 2 x 120 + 9375 = 9615 and needH = 7934 + 1 + 120 = 8055 twips,
    // against 9615 - 120 = 9495 and 8040 - 435 = 7605 from the design window, so the inner area is
    // taken as 9615 by 8055.
    const QSize inner(Px(std::max(d.window.width() - kFrameW, needW)),
                      Px(std::max(d.window.height() - kFrameH, needH)));
    resize(inner);
    // A design at the origin leaves the position to the system and to the stored placement.
    if (d.window.left() > 0 || d.window.top() > 0) move(Px(d.window.left()), Px(d.window.top()));

    previewPrinter_->setFullPage(true);
    // The document is still empty here; this gives the preview a page layout before the first
    // ShowDoc.
    previewPrinter_->setPageLayout(doc_.PageLayout());
    VSPrinter1 = new QPrintPreviewWidget(previewPrinter_.get(), this);
    VSPrinter1->setObjectName(QStringLiteral("VSPrinter1"));
    VSPrinter1->setGeometry(PxRect(d.control.x(), d.control.y(), d.control.width(), d.control.height()));
    VSPrinter1->setZoomMode(QPrintPreviewWidget::FitInView);
    VSPrinter1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VSPrinter1, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::paintPages);

    mnuZoom = new QMenu(this);
    mnuZoom->setObjectName(QStringLiteral("mnuZoom"));
    const QStringList zoom = ZoomChoices();
    for (int i = 0; i < zoom.size(); ++i)
        mnuZoom->addAction(zoom[i], this, [this, i] { SetZoom(i); });
    connect(VSPrinter1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnuZoom->popup(VSPrinter1->mapToGlobal(pos)); });
    // Paging by keys and wheel goes to the view inside the preview.
    VSPrinter1->installEventFilter(this);
    // The views inside the preview receive key and wheel events before the preview widget does, so
    // the filter sits on them and on their viewports too.
    for (QGraphicsView* v : VSPrinter1->findChildren<QGraphicsView*>()) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // Deferring the views' context menu to their parent lets VSPrinter1's custom zoom menu
        // open on a right click over the page.
        v->setContextMenuPolicy(Qt::NoContextMenu);
    }

    lblPrinter = new QLabel(QStringLiteral("Label1"), this);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    lblPrinter->setGeometry(PxRect(d.label.x(), d.label.y(), d.label.width(), d.label.height()));
    lblPrinter->setAttribute(Qt::WA_TranslucentBackground);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    basSub::SetWhiteBack(Frame1);
    // The strip ends where the page view begins: it covers none of the page.
    const int stripH = std::min(Px(615), VSPrinter1->y());
    Frame1->setGeometry(Px(d.frameLeft), 0, Px(2775), stripH);
    // The buttons sit Px(120) down when the strip allows it, higher in a shallow strip, but never
    // above its top.
    const int buttonY = std::max(0, std::min(Px(120), stripH - Px(375)));
    cmdPrint = basSub::NewButton(Frame1, "cmdPrint", QStringLiteral("印刷"), QRect(0, buttonY, Px(1215), Px(375)));
    cmdClose =
        basSub::NewButton(Frame1, "cmdClose", QStringLiteral("閉じる"), QRect(Px(1320), buttonY, Px(1215), Px(375)));
    // Without the window font only the buttons take the design font; with it they already inherit
    // it from the window.
    if (!d.windowFont) {
        if (d.printButtonFont) cmdPrint->setFont(basSub::DesignFont());
        cmdClose->setFont(basSub::DesignFont());
    }
    OneClick::DoubleIsOne(cmdPrint);
    connect(cmdPrint, &QPushButton::clicked, this, &PreviewWindow::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);

    // Gaps from the design layout (pixels), kept while the window lives.
    rightGap_ = inner.width() - VSPrinter1->width();
    // Taken after the design geometry is applied and before loadPlacement, so a restored size is
    // laid out with the design's margins.
    bottomGap_ = inner.height() - VSPrinter1->height();
    frameGap_ = inner.width() - Frame1->x();

    loadPlacement();
    applyGaps();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::ShowDoc() {
    // A document without pages keeps the page layout the preview already has.
    if (doc_.PageCount() > 0) previewPrinter_->setPageLayout(doc_.PageLayout());
    VSPrinter1->updatePreview();
}

void PreviewWindow::ShowLayoutError(const QString& fileName) {
    MsgBox::error(LayoutErrorText(fileName), QStringLiteral("エラー"), this);
}

void PreviewWindow::SetupPrinter() {
    Printers::PrinterDialog(design_.setupPaper, design_.setupOrientation, this);
    showPrinter();
}

void PreviewWindow::SetZoom(int choice) {
    switch (choice) {
    case 0:
        VSPrinter1->setViewMode(QPrintPreviewWidget::SinglePageView);
        VSPrinter1->fitInView();
        break;
    case 1:
        VSPrinter1->setViewMode(QPrintPreviewWidget::SinglePageView);
        VSPrinter1->fitToWidth();
        break;
    case 2:
        VSPrinter1->setViewMode(QPrintPreviewWidget::FacingPagesView);
        VSPrinter1->fitInView();
        break;
    case 3:
        VSPrinter1->setViewMode(QPrintPreviewWidget::AllPagesView);
        break;
    default:
        break;
    }
}

int PreviewWindow::CurrentPage() const {
    return VSPrinter1->currentPage();
}

void PreviewWindow::goPage(int page) {
    const int n = VSPrinter1->pageCount();
    if (n <= 0) return;
    // Requests past either end go to the first or last page: PageUp on page 1 stays there; without
    // pages nothing moves.
    VSPrinter1->setCurrentPage(std::clamp(page, 1, n));
}

void PreviewWindow::paintPages(QPrinter* printer) {
    if (doc_.PageCount() == 0) return;
    QPainter p(printer);
    for (int i = 0; i < doc_.PageCount(); ++i) {
        // The printer starts on its first page, so a new page is opened only between pages, never
        // before the first.
        if (i > 0) printer->newPage();
        doc_.Render(p, i);
    }
}

void PreviewWindow::cmdPrint_Click() {
    // The job and the PDF are titled with the document's name where it has one.
    const QString name = doc_.Title().isEmpty() ? windowTitle() : doc_.Title();
    // Printing spins event loops (the print dialog, the message box): one
    // job per click.
    const OneClick::RunGuard run(cmdPrint);
    // A click while an earlier job is still running is dropped.
    if (run.refused()) return;
    // Any result other than Done keeps the window open.
    if (Printers::PrintAndReport(doc_, this, name) == Printers::Result::Done) hide();
}

void PreviewWindow::applyGaps() {
    // Each step on its own: a window smaller than a gap leaves that size alone.
    const int cw = width() - rightGap_, ch = height() - bottomGap_;
    if (cw >= 0) VSPrinter1->resize(cw, VSPrinter1->height());
    if (ch >= 0) VSPrinter1->resize(VSPrinter1->width(), ch);
    // The strip moves regardless, keeping its distance from the right edge even when that pushes
    // it past the left edge.
    Frame1->move(width() - frameGap_, Frame1->y());
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    applyGaps();
}

void PreviewWindow::closeEvent(QCloseEvent* e) {
    // The close box hides the window for its opener, which unloads it.
    if (isVisible()) {
        hide();
        e->ignore();
        return;
    }
    // Closing an already hidden window, as its opener does, goes to QDialog's own handling.
    QDialog::closeEvent(e);
}

void PreviewWindow::reject() {
    // Escape, routed to reject, only hides: no result code is set and no rejected or finished
    // signal is emitted.
    hide();
}

void PreviewWindow::showPrinter() {
    lblPrinter->setText(Printers::PrinterName());
}

void PreviewWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The current printer can change while this window is inactive, so its name is read again on
    // each activation and each show.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) showPrinter();
}

void PreviewWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    showPrinter();
}

bool PreviewWindow::eventFilter(QObject* o, QEvent* e) {
    // Paging keys act on the page shown when the key arrives and are consumed, so the view does
    // not also scroll.
    if (e->type() == QEvent::KeyPress) {
        const int cur = VSPrinter1->currentPage();
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_PageDown:
            goPage(cur + 1);
            return true;
        case Qt::Key_PageUp:
            goPage(cur - 1);
            return true;
        case Qt::Key_Home:
            goPage(1);
            return true;
        case Qt::Key_End:
            goPage(VSPrinter1->pageCount());
            return true;
        default:
            break;
        }
    } else if (e->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(e);
        const int dy = we->angleDelta().y();
        // Control with the wheel zooms one step per event and is consumed.
        if (we->modifiers() & Qt::ControlModifier) {
            if (dy > 0) VSPrinter1->zoomIn();
            if (dy < 0) VSPrinter1->zoomOut();
            return true;
        }
        // A whole page in view has nothing to scroll: the wheel turns pages.
        if (VSPrinter1->zoomMode() == QPrintPreviewWidget::FitInView && dy != 0) {
            // Wheel down (negative delta) turns to the next page, wheel up to the previous; goPage
            // stops at the ends.
            goPage(VSPrinter1->currentPage() + (dy < 0 ? 1 : -1));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace Print
