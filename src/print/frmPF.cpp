/*
 * A dialog that shows the recipe names and calories of one recipe kind for the six days from a
 * Monday, beside a user-chosen picture, and prints them on an A5 landscape page. SetTitle stores
 * the kind, and SetDate finds the Monday and runs LoadWeek, which reads each day and passes it to
 * SetDay. SetDay enables or hides that row's labels. Clicking the range label opens a calendar;
 * picking a date reloads the week. Draw rebuilds doc_ from the labels and a layout grid file, and
 * prints only the rows whose date label is enabled. The picture path is kept in the settings, and
 * closing only hides the window.
 */
#include "print/frmPF.h"

#include "data/Fields.h"
#include "data/Globals.h"
#include "print/LayoutGrid.h"
#include "print/PamphletData.h"
#include "print/PamphletLayout.h"
#include "print/Printers.h"
#include "ui/common/ClickLabel.h"
#include "ui/common/FileDialog.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/Registry.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cmath>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {

// kPlaceKey names the placement passed to PlacedDialog; section and key hold the last chosen
// picture path.
const QString kPlaceKey = QStringLiteral("PPRINT");
const QString kPicSection = QStringLiteral("PFT");
const QString kPicKey = QStringLiteral("PICFILE");

constexpr qreal kNamePt = 11.25;

// Row 0 in twips; the other rows are copies of it further down.
constexpr int kRowTop = 1140;
// The name label is to the right of the date label; the calories label sits right under it, kNameH
// below the row top.
constexpr int kDateLeft = 240, kDateW = 600, kDateH = 270;
constexpr int kNameLeft = 900, kNameW = 4020, kNameH = 300;
constexpr int kCalH = 240;

void setPointSize(QWidget* w, qreal pt) {
    QFont f = w->font();
    f.setPointSizeF(pt);
    w->setFont(f);
}

} // namespace

frmPF::frmPF(QWidget* parent) : PlacedDialog(kPlaceKey, parent) {
    basSub::SetupDialog(this, QStringLiteral("frmPF"), QStringLiteral("パンフレット印刷"),
                        QSize(Px(9315), Px(5745)));

    lblTitle = NewCtl<QLabel>(this, "lblTitle", PxRect(120, 120, 4800, 480));
    lblTitle->setAlignment(Qt::AlignCenter);
    setPointSize(lblTitle, 18);
    lblRange = NewCtl<ClickLabel>(this, "lblRange", PxRect(120, 660, 4800, 330));
    lblRange->setAlignment(Qt::AlignCenter);
    lblRange->setCursor(Qt::PointingHandCursor);
    setPointSize(lblRange, 12);

    // Rows 1 to 5 are row 0 moved down by 2.8 day-label heights.
    const int step = static_cast<int>(std::lround(2.8 * kDateH));
    for (int i = 0; i < kDays; ++i) {
        // step is lround(2.8 × 270) = 756 twips, so rows start at 1140, 1896, 2652 … with row 5 at
        // 4920.
        const int top = kRowTop + i * step;
        lblDate[i] = NewCtl<QLabel>(this, "lblDate", PxRect(kDateLeft, top, kDateW, kDateH));
        lblDate[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblRname[i] = NewCtl<QLabel>(this, "lblRname", PxRect(kNameLeft, top, kNameW, kNameH));
        lblRname[i]->setFrameShape(QFrame::Box);
        lblRname[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        lblEnergy[i] = NewCtl<QLabel>(this, "lblEnergy", PxRect(kNameLeft, top + kNameH, kNameW, kCalH));
        lblEnergy[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* l : {lblDate[i], lblRname[i], lblEnergy[i]})
            l->setProperty("Index", i);
        // Only date labels are shown here; name and calories visibility is set per day by SetDay.
        lblDate[i]->show();
    }

    LEAD1 = NewCtl<PictureHolder>(this, "LEAD1", PxRect(5160, 120, 2640, 5400));
    cmdPrint = NewButton(this, "cmdPrint", QStringLiteral("印刷"), PxRect(7980, 120, 1215, 435));
    cmdPic = NewButton(this, "cmdPic", QStringLiteral("画像指定"), PxRect(7980, 660, 1215, 435));
    cmdEnd = NewButton(this, "cmdEnd", QStringLiteral("閉じる"), PxRect(7980, 5085, 1215, 435));

    MonthView1 = basSub::NewMonthView(this, "MonthView1", PxRect(960, 1020, 3090, 3270));
    // The calendar stays hidden until the range label is clicked.
    MonthView1->hide();

    connect(lblRange, &ClickLabel::clicked, this, &frmPF::ShowMonthView);
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate& d) { SetDate(d); });
    connect(MonthView1, &QCalendarWidget::activated, this, [this](const QDate& d) { SetDate(d); });
    // The month view goes away when the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // dying_ stops this handler from touching child widgets while the dialog is being
        // destroyed.
        if (dying_ || !MonthView1->isVisible() || !now) return;
        // Focus moving into a popup window leaves the calendar open.
        if (now->window()->windowType() == Qt::Popup) return;
        if (now != MonthView1 && !MonthView1->isAncestorOf(now)) MonthView1->hide();
    });
    connect(cmdPic, &QPushButton::clicked, this, &frmPF::cmdPic_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPF::cmdPrint_Click);
    // Closing hides the dialog instead of closing it, in line with closeEvent.
    connect(cmdEnd, &QPushButton::clicked, this, &QWidget::hide);

    basSub::SetFont(this);
    loadPlacement();
    // The picture chosen last time; one that no longer loads is left out.
    const QString pic = basSub::GetSetting(kPicSection, kPicKey);
    if (!pic.isEmpty()) LEAD1->setImage(PictureHolder::readPicture(pic));
}

frmPF::~frmPF() {
    // The flag and the disconnect together keep the application-wide focus handler from running on
    // a dialog that is going away.
    dying_ = true;
    disconnect(qApp, nullptr, this, nullptr);
}

void frmPF::SetTitle(const QString& ss, int knd) {
    lblTitle->setText(ss);
    // kind_ is read by LoadWeek, so SetTitle must come before SetDate.
    kind_ = knd;
}

void frmPF::SetDate(const QDate& dt) {
    const QDate monday = basSub::WeekMonday(dt);
    // An invalid result leaves the week, the range text and the labels unchanged.
    if (!monday.isValid()) return;
    lblRange->setText(Pamphlet::RangeText(monday));
    LoadWeek(monday);
}

void frmPF::LoadWeek(const QDate& monday) {
    // monday_ is used later by ShowMonthView and by the print title.
    monday_ = monday;
    for (int i = 0; i < kDays; ++i) {
        const QDate d = monday.addDays(i);
        lblDate[i]->setText(Pamphlet::DayText(d));
        const Pamphlet::Day day = Pamphlet::ReadDay(kind_, d);
        SetDay(i, day.name, day.calories);
    }
}

void frmPF::SetDay(int i, const QString& name, int calories) {
    // The date label's enabled state is also what Draw checks to skip a day without a recipe.
    const bool has = Pamphlet::Day{name, calories}.HasRecipe();
    lblDate[i]->setEnabled(has);
    lblRname[i]->setVisible(has);
    lblEnergy[i]->setVisible(has);
    if (!has) return;
    lblRname[i]->setText(name);
    lblEnergy[i]->setText(Pamphlet::CalText(calories));
    // The size is reset before fitting, so each name starts from kNamePt and not from the size
    // left by the previous week's name.
    setPointSize(lblRname[i], kNamePt);
    basSub::FitLabelFont(lblRname[i]);
}

void frmPF::ShowMonthView() {
    // The calendar opens on the Monday shown, or on today before any week is loaded.
    basSub::ShowDay(MonthView1, monday_.isValid() ? monday_ : QDate::currentDate());
    MonthView1->raise();
    MonthView1->show();
    MonthView1->setFocus(Qt::PopupFocusReason);
}

void frmPF::cmdPic_Click() {
    const QString stored = basSub::GetSetting(kPicSection, kPicKey);
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("画像読み込み"), stored,
                                                     FileDialog::pictureFilter());
    if (path.isEmpty()) return; // cancelled: picture and setting stay
    const QImage img = PictureHolder::readPicture(path);
    if (img.isNull()) {
        // The picture shown and the one remembered stay as they were.
        MsgBox::show(QStringLiteral("画像を読み込めませんでした。\n%1").arg(QDir::toNativeSeparators(path)),
                     QStringLiteral("画像読み込み"), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    LEAD1->setImage(img);
    // The path is saved only after the image has loaded.
    basSub::SaveSetting(kPicSection, kPicKey, path);
}

bool frmPF::Draw() {
    using namespace Pamphlet;
    // doc_ is rebuilt on each print, so earlier pages never carry over.
    doc_ = Print::PrintDoc();
    Print::LayoutGrid g(&doc_);
    // If the grid cannot be loaded, nothing is started in doc_ and false is returned;
    // cmdPrint_Click then shows the layout error.
    if (!g.LoadGrid(kLayoutFile, 0, kNeedX, kNeedY)) return false;
    const auto& X = g.GridX;
    const auto& Y = g.GridY;
    doc_.SetPaper(Print::PaperA5);
    doc_.SetOrientation(Print::Landscape);
    doc_.StartDoc();
    doc_.SetTitle(
        Printers::DocTitle({QStringLiteral("パンフレット"), lblTitle->text(),
                            monday_.isValid() ? monday_.toString(QStringLiteral("yyyy-MM-dd")) : QString()}));
    // The pamphlet prints in the screen font.
    if (!gFontName.isEmpty()) doc_.SetFontName(gFontName);
    doc_.SetFontSize(kDayPt);
    g.FitText(0, 1, 0, 1, kTitleMaxPt, lblTitle->text());
    g.FitText(0, 1, 2, 3, kRangeMaxPt, lblRange->text());
    // Only days with a recipe print; the next one moves up into a gap.
    int y = Y[4];
    for (int i = 0; i < kDays; ++i) {
        if (!lblDate[i]->isEnabled()) continue;
        doc_.SetFontSize(kDayPt);
        doc_.SetTextAlign(Print::AlignLeftTop);
        g.PutText(X[2], X[3] - X[2], y, kTextBoxMm, lblDate[i]->text());
        g.FitTextMm(X[3], X[1], y, y + kTextBoxMm, kNameMaxPt, lblRname[i]->text());
        doc_.SetTextAlign(Print::AlignRightTop);
        doc_.SetFontSize(kDayPt);
        g.PutText(X[2], X[4] - X[2], y + Y[6], kTextBoxMm, lblEnergy[i]->text());
        y += Y[5];
    }
    // Grid values are in millimetres and are converted to twips for the picture rectangle.
    doc_.DrawPicture(LEAD1->image(), Print::MmToTwips(X[5]), Print::MmToTwips(Y[7]),
                     Print::MmToTwips(X[6] - X[5]), Print::MmToTwips(Y[8] - Y[7]), 10);
    doc_.EndDoc();
    return true;
}

void frmPF::cmdPrint_Click() {
    if (!Draw()) {
        // Never silent: nothing prints without the layout.
        MsgBox::error(Print::LayoutErrorText(Pamphlet::kLayoutFile), QStringLiteral("エラー"), this);
        return;
    }
    Printers::PrintAndReport(doc_, this, windowTitle());
}

void frmPF::reject() {
    // Escape also only hides, so the dialog and its state stay for the opener.
    hide();
}

// The close box only hides: the opener deletes the window.
void frmPF::closeEvent(QCloseEvent* e) {
    // While visible, the close is turned into a hide; a close that arrives after hiding goes
    // through normally.
    if (isVisible()) {
        hide();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
