/*
 * Builds and runs the window that shows one day's recipes for two recipe kinds side by side. The
 * constructor lays out fixed-position controls, loads the kind list once and fills the kind
 * captions and logos. SetDate then fixes shown_ and fills each panel from that day's recipe, or
 * clears it. offset_ selects which two kinds are in the panels, and Page moves it one kind at a
 * time. panelId_ ties each memo box to the recipe it was filled from, and SaveMemo writes the box
 * back before the panel is refilled or cleared, before a recipe is opened, on focus-out and on
 * hide. Every way out goes through Leave, which sets Tag and hides the window for the opener to
 * read.
 */
#include "calendar/frmToday.h"

#include "data/Db.h"
#include "ui/common/ButtonArt.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

using basSub::NewButton;
using basSub::PxRect;

namespace {

// ShowPanel sets the name labels back to these sizes before each fit, so a size shrunk for one
// day's long name does not carry over to the next day.
constexpr qreal kNameSize = 15.75, kName2Size = 11.25;
// Key under which the window position is loaded in the constructor and saved on every hide.
const QString kPlaceKey = QStringLiteral("TODAY");

// Builds a centred label with its control-array index stored as the "Index" property.
QLabel* newLabel(QWidget* parent, const char* name, int index, QRect r, qreal pointSize) {
    auto* l = basSub::NewCtl<QLabel>(parent, name, r);
    l->setProperty("Index", index);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(pointSize);
    l->setFont(f);
    return l;
}

void setPointSize(QWidget* w, qreal size) {
    QFont f = w->font();
    f.setPointSizeF(size);
    w->setFont(f);
}

// Builds a button with a 22×22 icon taken from ButtonArt.
QPushButton* picButton(QWidget* parent, const char* name, const QString& text, ButtonArt::Pic pic, QRect r) {
    auto* b = NewButton(parent, name, text, r);
    b->setIcon(ButtonArt::icon(pic));
    b->setIconSize(QSize(22, 22));
    return b;
}

} // namespace

TodayPicture::TodayPicture(QWidget* parent) : QWidget(parent) {}

// Stores the picture and schedules a repaint; a null image leaves the box empty.
void TodayPicture::setImage(const QImage& img) {
    img_ = img;
    update();
}

// The rect depends on both the picture's size and the box's current size, so it is computed again
// on each paint.
QRect TodayPicture::pictureRect() const {
    return TodayData::FitRect(img_.size(), size());
}

// Smooth transform is used because the picture is almost always drawn scaled to the fitted rect.
void TodayPicture::paintEvent(QPaintEvent*) {
    if (img_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), img_);
}

// Geometry is given in twips, converted by Px and PxRect.
frmToday::frmToday(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmToday"), QStringLiteral("今日の献立"),
                        QSize(basSub::Px(11895), basSub::Px(9450)));

    lblDate = newLabel(this, "lblDate", 0, PxRect(120, 120, 11775, 435), 20.25);
    // The filter turns a click on the date into opening the month view; see eventFilter.
    lblDate->installEventFilter(this);
    lblDate->setCursor(Qt::PointingHandCursor);

    // Six small squares beside the date.
    const QColor red(213, 49, 69), grey(153, 153, 153), pink(241, 188, 189);
    // The colours are mirrored: the second group of three repeats the first in reverse order.
    const QColor colours[6] = {red, grey, pink, pink, grey, red};
    const int lefts[6] = {240, 257, 274, 513, 530, 547};
    for (int k = 0; k < 6; ++k) {
        // These squares are placed in plain pixels, unlike the other controls, which go through
        // PxRect.
        Shape1[k] = basSub::NewCtl<QWidget>(this, "Shape1", QRect(lefts[k], 16, 13, 13));
        Shape1[k]->setProperty("Index", k);
        Shape1[k]->setAutoFillBackground(true);
        QPalette pal = Shape1[k]->palette();
        pal.setColor(QPalette::Window, colours[k]);
        Shape1[k]->setPalette(pal);
    }

    cmdLeft = NewButton(this, "cmdLeft", QStringLiteral("←"), PxRect(120, 900, 435, 435));
    cmdRight = NewButton(this, "cmdRight", QStringLiteral("→"), PxRect(11340, 1020, 435, 435));
    // SetArrows shows the arrows only when there are more than two kinds.
    cmdLeft->hide();
    cmdRight->hide();

    for (int i = 0; i < 2; ++i) {
        // Panel 0 sits in the left column at x 900 and panel 1 in the right column at x 6240.
        const int x = i == 0 ? 900 : 6240;
        LeadKNDpic[i] = basSub::NewCtl<TodayPicture>(this, "LeadKNDpic", PxRect(x, 900, 4755, 735));
        LeadKNDpic[i]->setProperty("Index", i);
        // The label shares the logo box's rect; ShowKinds shows exactly one of the two, the text
        // label standing in when the logo picture fails to load.
        lblLogo[i] = newLabel(this, "lblLogo", i, LeadKNDpic[i]->geometry(), 24);
        lblLogo[i]->hide();
        lblName[i] = newLabel(this, "lblName", i, PxRect(x, 1740, 4755, 315), kNameSize);
        lblName2[i] = newLabel(this, "lblName2", i, PxRect(x, 2160, 4755, 255), kName2Size);
        LEAD1[i] = basSub::NewCtl<TodayPicture>(this, "LEAD1", PxRect(x, 2460, 4755, 3090));
        LEAD1[i]->setProperty("Index", i);
        // Taller than designed, so that the line is not cut at the screen font.
        lblCal[i] = newLabel(this, "lblCal", i, PxRect(x, 5640, 4755, 300), 11.25);
        txtMemo[i] = basSub::NewCtl<QPlainTextEdit>(this, "txtMemo", PxRect(x, 6240, 4755, 1275));
        txtMemo[i]->setProperty("Index", i);
        txtMemo[i]->setFrameShape(QFrame::NoFrame);
        // The window's own background (the pink corner) shows through the memo.
        {
            QPalette p = txtMemo[i]->palette();
            p.setColor(QPalette::Base, Qt::transparent);
            txtMemo[i]->setPalette(p);
            txtMemo[i]->viewport()->setAutoFillBackground(false);
        }
        txtMemo[i]->setTabChangesFocus(true);
        setPointSize(txtMemo[i], 12);
        txtMemo[i]->installEventFilter(this);
        // The caption starts empty; ShowKinds sets it from the kind, or sets "---".
        cmdOk[i] = picButton(this, "cmdOk", QString(), ButtonArt::Pic::Recipe,
                             PxRect(i == 0 ? 1200 : 6480, 7680, 4155, 435));
        cmdOk[i]->setProperty("Index", i);
        // i is captured by value, so each button opens its own panel.
        connect(cmdOk[i], &QPushButton::clicked, this, [this, i] { OpenRecipe(i); });
    }

    Image1 = basSub::NewCtl<QLabel>(this, "Image1", PxRect(120, 8520, 3975, 435));
    Image1->setPixmap(ButtonArt::captionPicture(QStringLiteral("今日の献立"), Image1->size(), 14));
    cmd2W = picButton(this, "cmd2W", QStringLiteral("2週間分の献立を見る"), ButtonArt::Pic::Week,
                      PxRect(4320, 8520, 2415, 435));
    cmdSum = picButton(this, "cmdSum", QStringLiteral("集計表"), ButtonArt::Pic::Summary,
                       PxRect(6960, 8520, 1755, 435));
    cmdEnd = picButton(this, "cmdEnd", QStringLiteral("トップページへ戻る"), ButtonArt::Pic::Home,
                       PxRect(9060, 8520, 2475, 435));
    // Their captions keep a margin on the face whatever the screen font.
    for (QPushButton* b : {cmd2W, cmdSum, cmdEnd})
        ButtonArt::FitFace(b);

    MonthView1 = basSub::NewMonthView(this, "MonthView1", PxRect(8580, 1320, 2700, 2670));
    MonthView1->hide();

    connect(cmdLeft, &QPushButton::clicked, this, [this] { Page(-1); });
    connect(cmdRight, &QPushButton::clicked, this, [this] { Page(+1); });
    // The tag is the shown day in yyyy-MM-dd form, which the opener uses to open the calendar at
    // that day.
    connect(cmd2W, &QPushButton::clicked, this, [this] { Leave(shown_.toString(Qt::ISODate)); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { Leave(QString()); });
    connect(cmdSum, &QPushButton::clicked, this, &frmToday::OpenSummary);
    // A date picked in the month view closes the view and shows that day, whether it was picked by
    // click or by activation.
    const auto pick = [this](const QDate& d) {
        MonthView1->hide();
        SetDate(d);
    };
    connect(MonthView1, &QCalendarWidget::clicked, this, pick);
    connect(MonthView1, &QCalendarWidget::activated, this, pick);
    // The month view goes away when the focus leaves it (menus and other
    // windows that pop up from it aside).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // now is null when focus leaves the application; the view then stays open. Popup windows
        // are skipped so that the calendar widget's own month and year menus do not close it.
        if (dying_ || !MonthView1->isVisible() || !now) return;
        if (now->window()->windowType() == Qt::Popup) return;
        if (now != MonthView1 && !MonthView1->isAncestorOf(now)) MonthView1->hide();
    });

    // Load.
    kinds_ = TodayData::LoadKinds();
    // Page 0: panel 0 shows the first kind.
    offset_ = 0;
    ShowKinds();
    SetArrows();
    basSub::SetFont(this);
    // The saved position is applied last, after all controls and fonts exist.
    basSub::LoadWinPos(kPlaceKey, this);
}

// Destroying the child widgets can still raise focus changes and filtered events. Setting dying_
// first and dropping the connection and the filters keeps them from reaching a half-destroyed
// window.
frmToday::~frmToday() {
    // Children going away may still report focus changes.
    dying_ = true;
    disconnect(qApp, nullptr, this, nullptr);
    for (QPlainTextEdit* t : txtMemo)
        t->removeEventFilter(this);
    lblDate->removeEventFilter(this);
}

void frmToday::SetDate(const QDate& dt) {
    // Everything below uses shown_, not dt, so the caption, the panels and the Tag all agree on
    // the adjusted day.
    shown_ = TodayData::ShownDay(dt);
    lblDate->setText(TodayData::DateCaption(shown_));
    ShowPanels();
}

// Panel slot i shows kind offset_ + i. For example, with 3 kinds and offset_ 1, the panels show
// kinds 1 and 2. A slot past the list gets a disabled "---" button and no logo; its name and memo
// are cleared by ShowPanels. Recipe buttons are enabled only when a recipe link is registered.
void frmToday::ShowKinds() {
    const bool canOpen = static_cast<bool>(WindowLinks::links().recipe);
    for (int i = 0; i < 2; ++i) {
        const int k = offset_ + i;
        if (k >= kinds_.size()) {
            cmdOk[i]->setText(QStringLiteral("---"));
            cmdOk[i]->setEnabled(false);
            LeadKNDpic[i]->hide();
            lblLogo[i]->hide();
            continue;
        }
        const TodayData::Kind& kind = kinds_[k];
        cmdOk[i]->setText(kind.name + QStringLiteral("のレシピを開く"));
        cmdOk[i]->setEnabled(canOpen);
        const QImage logo = TodayData::LoadPicture(kind.logo);
        LeadKNDpic[i]->setImage(logo);
        LeadKNDpic[i]->setVisible(!logo.isNull());
        lblLogo[i]->setText(kind.name);
        lblLogo[i]->setVisible(logo.isNull());
    }
    // The summary uses the kind in panel 0, so it needs at least one kind and a registered summary
    // link.
    cmdSum->setEnabled(!kinds_.isEmpty() && static_cast<bool>(WindowLinks::links().summary));
}

void frmToday::ShowPanels() {
    for (int i = 0; i < 2; ++i) {
        if (offset_ + i < kinds_.size())
            ShowPanel(i, kinds_[offset_ + i].id);
        else
            ClrPanel(i);
    }
}

// The old memo is saved first, while panelId_[i] still names the recipe it belongs to; the lines
// below overwrite both the id and the text. ReadRecipe returning id 0 means the kind has no recipe
// that day.
void frmToday::ShowPanel(int i, int kind) {
    SaveMemo(i, false);
    const TodayData::DayRecipe r = TodayData::ReadRecipe(kind, shown_);
    if (r.id == 0) {
        ClrPanel(i);
        return;
    }
    const auto [first, second] = TodayData::SplitName(r.name);
    lblName[i]->setText(first);
    lblName2[i]->setText(second);
    txtMemo[i]->setPlainText(MemoText::ToBox(r.memo));
    // The box is marked unmodified so that SaveMemo(i, false) writes only what the user types
    // after this point.
    txtMemo[i]->document()->setModified(false);
    panelId_[i] = r.id;
    lblCal[i]->setText(TodayData::CalText(r.id));
    setPointSize(lblName[i], kNameSize);
    setPointSize(lblName2[i], kName2Size);
    basSub::FitLabelFont(lblName[i]);
    basSub::FitLabelFont(lblName2[i]);
    LEAD1[i]->setImage(TodayData::LoadRecipePicture(r.pic));
}

void frmToday::ClrPanel(int i) {
    // Saves before clearing for the same reason as ShowPanel. panelId_ 0 then makes later SaveMemo
    // calls return at once.
    SaveMemo(i, false);
    lblName[i]->clear();
    lblName2[i]->clear();
    txtMemo[i]->clear();
    txtMemo[i]->document()->setModified(false);
    panelId_[i] = 0;
    lblCal[i]->setText(QStringLiteral("---"));
    LEAD1[i]->setImage(QImage());
}

void frmToday::SetArrows() {
    // With two kinds or fewer the arrows stay hidden. The right arrow is enabled while a kind lies
    // beyond panel 1: with 4 kinds it is enabled at offset_ 1 (4 >= 4) and disabled at offset_ 2
    // (4 >= 5 fails).
    if (kinds_.size() <= 2) return;
    cmdLeft->show();
    cmdRight->show();
    cmdLeft->setEnabled(offset_ > 0);
    cmdRight->setEnabled(kinds_.size() >= offset_ + 3);
}

void frmToday::Page(int delta) {
    // offset_ ranges from 0 to kinds_.size() - 2. With 3 kinds, offset_ 1 does not advance (3 < 3
    // fails), and the call returns without redrawing.
    if (delta > 0 && offset_ + 2 < kinds_.size())
        ++offset_;
    else if (delta < 0 && offset_ > 0)
        --offset_;
    else
        return;
    ShowKinds();
    // ShowPanels saves the memos of the recipes being paged out, because panelId_ still holds
    // their ids until each panel is refilled.
    ShowPanels();
    SetArrows();
}

void frmToday::OpenRecipe(int i) {
    const auto& link = WindowLinks::links().recipe;
    if (!link || offset_ + i >= kinds_.size()) return;
    // The editor reads the memo as the recipe's comment: hand it the latest.
    SaveMemo(0, false);
    SaveMemo(1, false);
    const int kind = kinds_[offset_ + i].id;
    WindowLinks::RecipeRequest req;
    req.id = TodayData::ReadRecipe(kind, shown_).id;
    // When the day has no recipe for this kind, the request carries -1 instead of 0.
    if (req.id == 0) req.id = -1;
    req.date = shown_;
    req.kind = kind;
    req.number = 0;
    link(this, req);
    // Reread after the link call returns, so changes made in the editor show in the panel.
    ShowPanel(i, kind);
}

void frmToday::OpenSummary() {
    const auto& link = WindowLinks::links().summary;
    if (!link || kinds_.isEmpty()) return;
    // offset_ is always a valid index when the list is not empty, because Page keeps it at or
    // below size - 2.
    const TodayData::Kind& k = kinds_[offset_];
    link(this, shown_, k.id, k.name);
}

void frmToday::ShowMonthView() {
    // At the press point, kept inside the window.
    QPoint at = pressPt_;
    // std::max(0, …) keeps the upper bound from dropping below 0 when the view is larger than the
    // window, since std::clamp requires lo <= hi. For example, a window 800 wide and a view 200
    // wide allow x from 0 to 600.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - MonthView1->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - MonthView1->height())));
    MonthView1->move(at);
    basSub::ShowDay(MonthView1, shown_);
    MonthView1->raise();
    MonthView1->show();
    MonthView1->setFocus(Qt::PopupFocusReason);
}

// Tag is set before hiding, because a hidden QDialog ends its exec() loop and the opener reads Tag
// right after that.
void frmToday::Leave(const QString& tag) {
    Tag = tag;
    hide();
}

void frmToday::reject() {
    // Escape and other rejects leave with an empty Tag and only hide the window, like the close
    // box.
    Leave(QString());
}

// The close box only hides: the opener reads Tag, then deletes the window.
void frmToday::closeEvent(QCloseEvent* e) {
    e->ignore();
    Leave(QString());
}

void frmToday::hideEvent(QHideEvent* e) {
    // A memo typed last is kept however the window is left.
    SaveMemo(0, false);
    SaveMemo(1, false);
    // The month view is closed so it is not still open the next time the window is shown.
    MonthView1->hide();
    basSub::SaveWinPos(kPlaceKey, this);
    QDialog::hideEvent(e);
}

void frmToday::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // The gradient is painted over the dialog's own background; the transparent memo boxes let it
    // show through.
    QPainter p(this);
    basSub::PaintGrad(this, p);
}

bool frmToday::eventFilter(QObject* o, QEvent* e) {
    // The position is taken in window coordinates for ShowMonthView. The view opens only if the
    // release is still inside the label, so dragging off the label cancels the click.
    if (dying_) return false;
    if (o == lblDate) {
        if (e->type() == QEvent::MouseButtonPress) {
            pressPt_ = lblDate->mapTo(this, static_cast<QMouseEvent*>(e)->position().toPoint());
        } else if (e->type() == QEvent::MouseButtonRelease) {
            if (lblDate->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) ShowMonthView();
        }
    } else if (e->type() == QEvent::FocusOut) {
        for (int i = 0; i < 2; ++i)
            if (o == txtMemo[i]) SaveMemo(i, true);
    }
    return QDialog::eventFilter(o, e);
}

void frmToday::SaveMemo(int i, bool always) {
    // A panel without a recipe has nothing to write to.
    if (panelId_[i] == 0) return;
    if (!always && !txtMemo[i]->document()->isModified()) return;
    try {
        TodayData::SaveMemo(panelId_[i], MemoText::ToStored(txtMemo[i]->toPlainText()));
    } catch (const DbError& e) {
        // Said here, not thrown: this also runs while the window hides.
        MsgBox::error(QStringLiteral("メモを保存できませんでした。\r\n") + e.message(),
                      QStringLiteral("エラー"), this);
        return;
    }
    // The modified flag is cleared only after a successful write. If the write fails, the flag
    // stays set and a later SaveMemo(i, false) tries again.
    txtMemo[i]->document()->setModified(false);
}
