/*
 * A half-month menu window: a grid of kCells day cells (ctrlCalDate), each with a gradient strip,
 * a day label and a check box above it. gKndMode selects the layout: 0 pages by half months, 1
 * (特注) pages by recipe numbers from topNo_, and 2 (公開選択) adds per-day check boxes backed by
 * pubSel_. ShowDays gives each cell its date or number and visibility. ShowRecipes then reads the
 * cells' contents for the current kind. The timer loads the cells' pictures one per tick after
 * that. selIdx_ holds the marked cell. Commands open other windows through WindowLinks, and each
 * button is enabled only while its link is set.
 */
#include "calendar/frmMenu2W.h"

#include "calendar/CalMove.h"
#include "data/CodeTables.h"
#include "data/DayRange.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/RecipeKinds.h"
#include "data/RecipeLines.h"
#include "data/SummaryGroups.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/ctrlCalDate.h"
#include "ui/common/frmDate.h"
#include "ui/common/frmInput.h"

#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <functional>

using CalLogic::kCells;

namespace {

// Sizes and rectangles are in pixels of the design layout.
constexpr QSize kClient(1016, 718);
constexpr TblKind kRKind = 5; // code table RKIND
constexpr QSize kMinScreen(1024, 768);
// Only the left and top of kCell0 are used by layoutCells; the cell size is worked out there.
constexpr QRect kCell0(36, 72, 200, 170);
// The first strip sits 28 px above the first cell (72 - 44), the offset kept in lblOfs_.
constexpr QRect kWeek0(36, 44, 200, 21);
// Further memo lines are stacked below this one, each one label height lower.
constexpr QRect kMemo0(796, 476, 217, 17);
const QColor kPink(0xF1, 0xBC, 0xBD);     // &H00BDBCF1
const QColor kDateText(0xD5, 0x31, 0x45); // &H004531D5

// A label that answers a click (labels of the design that act as buttons).
class ClickFilter : public QObject {
  public:
    // The filter is a child of its target, so it is deleted with the target.
    ClickFilter(QObject* target, std::function<void()> f) : QObject(target), f_(std::move(f)) {
        target->installEventFilter(this);
    }
    // Only a left-button release runs the action, and it is consumed there; every other event goes
    // on to the label.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            f_();
            return true;
        }
        return false;
    }

  private:
    std::function<void()> f_;
};

QLabel* newLabel(QWidget* parent, const char* name, QRect geo, const QString& text, qreal pt,
                 bool bold = false) {
    auto* l = basSub::NewCtl<QLabel>(parent, name, geo, text);
    QFont f = basSub::DesignFont(pt);
    f.setBold(bold);
    l->setFont(f);
    // A translucent background lets the window's painted gradient show behind the text.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QString indexed(const char* name, int i) {
    // E.g. "imgDate" and 3 give "imgDate_3".
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i);
}

// The caption picture of the kind list: the words in red.
QPixmap kindCaption(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = basSub::DesignFont(11.25);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xE0, 0x10, 0x10));
    p.drawText(pm.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("レシピ種別"));
    return pm;
}

} // namespace

frmMenu2W::frmMenu2W(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmMenu2W"), QStringLiteral("2週間分の献立"), kClient,
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint);
    // The window background is the system's, not the white of the small dialogs.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    // A screen below 1024×768 stops construction here, before makeControls, so every control
    // pointer stays null. exec, SetDate, ShowRecipes, hasKind and done check for this.
    const QSize screen = basSub::ScreenSize();
    if (screen.width() < kMinScreen.width() || screen.height() < kMinScreen.height()) {
        MsgBox::show(QStringLiteral("1024×768以上の画面でお使いください。"), QStringLiteral("実行不可能"),
                     QMessageBox::Ok, QMessageBox::Critical, this);
        refused_ = true;
        return;
    }

    makeControls();
    cmdNet->setText(QStringLiteral("取  得"));
    Timer1->setInterval(500);
    // picPos_ -1 means no pictures are pending until ShowRecipes sets it to 0.
    picPos_ = -1;
    daysBusy_ = false;
    curStart_ = CalLogic::GetHalfStart(Globals::today());
    topNo_ = 1;
    // Mode 0 matches the 通常 option that makeControls checks.
    gKndMode = 0;
    lblOfs_ = kCell0.top() - kWeek0.top();
    layoutCells();
    basSub::SetFont(this);
    // The days are laid out before the kind list's first fill reads them.
    selIdx_ = -1;
    ShowDays();
    fillKinds();
    basSub::LoadWinPos(QStringLiteral("START2W"), this);
    Timer1->start();
    // pubSel_ starts empty each time the window is built.
    pubSel_.Clear();
    ShowMsgMemo();
    updateCommands();
}

frmMenu2W::~frmMenu2W() {
    if (Timer1) Timer1->stop();
}

void frmMenu2W::makeControls() {
    using basSub::NewButton;
    using basSub::NewCtl;

    Image1 = NewCtl<QLabel>(this, "Image1", QRect(36, 12, 81, 20));
    Image1->setPixmap(kindCaption(Image1->size()));

    comboRecipe = NewCtl<QComboBox>(this, "comboRecipe", QRect(136, 8, 217, 27));
    comboRecipe->setFont(basSub::DesignFont(14.25));
    // Selecting another kind clears the mark, sets the number page and rereads the cells.
    connect(comboRecipe, &QComboBox::currentIndexChanged, this, [this] { onKindChanged(); });

    cmdDate[0] = NewButton(this, "cmdDate_0", QStringLiteral("←"), QRect(368, 8, 33, 25));
    cmdDate[1] = NewButton(this, "cmdDate_1", QStringLiteral("→"), QRect(752, 8, 33, 25));
    for (int i = 0; i < 2; ++i)
        connect(cmdDate[i], &QPushButton::clicked, this, [this, i] { onArrow(i); });

    lblDate = newLabel(this, "lblDate", QRect(412, 8, 337, 25), QString(), 18);
    lblDate->setAlignment(Qt::AlignCenter);
    // showHeader always shrinks from this design size, so a long header does not leave later ones
    // small.
    headerPt_ = lblDate->font().pointSizeF();
    {
        QPalette p = lblDate->palette();
        p.setColor(QPalette::WindowText, kDateText);
        lblDate->setPalette(p);
    }
    new ClickFilter(lblDate, [this] { onDateLabel(); });

    for (int i = 0; i < kCells; ++i) {
        // Each strip picture is created before its label, so the label is stacked above it.
        imgDate[i] = NewCtl<QLabel>(this, "imgDate", kWeek0);
        imgDate[i]->setObjectName(indexed("imgDate", i));
        imgDate[i]->setScaledContents(false);
    }
    for (int i = 0; i < kCells; ++i) {
        lblWeek[i] = newLabel(this, "lblWeek", kWeek0, QStringLiteral("日"), 15.75, true);
        lblWeek[i]->setObjectName(indexed("lblWeek", i));
        lblWeek[i]->setAlignment(Qt::AlignCenter);
        new ClickFilter(lblWeek[i], [this, i] { onWeekLabel(i); });
    }
    for (int i = 0; i < kCells; ++i) {
        // Each check box is created after the label and sits above its left end. It stays hidden
        // outside mode 2.
        chkDate[i] =
            NewCtl<QCheckBox>(this, "chkDate", QRect(kWeek0.left(), kWeek0.top(), 17, kWeek0.height()));
        chkDate[i]->setObjectName(indexed("chkDate", i));
        QFont f = basSub::DesignFont(15.75);
        f.setBold(true);
        chkDate[i]->setFont(f);
        QPalette p = chkDate[i]->palette();
        p.setColor(QPalette::Window, kPink);
        chkDate[i]->setPalette(p);
        chkDate[i]->setAutoFillBackground(true);
        chkDate[i]->hide();
        connect(chkDate[i], &QCheckBox::toggled, this, [this, i](bool on) { onChkDate(i, on); });
    }
    for (int i = 0; i < kCells; ++i) {
        ctrlCalDate1[i] = new ctrlCalDate(this);
        ctrlCalDate1[i]->setObjectName(indexed("ctrlCalDate1", i));
        ctrlCalDate1[i]->setGeometry(kCell0);
        connect(ctrlCalDate1[i], &ctrlCalDate::Mark, this, [this, i] { onMark(i); });
        connect(ctrlCalDate1[i], &ctrlCalDate::SelDate, this, [this, i] { onSelDate(i); });
    }

    auto* memo0 = newLabel(this, "lblMemo_0", kMemo0, QStringLiteral("Memo"), 9);
    lblMemo << memo0;

    chkExp = NewCtl<QCheckBox>(this, "chkExp", QRect(880, 572, 13, 21));
    connect(chkExp, &QCheckBox::toggled, this, [this](bool on) { onChkExp(on); });
    Label1 = newLabel(this, "Label1_1", QRect(896, 572, 117, 21), QStringLiteral("メンテナンス"), 11.25);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    new ClickFilter(Label1, [this] { basSub::ToggleCheck(chkExp); });

    Shape1 = NewCtl<QFrame>(this, "Shape1", QRect(820, 596, 125, 73));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFrameShadow(QFrame::Plain);
    const QString optText[3] = {QStringLiteral("通常"), QStringLiteral("特注"), QStringLiteral("公開選択")};
    for (int i = 0; i < 3; ++i) {
        optKnd[i] = NewCtl<QRadioButton>(this, "optKnd", QRect(828, 604 + 20 * i, 17, 15));
        optKnd[i]->setObjectName(indexed("optKnd", i));
        lblOpt[i] = newLabel(this, "lblOpt", QRect(848, 604 + 20 * i, 90, 15), optText[i], 11.25);
        lblOpt[i]->setObjectName(indexed("lblOpt", i));
        lblOpt[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        new ClickFilter(lblOpt[i], [this, i] { basSub::SetOpt(optKnd[i]); });
    }
    optKnd[0]->setChecked(true);
    optKnd[2]->hide();
    lblOpt[2]->hide();
    for (int i = 0; i < 3; ++i)
        connect(optKnd[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) onOpt(i);
        });

    cmdDeSel = NewButton(this, "cmdDeSel", QStringLiteral("選択解除"), QRect(704, 640, 97, 25));
    cmdDeSel->hide();
    connect(cmdDeSel, &QPushButton::clicked, this, [this] {
        pubSel_.Clear();
        ShowDays();
    });

    FrameExp = NewCtl<QFrame>(this, "FrameExp", QRect(12, 656, 493, 57));
    FrameExp->setFrameShape(QFrame::NoFrame);
    FrameExp->hide();
    // A point size of 0 leaves the button with the frame's font.
    auto frameButton = [this](const char* name, const QString& text, QPoint at, qreal pt) {
        auto* b = NewButton(FrameExp, name, text, QRect(at, QSize(105, 25)));
        if (pt > 0) b->setFont(basSub::DesignFont(pt));
        return b;
    };
    cmdZmaster = frameButton("cmdZmaster", QStringLiteral("材料マスター"), {4, 4}, 9.75);
    cmdKmaster = frameButton("cmdKmaster", QStringLiteral("献立マスター"), {116, 4}, 9.75);
    cmdSiire = frameButton("cmdSiire", QStringLiteral("仕入マスター"), {228, 4}, 9.75);
    cmdNet = frameButton("cmdNet", QString(), {356, 4}, 0);
    // The head office's upload shares 取  得's place, each half as wide.
    cmdNet->resize(50, 25);
    cmdSend = frameButton("cmdSend", QStringLiteral("送  信"), {411, 4}, 0);
    cmdSend->resize(50, 25);
    cmdPanf = frameButton("cmdPanf", QStringLiteral("パンフレット"), {4, 32}, 9);
    cmdOdr = frameButton("cmdOdr", QStringLiteral("発  注  表"), {116, 32}, 9);
    cmdMove = frameButton("cmdMove", QStringLiteral("移動/コピー"), {228, 32}, 9);
    cmdMent = frameButton("cmdMent", QStringLiteral("各種設定"), {356, 32}, 9);
    connect(cmdZmaster, &QPushButton::clicked, this, [this] { openSelect(0); });
    connect(cmdKmaster, &QPushButton::clicked, this, [this] { openSelect(1); });
    connect(cmdSiire, &QPushButton::clicked, this, [this] { openSelect(2); });
    connect(cmdNet, &QPushButton::clicked, this, [this] { onStoreDownload(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] {
        auto& l = WindowLinks::links();
        // Upload is not offered in number mode, and the start of the shown half month is what gets
        // sent.
        if (l.headUpload && gKndMode != 1) l.headUpload(this, curStart_);
    });
    connect(cmdPanf, &QPushButton::clicked, this, [this] {
        auto& l = WindowLinks::links();
        if (!l.pamphlet || !hasKind()) return;
        l.pamphlet(this, comboRecipe->currentText(), kindId(), markedOrStart());
    });
    connect(cmdOdr, &QPushButton::clicked, this, [this] {
        auto& l = WindowLinks::links();
        if (l.order) l.order(this, curStart_, 0, 0);
    });
    connect(cmdMove, &QPushButton::clicked, this, [this] {
        // The same conditions updateCommands uses. Only a true result clears the mark and rereads
        // the cells.
        if (selIdx_ < 0 || !hasKind() || gKndMode == 1) return;
        if (CalMove::Command(this, kindId(), ctrlCalDate1[selIdx_]->ctDt())) {
            ClrMark();
            ShowRecipes();
        }
    });
    connect(cmdMent, &QPushButton::clicked, this, [this] { OpenMent(); });

    cmdOk = NewButton(this, "cmdOk", QStringLiteral("レシピを開く"), QRect(516, 676, 117, 29));
    cmdSum = NewButton(this, "cmdSum", QStringLiteral("集計表"), QRect(648, 676, 117, 29));
    cmdEnd = NewButton(this, "cmdEnd", QStringLiteral("トップページへ戻る"), QRect(788, 676, 165, 29));
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        if (selIdx_ < 0) return;
        OpenRecipe(selIdx_);
        ShowRecipes();
    });
    connect(cmdSum, &QPushButton::clicked, this, [this] {
        auto& l = WindowLinks::links();
        if (!l.summary || !hasKind()) return;
        l.summary(this, markedOrStart(), kindId(), comboRecipe->currentText());
    });
    connect(cmdEnd, &QPushButton::clicked, this, [this] {
        // The timer is stopped before accept, so no tick runs while the window closes.
        Timer1->stop();
        accept();
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, [this] { onTick(); });
}

void frmMenu2W::layoutCells() {
    const int a = kCell0.left(), b = kCell0.top();
    // With a 36 and b 72, p is 952/5 = 190 and q is 500/3 = 166. Five cells per row, 182×161 each,
    // with rows 198 px apart; cell 7 lands at (416, 270).
    const int p = (1024 - 2 * a) / 5, q = (572 - b) / 3;
    for (int i = 0; i < kCells; ++i)
        ctrlCalDate1[i]->setGeometry(a + p * (i % 5), b + (q + 32) * (i / 5), p - 8, q - 5);

    // The strip behind the day labels: pink at both ends, white in the middle.
    const QSize strip(ctrlCalDate1[0]->width(), lblWeek[0]->height());
    QImage img(strip, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter pt(&img);
        // Column k takes (241,188,189) plus k, capped at 255, drawn from both edges. At the 182 px
        // width, columns from 66 px in from either side are plain white.
        for (int k = 0; k <= strip.width() / 2; ++k) {
            pt.setPen(QColor(std::min(241 + k, 255), std::min(188 + k, 255), std::min(189 + k, 255)));
            pt.drawLine(k, 0, k, strip.height() - 1);
            pt.drawLine(strip.width() - k, 0, strip.width() - k, strip.height() - 1);
        }
    }
    picDateBack_ = QPixmap::fromImage(img);

    for (int i = 0; i < kCells; ++i) {
        const QRect c = ctrlCalDate1[i]->geometry();
        // Each strip sits lblOfs_ (28 px) above its cell and is as wide as the cell.
        const QRect l(c.left(), c.top() - lblOfs_, c.width(), lblWeek[i]->height());
        lblWeek[i]->setGeometry(l);
        imgDate[i]->setGeometry(l);
        imgDate[i]->setPixmap(picDateBack_);
        chkDate[i]->setGeometry(l.left(), l.top(), chkDate[i]->width(), l.height());
    }
}

int frmMenu2W::exec() {
    // A refused window never shows and reports Rejected.
    if (refused_) return QDialog::Rejected;
    return QDialog::exec();
}

void frmMenu2W::SetDate(const QDate& dt) {
    if (refused_) return;
    // Any day is moved to the start of its half month before display.
    curStart_ = CalLogic::GetHalfStart(dt);
    ShowDays();
    ShowRecipes();
}

void frmMenu2W::Init() {
    // The next tick after this rereads the cells before any picture is loaded.
    firstTickDone_ = false;
}

bool frmMenu2W::hasKind() const {
    // The null check covers a refused window, which has no combo.
    return comboRecipe && comboRecipe->count() > 0 && comboRecipe->currentIndex() >= 0;
}

int frmMenu2W::kindId() const {
    return comboRecipe->currentData().toInt();
}

QDate frmMenu2W::markedOrStart() const {
    // The marked cell's date, or else the first day of the shown half month.
    return selIdx_ >= 0 ? ctrlCalDate1[selIdx_]->ctDt() : curStart_;
}

void frmMenu2W::updateCommands() {
    const auto& l = WindowLinks::links();
    const bool kind = hasKind();
    const bool marked = selIdx_ >= 0;
    cmdOk->setEnabled(marked && kind && l.recipe);
    // Numbered cells keep stale dates: move/copy works on dated cells only.
    cmdMove->setEnabled(marked && ctrlCalDate1[selIdx_]->Value() && gKndMode != 1);
    cmdSum->setEnabled(kind && l.summary);
    cmdPanf->setEnabled(kind && l.pamphlet);
    cmdOdr->setEnabled(bool(l.order));
    cmdZmaster->setEnabled(bool(l.select));
    cmdKmaster->setEnabled(bool(l.select));
    cmdSiire->setEnabled(bool(l.select));
    cmdNet->setEnabled(gKndMode != 1 && l.storeDownload);
    cmdSend->setEnabled(gKndMode != 1 && l.headUpload);
    cmdMent->setEnabled(bool(l.ment));
}

void frmMenu2W::fillKinds() {
    {
        // Filling changes the selection more than once; the change is handled once.
        const QSignalBlocker block(comboRecipe);
        basFile::SetKindCombo(kRKind, comboRecipe);
    }
    onKindChanged();
}

// The header in its design size, or smaller where a long one ("12月 16日～
// 12月 31日") would reach the arrow buttons beside it.
void frmMenu2W::showHeader(const QString& text) {
    constexpr int kAir = 6; // each side
    QFont f = lblDate->font();
    f.setPointSizeF(headerPt_);
    // Shrinks by 0.5 pt while the text is wider than the label less 6 px each side, but never
    // below 8 pt; at 8 pt a very long text may still not fit.
    while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(text) > lblDate->width() - 2 * kAir)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    lblDate->setFont(f);
    lblDate->setText(text);
}

void frmMenu2W::ShowDays() {
    if (gKndMode == 1) {
        // In number mode every cell shows, numbered topNo_ onward. setCtDt is not called, so cells
        // keep the dates of the last dated view.
        showHeader(CalLogic::NumberHeader(topNo_));
        for (int i = 0; i < kCells; ++i) {
            ctrlCalDate1[i]->show();
            lblWeek[i]->show();
            imgDate[i]->show();
            ctrlCalDate1[i]->setDt(topNo_ + i);
            lblWeek[i]->setText(QString::number(topNo_ + i));
        }
        updateCommands();
        return;
    }
    // daysBusy_ makes onChkDate ignore the toggles that ShowPubSel causes while the days are
    // refilled.
    daysBusy_ = true;
    showHeader(CalLogic::DateHeader(curStart_));
    const CalLogic::HalfDays days = CalLogic::Days(curStart_);
    for (int i = 0; i < kCells; ++i) {
        ctrlCalDate1[i]->setCtDt(days[i].date);
        ctrlCalDate1[i]->setDt(days[i].day);
        lblWeek[i]->setText(days[i].label);
        ShowDayLabel(i, days[i].visible);
        ctrlCalDate1[i]->setVisible(days[i].visible);
    }
    ShowPubSel();
    updateCommands();
    daysBusy_ = false;
}

void frmMenu2W::ShowDayLabel(int i, bool visible) {
    // The check boxes follow the day's visibility only in mode 2; outside it they stay hidden.
    if (gKndMode == 2) chkDate[i]->setVisible(visible);
    imgDate[i]->setVisible(visible);
    lblWeek[i]->setVisible(visible);
}

void frmMenu2W::SetTopSpno() {
    if (gKndMode != 1 || !hasKind()) return;
    // In number mode the page jumps to the one holding the kind's highest number.
    topNo_ = CalLogic::PageOf(basFile::GetMaxSpno(kindId()));
    ShowDays();
}

void frmMenu2W::ShowPubSel() {
    // The ticks mirror pubSel_ for the current kind and each cell's date, and only while 公開選択 is
    // chosen.
    if (!optKnd[2]->isChecked()) return;
    for (int i = 0; i < kCells; ++i)
        chkDate[i]->setChecked(hasKind() && pubSel_.Is(kindId(), ctrlCalDate1[i]->ctDt()));
}

void frmMenu2W::ShowMsgMemo() {
    // Every label but the first is deleted and rebuilt, so a shorter message leaves no old lines
    // behind. Line n sits at y = 476 + 17 × n.
    while (lblMemo.size() > 1)
        delete lblMemo.takeLast();
    const QStringList lines = CalLogic::MemoLines(gMsgMemo);
    lblMemo[0]->setText(lines.value(0));
    for (int n = 1; n < lines.size(); ++n) {
        auto* l = newLabel(this, "lblMemo", lblMemo[0]->geometry().translated(0, n * lblMemo[0]->height()),
                           lines[n], 9);
        l->setObjectName(indexed("lblMemo", n));
        l->setFont(lblMemo[0]->font());
        l->show();
        lblMemo << l;
    }
}

void frmMenu2W::ShowRecipes() {
    if (refused_) return;
    // keys holds each cell's day or number, and visible holds whether it is shown. Hidden cells
    // are left as they are.
    std::array<int, kCells> keys{};
    std::array<bool, kCells> visible{};
    for (int i = 0; i < kCells; ++i) {
        keys[i] = ctrlCalDate1[i]->dt();
        visible[i] = ctrlCalDate1[i]->isVisibleTo(this);
    }
    CalLogic::HalfCells cells;
    // With no kind, cells stays as default-built, so every visible cell is cleared.
    if (hasKind()) cells = CalLogic::ReadCells(kindId(), gKndMode, curStart_, topNo_, keys, visible);
    for (int i = 0; i < kCells; ++i) {
        picNames_[i].clear();
        if (!visible[i]) continue;
        ctrlCalDate* c = ctrlCalDate1[i];
        c->setValue(cells[i].has);
        c->setTitleName(cells[i].title);
        c->setMsgCal(cells[i].msgCal);
        picNames_[i] = cells[i].pic;
    }
    // Loading restarts from cell 0. Names were cleared above for hidden cells, so the timer only
    // clears their images.
    picPos_ = 0;
    updateCommands();
}

void frmMenu2W::ClrMark() {
    if (selIdx_ == -1) return;
    ctrlCalDate1[selIdx_]->setSelected(false);
    selIdx_ = -1;
    updateCommands();
}

void frmMenu2W::onMark(int i) {
    // The old mark goes first. An index out of range then leaves no cell marked.
    ClrMark();
    if (i < 0 || i >= kCells) return;
    ctrlCalDate1[i]->setSelected(true);
    selIdx_ = i;
    updateCommands();
}

void frmMenu2W::onSelDate(int i) {
    // Until the recipe editor is part of the program a double-click only marks.
    if (!WindowLinks::links().recipe) return;
    OpenRecipe(i);
    ShowRecipes();
}

void frmMenu2W::OpenRecipe(int a) {
    auto& l = WindowLinks::links();
    if (!hasKind() || !l.recipe || a < 0 || a >= kCells) return;
    WindowLinks::RecipeRequest r;
    r.date = ctrlCalDate1[a]->ctDt();
    r.kind = kindId();
    // The number is the cell's place on the page, counted from topNo_. LookupRecipe uses it or the
    // date according to the mode.
    r.number = a + topNo_;
    r.id = CalLogic::LookupRecipe(r.kind, gKndMode, r.date, r.number);
    l.recipe(this, r);
}

void frmMenu2W::onTick() {
    // tickBusy_ makes a tick that arrives while one is still running return at once.
    if (tickBusy_) return;
    tickBusy_ = true;
    if (!firstTickDone_) {
        ShowRecipes();
        firstTickDone_ = true;
    } else {
        // Stepping past the last cell sets picPos_ to -1, which stops loading until ShowRecipes
        // sets 0 again.
        auto advance = [this] { picPos_ = picPos_ + 1 >= kCells ? -1 : picPos_ + 1; };
        // Each tick clears the images of the nameless cells it passes and then loads one picture.
        // With pictures only at cells 0 and 3, the first tick loads 0 and the next clears 1 and 2,
        // then loads 3.
        while (picPos_ >= 0 && picNames_[picPos_].isEmpty()) {
            ctrlCalDate1[picPos_]->setImg(QString());
            advance();
        }
        if (picPos_ >= 0) {
            // Only a bare file name inside the recipe pictures' folder is shown.
            ctrlCalDate1[picPos_]->setImg(basFile::PictureIn(gRpicDir, picNames_[picPos_]));
            advance();
        }
    }
    // After the first 500 ms wait, later ticks come every 10 ms.
    Timer1->setInterval(10);
    tickBusy_ = false;
}

void frmMenu2W::onKindChanged() {
    ClrMark();
    SetTopSpno();
    ShowPubSel();
    ShowRecipes();
}

void frmMenu2W::onOpt(int i) {
    // The mode is set first because SetTopSpno and ShowDays both read gKndMode.
    gKndMode = i;
    if (i == 1) SetTopSpno();
    if (i == 2) {
        cmdDeSel->show();
    } else {
        cmdDeSel->hide();
        // Leaving mode 2 hides every check box; ShowDays shows them again only in mode 2.
        for (QCheckBox* c : chkDate)
            c->hide();
    }
    ShowDays();
    ClrMark();
    ShowRecipes();
}

void frmMenu2W::onArrow(int dir) {
    if (gKndMode == 1) {
        ClrMark();
        topNo_ = dir == 0 ? CalLogic::PrevPage(topNo_) : CalLogic::NextPage(topNo_);
    } else {
        // The calendar pages no further than the days the program can store.
        const QDate next = dir == 0 ? CalLogic::PrevHalf(curStart_) : CalLogic::NextHalf(curStart_);
        // A half month outside DayRange changes nothing, and the mark stays.
        if (!DayRange::contains(next)) return;
        ClrMark();
        curStart_ = next;
    }
    ShowDays();
    ShowRecipes();
}

void frmMenu2W::onDateLabel() {
    if (gKndMode == 1) {
        frmInput dlg(this);
        dlg.setWindowTitle(QStringLiteral("番号入力"));
        dlg.Label1->setText(QStringLiteral("レシピ番号"));
        // The box starts with the marked cell's number, or else the page's first number.
        dlg.Text1->setText(QString::number(selIdx_ >= 0 ? topNo_ + selIdx_ : topNo_));
        // A number out of range or no number is refused in the dialog with
        // the reason; an empty answer goes through and changes nothing.
        dlg.Check = [](const QString& t) {
            QString why;
            CalLogic::ParseNumber(t, &why);
            return why;
        };
        dlg.exec();
        // Tag "1" is the dialog's OK; anything else leaves the page as it was.
        if (dlg.Tag != QLatin1String("1")) return;
        const std::optional<int> n = CalLogic::ParseNumber(dlg.Text1->text());
        if (!n) return;
        topNo_ = CalLogic::PageOf(*n);
        ShowDays();
        ShowRecipes();
        // onMark ignores an index outside the page, so the number is marked only when it lands on
        // the shown page.
        onMark(*n - topNo_);
        return;
    }
    frmDate dlg(this);
    dlg.setDt(markedOrStart());
    dlg.exec();
    // As with the number dialog, only Tag "1" applies the chosen day.
    if (dlg.Tag != QLatin1String("1")) return;
    curStart_ = CalLogic::GetHalfStart(dlg.dt());
    ShowDays();
    // A mark left on a cell the new half month hides could open a day not shown.
    if (selIdx_ >= 0 && !ctrlCalDate1[selIdx_]->isVisibleTo(this)) ClrMark();
    ShowRecipes();
}

void frmMenu2W::onChkExp(bool on) {
    if (on) {
        FrameExp->show();
    } else {
        FrameExp->hide();
        // Hiding the frame while 公開選択 is chosen checks 通常 instead.
        if (optKnd[2]->isChecked()) basSub::SetOpt(optKnd[0]);
    }
    optKnd[2]->hide();
    lblOpt[2]->hide();
}

void frmMenu2W::onChkDate(int i, bool on) {
    // Without a kind, or while ShowDays refills the cells, a toggle does not change pubSel_.
    if (!hasKind() || daysBusy_) return;
    if (on)
        pubSel_.Add(kindId(), ctrlCalDate1[i]->ctDt());
    else
        pubSel_.Del(kindId(), ctrlCalDate1[i]->ctDt());
}

void frmMenu2W::onWeekLabel(int i) {
    // The day label toggles its check box only in mode 2, where the box is shown.
    if (gKndMode == 2) basSub::ToggleCheck(chkDate[i]);
}

void frmMenu2W::onStoreDownload() {
    auto& l = WindowLinks::links();
    if (!l.storeDownload || gKndMode == 1) return;
    l.storeDownload(this);
    // The download may have replaced the units, the summary groups and the kinds.
    basFile::LoadTani();
    basFile::LoadSyuBun();
    // The kind combo is refilled after LoadTani and LoadSyuBun, and the cells are then reread for
    // whatever kind it now holds.
    fillKinds();
    ShowDays();
    ClrMark();
    ShowRecipes();
}

void frmMenu2W::OpenMent() {
    auto& l = WindowLinks::links();
    if (!l.ment) return;
    l.ment(this);
    fillKinds();
    // The font is applied again after the settings window has run.
    basSub::SetFont(this);
    // The settings window also edits the calendar message.
    ShowMsgMemo();
}

void frmMenu2W::openSelect(int md) {
    auto& l = WindowLinks::links();
    if (!l.select) return;
    std::unique_ptr<WindowLinks::SelectWindow> w = l.select();
    if (!w) return;
    // The mode goes in before exec. The unique_ptr destroys the window once exec returns.
    w->SetMode(md, 1);
    w->exec();
}

void frmMenu2W::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    // The gradient is painted over the base colour set in the constructor.
    basSub::PaintGrad(this, p);
}

void frmMenu2W::keyPressEvent(QKeyEvent* e) {
    // A plain Escape is swallowed, so it does not reject the window; 戻る and the close box still
    // end it.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmMenu2W::done(int r) {
    // A refused window has no timer, so only a built one stops it and saves its position.
    if (!refused_) {
        Timer1->stop();
        basSub::SaveWinPos(QStringLiteral("START2W"), this);
    }
    // The recipe editor opened from today's view works on dated recipes.
    gKndMode = 0;
    QDialog::done(r);
}
