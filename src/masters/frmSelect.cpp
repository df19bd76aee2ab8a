/*
 * A paged picker over ingredients, dishes or suppliers, selected by modes 0 to 2, whose captions
 * and placement keys come from kModes. It has a group combo, a class combo and a grid of clickable
 * name places. SelectList list_ holds the loaded items, the page and the selection. The dialog
 * fills the combos, asks list_ to load the chosen class, and redraws the places through ShowPage
 * after each change. The class combo can carry an extra 削除された分類 entry, flagged with kDeletedRole,
 * which loads the unclassified items instead of a class. filling_ counts combo changes made by the
 * code so the handlers do not reload halfway through a fill. New, edit, print, reference search
 * and market prices go through editor callbacks or WindowLinks, and after an edit the list reloads
 * with the edited item selected.
 */
#include "masters/frmSelect.h"

#include "data/Db.h"
#include "data/Globals.h"
#include "masters/frmSiire.h"
#include "masters/frmZairyou.h"
#include "ui/common/Beep.h"
#include "ui/common/ClickLabel.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

using basSub::Px;
using basSub::PxRect;

namespace {

// Item-data role that flags the appended deleted-class entry. Its Qt::UserRole data is 0, so this
// flag, and not the code, is what identifies the entry.
constexpr int kDeletedRole = Qt::UserRole + 1;
// Colours in the integer form that basSub::ToQColor converts. Places use the selection, white,
// empty and marker values below.
constexpr int kColorSelected = 0xC0FFFF;
constexpr int kColorWhite = 0xFFFFFF;
constexpr int kColorButtonFace = static_cast<int>(0x8000000Fu);
constexpr int kColorMarker = 0x80FF80;

void setBack(QLabel* l, int vbColor) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, basSub::ToQColor(vbColor));
    l->setPalette(pal);
    l->setAutoFillBackground(true);
}

// One entry per mode: the window caption, the caption of the 新規 button, the placement key, and the
// message shown when 採用 is pressed with nothing selected.
struct ModeInfo {
    const char* caption;
    const char* newCaption;
    const char* key;
    const char* noSelection;
};
const ModeInfo kModes[] = {
    {"材料選択", "新規材料", "SELECTZ", "材料を選択してください。"},
    {"献立選択", "新規献立", "SELECTK", "献立を選択してください。"},
    {"仕入先選択", "新規入力", "SELECTS", "仕入先を選択してください。"},
};

const ModeInfo* modeInfo(int md) {
    // Any mode outside 0 to 2 gives null. SetMode then ignores the call, and done saves no
    // placement.
    return md >= 0 && md <= 2 ? &kModes[md] : nullptr;
}

// Holds the reactions of the class boxes while a filler works.
struct Filling {
    // Counting instead of using a flag lets fills nest. The combo handlers act only while filling_
    // is zero.
    explicit Filling(int& n) : n_(n) { ++n_; }
    ~Filling() { --n_; }
    int& n_;
};

} // namespace

// Fits a list text into width pixels. With keepSupplier set and a text ending in " […]", only the
// part before the last " [" is shortened and the bracket is kept, so a too-wide "Tomato whole
// [Shop A]" becomes something like "Tomato w… [Shop A]". If the bracket leaves no more room than
// one ellipsis, or no name comes before it (at is 0), the whole text is cut from the right.
QString frmSelect::SlotText(const QFontMetrics& fm, const QString& text, int width, bool keepSupplier) {
    if (fm.horizontalAdvance(text) <= width) return text;
    const int at = text.lastIndexOf(QStringLiteral(" ["));
    if (keepSupplier && at > 0 && text.endsWith(QLatin1Char(']'))) {
        // The name gives way; the supplier that tells equal names apart stays.
        const QString supplier = text.mid(at);
        const int room = width - fm.horizontalAdvance(supplier);
        if (room > fm.horizontalAdvance(QStringLiteral("…")))
            return fm.elidedText(text.left(at), Qt::ElideRight, room) + supplier;
    }
    return fm.elidedText(text, Qt::ElideRight, width);
}

QString frmSelect::DeletedEntryText() {
    return QStringLiteral("削除された分類");
}

frmSelect::frmSelect(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmSelect"), QString(), QSize(Px(10950), Px(8145)));

    lblBun2 = basSub::NewCtl<QLabel>(this, "lblBun2", PxRect(120, 180, 735, 255), QStringLiteral("大分類"));
    comboKind2 = basSub::NewCtl<QComboBox>(this, "comboKind2", PxRect(960, 120, 3735, 345));
    Label1 = basSub::NewCtl<QLabel>(this, "Label1", PxRect(120, 540, 495, 255), QStringLiteral("分類"));
    comboKind = basSub::NewCtl<QComboBox>(this, "comboKind", PxRect(960, 480, 3735, 345));
    chkDispDel = basSub::NewCtl<QCheckBox>(this, "chkDispDel", PxRect(4920, 120, 4335, 225),
                                           QStringLiteral("削除された分類も表示"));
    lblWork = basSub::NewCtl<QLabel>(this, "lblWork", PxRect(4920, 480, 4335, 255));
    setBack(lblWork, kColorSelected);
    lblWork->hide();

    lblPage = basSub::NewCtl<QLabel>(this, "lblPage", PxRect(9600, 120, 375, 255), QStringLiteral("1"));
    lblPage->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblPage->setAlignment(Qt::AlignCenter);
    Label2 = basSub::NewCtl<QLabel>(this, "Label2", PxRect(10080, 120, 735, 255), QStringLiteral("ページ"));
    cmdPrev = basSub::NewButton(this, "cmdPrev", QStringLiteral("←"), PxRect(9720, 600, 375, 375));
    cmdNext = basSub::NewButton(this, "cmdNext", QStringLiteral("→"), PxRect(10200, 600, 375, 375));
    cmdUp = basSub::NewButton(this, "cmdUp", QStringLiteral("↑"), PxRect(10080, 1440, 375, 375));
    lblOdr =
        basSub::NewCtl<QLabel>(this, "lblOdr", PxRect(9720, 1920, 1095, 255), QStringLiteral("表示順序"));
    lblOdr->setAlignment(Qt::AlignCenter);
    cmdDown = basSub::NewButton(this, "cmdDown", QStringLiteral("↓"), PxRect(10080, 2280, 375, 375));
    cmdShikyou =
        basSub::NewButton(this, "cmdShikyou", QStringLiteral("市況取込"), PxRect(9600, 3120, 1215, 435));
    cmdShikyou->hide();
    cmdSrcRef =
        basSub::NewButton(this, "cmdSrcRef", QStringLiteral("参照検索"), PxRect(9600, 3660, 1215, 315));
    cmdPrint = basSub::NewButton(this, "cmdPrint", QStringLiteral("印刷"), PxRect(9600, 4080, 1215, 375));
    cmdCopy = basSub::NewButton(this, "cmdCopy", QStringLiteral("COPY"), PxRect(9600, 4560, 1215, 375));
    cmdNew = basSub::NewButton(this, "cmdNew", QStringLiteral("新規"), PxRect(9600, 5040, 1215, 495));
    cmdEdit = basSub::NewButton(this, "cmdEdit", QStringLiteral("編集"), PxRect(9600, 5640, 1215, 495));
    cmdDel = basSub::NewButton(this, "cmdDel", QStringLiteral("削除"), PxRect(9600, 6240, 1215, 495));
    cmdOk = basSub::NewButton(this, "cmdOk", QStringLiteral("採用"), PxRect(9600, 6960, 1215, 615));
    cmdCancel = basSub::NewButton(this, "cmdCancel", QStringLiteral("閉じる"), PxRect(9600, 7680, 1215, 375));

    layoutPlaces();
    basSub::SetFont(this);

    // The default editors open the ingredient or supplier master as a modal window, preset the
    // class or code when it is not -1, and return the window's current code. Callers treat -1 as
    // nothing saved.
    zairyouEditor = [](QWidget* parent, int bunrui, int curCode) {
        frmZairyou w(parent);
        if (bunrui >= 0) w.setBunrui(bunrui);
        if (curCode >= 0) w.setCurCode(curCode);
        w.exec();
        return w.CurCode();
    };
    siireEditor = [](QWidget* parent, int bunrui, int curCode) {
        frmSiire w(parent);
        if (bunrui >= 0) w.setBunrui(bunrui);
        if (curCode >= 0) w.setCurCode(curCode);
        w.exec();
        return w.CurCode();
    };

    // Both handlers stay quiet while a filler is changing the combos.
    connect(comboKind2, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) onGroupChosen();
    });
    connect(comboKind, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) onKindChosen();
    });
    // The stored state of the check box, before its reaction is connected.
    dispDel_ = basSub::GetSetting(QStringLiteral("SELECT"), QStringLiteral("DISPDEL"), QStringLiteral("0")) ==
               QLatin1String("1");
    chkDispDel->setChecked(dispDel_);
    if (dispDel_) appendDeletedEntry();
    // Connected only after setChecked, so restoring the setting does not run onDispDel, and the
    // deleted entry is added only once, by the line above.
    connect(chkDispDel, &QCheckBox::toggled, this, &frmSelect::onDispDel);

    connect(cmdPrev, &QPushButton::clicked, this, [this] {
        // At the first or last page, the click only beeps.
        if (!list_.PrevPage()) return Beep::beep();
        ShowPage();
    });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        if (!list_.NextPage()) return Beep::beep();
        ShowPage();
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmSelect::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelect::reject);
    connect(cmdNew, &QPushButton::clicked, this, &frmSelect::cmdNewClick);
    connect(cmdEdit, &QPushButton::clicked, this, [this] { editPlace(list_.selPlace()); });
    connect(cmdCopy, &QPushButton::clicked, this, &frmSelect::cmdCopyClick);
    connect(cmdDel, &QPushButton::clicked, this, &frmSelect::cmdDelClick);
    connect(cmdUp, &QPushButton::clicked, this, [this] { moveItem(true); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { moveItem(false); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmSelect::cmdPrintClick);
    connect(cmdSrcRef, &QPushButton::clicked, this, &frmSelect::cmdSrcRefClick);
    connect(cmdShikyou, &QPushButton::clicked, this, &frmSelect::cmdShikyouClick);
    // Until SetMode runs, md_ matches no mode and ShowPage draws an empty page 1.
    applyLinkStates();
    ShowPage();
}

frmSelect::~frmSelect() {
    basSub::SaveSetting(QStringLiteral("SELECT"), QStringLiteral("DISPDEL"),
                        chkDispDel->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmSelect::layoutPlaces() {
    // In twips, as designed: place 0 and marker 0, then rows 100 twips apart,
    // the right column 240 twips beside the left one.
    constexpr int kLeft = 240, kTop = 960, kW = 4455, kH = 375, kGap = 100, kColGap = 240;
    // Marker offsets relative to a place: 120 twips to its left and 60 down. For place 0 this puts
    // the marker at (120, 1020).
    constexpr int kMarkDx = 120 - kLeft, kMarkDy = 1020 - kTop, kMarkW = 75, kMarkH = 255;
    for (int i = 0; i < SelectList::kPageSize; ++i) {
        // Places 0 to 14 fill the left column and 15 onward fill the right one, both starting at
        // kTop. For example, place 17 sits in the right column at left 4935 and, as row 2, at top
        // 960 + 2 × 475 = 1910 twips.
        const int left = i < 15 ? kLeft : kLeft + kW + kColGap;
        const int top = kTop + (i % 15) * (kH + kGap);
        const QByteArray name = "lblName" + QByteArray::number(i);
        auto* l = basSub::NewCtl<ClickLabel>(this, name.constData(), PxRect(left, top, kW, kH));
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setBack(l, kColorWhite);
        connect(l, &ClickLabel::clicked, this, [this, i] { placeClicked(i); });
        connect(l, &ClickLabel::doubleClicked, this, [this, i] { placeDoubleClicked(i); });
        lblName << l;
        const QByteArray mname = "lblNetm" + QByteArray::number(i);
        auto* m = basSub::NewCtl<QLabel>(this, mname.constData(),
                                         PxRect(left + kMarkDx, top + kMarkDy, kMarkW, kMarkH));
        setBack(m, kColorMarker);
        m->setToolTip(QStringLiteral("公開時には常に転送されます"));
        m->hide();
        lblNetm << m;
    }
}

// Each button depends on a registered link. 市況取込 also needs gShikyouHost. 新規 and 編集 need the dish
// editor only in dish mode. The method is called again from SetMode because md_ changes there.
void frmSelect::applyLinkStates() {
    const auto& l = WindowLinks::links();
    cmdPrint->setEnabled(bool(l.masterPrint));
    cmdSrcRef->setEnabled(bool(l.srcRef));
    cmdShikyou->setEnabled(bool(l.marketPrices) && !gShikyouHost.isEmpty());
    const bool dishes = md_ == SelectList::kModeDishes;
    cmdNew->setEnabled(!dishes || bool(l.dishEditor));
    cmdEdit->setEnabled(!dishes || bool(l.dishEditor));
}

// An unknown mode returns with nothing changed. Suppliers get no group combo, print or reference
// search. Only ingredients get COPY and 市況取込. Dishes lose the order buttons. md2 1 disables 採用.
void frmSelect::SetMode(int md, int md2) {
    const ModeInfo* mi = modeInfo(md);
    if (!mi) return;
    md_ = md;
    md2_ = md2;
    list_.setMode(md);
    setWindowTitle(QString::fromUtf8(mi->caption));
    cmdNew->setText(QString::fromUtf8(mi->newCaption));

    const bool ingredients = md == SelectList::kModeIngredients;
    const bool suppliers = md == SelectList::kModeSuppliers;
    lblBun2->setVisible(!suppliers);
    comboKind2->setVisible(!suppliers);
    lblBun2->setText(ingredients ? QStringLiteral("食品群") : QStringLiteral("大分類"));
    cmdShikyou->setVisible(ingredients);
    for (QWidget* c :
         {static_cast<QWidget*>(cmdUp), static_cast<QWidget*>(cmdDown), static_cast<QWidget*>(lblOdr)})
        c->setVisible(md != SelectList::kModeDishes);
    cmdCopy->setVisible(ingredients);
    cmdPrint->setVisible(!suppliers);
    cmdSrcRef->setVisible(!suppliers);
    cmdOk->setEnabled(md2 != 1);
    applyLinkStates();

    // The combos are filled inside ReloadFirstPage, so a DbError empties the list and page 1 still
    // shows. The window placement is loaded inside the same step, so a DbError skips it.
    ReloadFirstPage([&] {
        if (suppliers) {
            {
                Filling f(filling_);
                basFile::SetKindCombo(1, comboKind);
                if (dispDel_) appendDeletedEntry();
            }
        } else {
            bool chosen = false;
            {
                Filling f(filling_);
                basFile::SetKindCombo(ingredients ? 1 : 3, comboKind2);
                // Read inside the Filling scope but acted on after it, so onGroupChosen runs with
                // the handlers live again.
                chosen = comboKind2->currentIndex() >= 0;
            }
            if (chosen) onGroupChosen();
        }
        basSub::LoadWinPos(QString::fromLatin1(mi->key), this);
    });
}

void frmSelect::SetBun(int bb) {
    // Only ingredient mode has food groups; in other modes, or when the class has no group (group
    // < 0), nothing changes.
    if (md_ != SelectList::kModeIngredients) return;
    try {
        const int group = SelectList::GroupOfClass(bb);
        if (group < 0) return;
        {
            Filling f(filling_);
            basFile::SetBunCombo(comboKind2, 1, comboKind, 0, bb);
        }
        // The choices the filler made, in its order: the food group (which
        // refills the classes) when the group box holds it, then the class.
        if (comboKind2->currentIndex() >= 0 && basSub::GetComboData(comboKind2) == group) onGroupChosen();
        {
            Filling f(filling_);
            basSub::SetComboByData(comboKind, bb);
        }
        // Called directly because the Filling scope above kept comboKind's handler from reacting.
        onKindChosen();
    } catch (const DbError& e) {
        showDbError(e.message());
    }
}

void frmSelect::setSelID(int id) {
    // Redraws only when list_ found the id.
    if (list_.SelectID(id)) ShowPage();
}

int frmSelect::SelID() const {
    return list_.SelID();
}

void frmSelect::appendDeletedEntry() {
    Filling f(filling_);
    const int cur = comboKind->currentIndex();
    comboKind->addItem(DeletedEntryText(), 0);
    // Data 0 under Qt::UserRole, with kDeletedRole true as the real marker.
    comboKind->setItemData(comboKind->count() - 1, true, kDeletedRole);
    // Appending to an empty box would choose the entry; the box keeps its choice.
    comboKind->setCurrentIndex(cur);
}

bool frmSelect::isDeletedEntry(int index) const {
    // Out-of-range indexes, such as -1 or any index in an empty box, count as not the deleted
    // entry.
    return index >= 0 && index < comboKind->count() && comboKind->itemData(index, kDeletedRole).toBool();
}

void frmSelect::onGroupChosen() {
    if (comboKind2->currentIndex() < 0) return;
    ReloadFirstPage([this] {
        Filling f(filling_);
        // Refills the classes for the chosen group, using filler kind 0 for ingredients and 2
        // otherwise. If the box ends up holding only the deleted entry, nothing is chosen and
        // LoadList empties the list.
        basFile::SetSubKindCombo(md_ == SelectList::kModeIngredients ? 0 : 2, comboKind,
                                 basSub::GetComboData(comboKind2));
        if (dispDel_) appendDeletedEntry();
        if (comboKind->count() > 0 && !isDeletedEntry(0)) comboKind->setCurrentIndex(0);
    });
}

void frmSelect::onKindChosen() {
    ReloadFirstPage();
}

void frmSelect::ChangeAndReload(const std::function<void()>& change, int selectId) {
    // A DbError from the change is reported, but the list is still reloaded so the page shows the
    // database as it is now. The page is not reset, and selectId, unless it is -1, is searched for
    // in the reloaded list.
    if (change) {
        try {
            change();
        } catch (const DbError& e) {
            showDbError(e.message());
        }
    }
    try {
        LoadList();
        if (selectId != -1) list_.FindSel(selectId);
    } catch (const DbError& e) {
        showDbError(e.message());
    }
    ShowPage();
}

void frmSelect::ReloadFirstPage(const std::function<void()>& prepare) {
    // A failed load empties the list instead of leaving stale rows. In every case the view returns
    // to the first page with nothing selected.
    try {
        if (prepare) prepare();
        LoadList();
    } catch (const DbError& e) {
        list_.Clear();
        showDbError(e.message());
    }
    list_.setPage(0);
    list_.clearSel();
    ShowPage();
}

void frmSelect::onDispDel(bool on) {
    dispDel_ = on;
    // Turning the option on only appends the entry and keeps the current class, so nothing
    // reloads.
    if (on) {
        appendDeletedEntry();
        return;
    }
    const int last = comboKind->count() - 1;
    // Nothing is removed unless the last entry is the flagged one.
    if (!isDeletedEntry(last)) return;
    const bool wasChosen = comboKind->currentIndex() == last;
    {
        Filling f(filling_);
        comboKind->removeItem(last);
        // If the deleted entry was chosen, the first real class takes its place, or none when the
        // box is empty.
        if (wasChosen) comboKind->setCurrentIndex(comboKind->count() > 0 ? 0 : -1);
    }
    // The unclassified list must not stay shown under a real class.
    if (wasChosen) onKindChosen();
}

void frmSelect::LoadList() {
    const int n = comboKind->count();
    // There is nothing to load when the box is empty, when it holds only the deleted entry, or
    // when no mode is set.
    if (n == 0 || (n == 1 && isDeletedEntry(0)) || md_ < 0) {
        list_.Clear();
        return;
    }
    if (isDeletedEntry(comboKind->currentIndex())) {
        // repaint draws the label at once, because the unclassified search runs without returning
        // to the event loop. The callback updates the label with each name being searched.
        lblWork->setText(QStringLiteral("検索中"));
        lblWork->show();
        lblWork->repaint();
        struct Hide {
            QLabel* l;
            ~Hide() { l->hide(); }
        } hide{lblWork};
        list_.LoadUnclassified([this](const QString& name) {
            lblWork->setText(QStringLiteral("検索中 [") + name + QStringLiteral("]"));
            lblWork->repaint();
        });
        return;
    }
    const int cls = basSub::GetComboData(comboKind);
    // The group is 0 for suppliers and when no group is chosen.
    const int grp = md_ != SelectList::kModeSuppliers && comboKind2->currentIndex() >= 0
                        ? basSub::GetComboData(comboKind2)
                        : 0;
    list_.LoadClass(cls, grp);
}

void frmSelect::ShowPage() {
    lblPage->setText(QString::number(list_.page() + 1));
    const auto& items = list_.items();
    for (int p = 0; p < SelectList::kPageSize; ++p) {
        // posOfPlace maps a place on the current page to an item index, or -1 when the place is
        // empty.
        const int pos = list_.posOfPlace(p);
        if (pos >= 0) {
            const SelItem& it = items[pos];
            QLabel* l = lblName[p];
            // The frame's indent of the text on the left, and as much air on the right.
            const int room = l->contentsRect().width() - l->fontMetrics().horizontalAdvance(QLatin1Char('x'));
            const QString shown =
                SlotText(l->fontMetrics(), it.text, room, md_ == SelectList::kModeIngredients);
            l->setText(shown);
            // The full text appears as a tooltip only when it was shortened.
            l->setToolTip(shown == it.text ? QString() : it.text);
            // The selection colour comes first, then the item's own colour (0 means none), then
            // white.
            setBack(lblName[p], p == list_.selPlace() ? kColorSelected
                                : it.color != 0       ? it.color
                                                      : kColorWhite);
            lblNetm[p]->setVisible(it.marker != 0);
        } else {
            lblName[p]->setText(QString());
            lblName[p]->setToolTip(QString());
            setBack(lblName[p], kColorButtonFace);
            lblNetm[p]->hide();
        }
    }
}

void frmSelect::placeClicked(int p) {
    if (list_.SelectPlace(p)) ShowPage();
}

void frmSelect::placeDoubleClicked(int p) {
    // An empty place adopts and edits nothing, whatever was selected before.
    if (list_.posOfPlace(p) < 0) return;
    // The first click of the pair has selected the place already; make sure.
    if (list_.selPlace() != p && list_.SelectPlace(p)) ShowPage();
    // A double-click edits when the window was opened for editing (md2 1) or, in dish mode, when
    // gKSelMode is 1. Otherwise it adopts the item as 採用 does.
    const bool edit = md2_ == 1 || (md_ == SelectList::kModeDishes && gKSelMode == 1);
    if (edit)
        editPlace(p);
    else
        cmdOkClick();
}

void frmSelect::cmdOkClick() {
    // With nothing selected, the mode's own message is shown and the dialog stays open.
    if (list_.SelID() == -1) {
        if (const ModeInfo* mi = modeInfo(md_))
            MsgBox::show(QString::fromUtf8(mi->noSelection), QString::fromUtf8(mi->caption), QMessageBox::Ok,
                         QMessageBox::NoIcon, this);
        return;
    }
    accept();
}

void frmSelect::reject() {
    // Cleared so that an opener reading SelID after a close does not get the last highlighted
    // item.
    list_.clearSel();
    QDialog::reject();
}

void frmSelect::done(int r) {
    // The placement is saved only for a known mode and only while the window is shown.
    if (const ModeInfo* mi = modeInfo(md_); mi && isVisible())
        basSub::SaveWinPos(QString::fromLatin1(mi->key), this);
    QDialog::done(r);
}

void frmSelect::showDbError(const QString& text) {
    MsgBox::error(text, QStringLiteral("エラー"), this);
}

void frmSelect::cmdNewClick() {
    // A new item needs a class to belong to. With no class chosen, bunrui is -1 and the editor
    // opens without a preset class.
    if (comboKind->count() == 0) {
        MsgBox::error(QStringLiteral("先に分類を登録してください"), QStringLiteral("エラー"), this);
        return;
    }
    const bool chosen = comboKind->currentIndex() >= 0;
    const int bunrui = chosen ? basSub::GetComboData(comboKind) : -1;
    int cur = -1;
    if (md_ == SelectList::kModeIngredients) {
        if (zairyouEditor) cur = zairyouEditor(this, bunrui, -1);
    } else if (md_ == SelectList::kModeSuppliers) {
        if (siireEditor) cur = siireEditor(this, bunrui, -1);
    } else if (md_ == SelectList::kModeDishes) {
        const auto& link = WindowLinks::links().dishEditor;
        if (!link) return;
        WindowLinks::Links::DishEditRequest r;
        if (chosen) {
            r.setBunrui = true;
            // The dish request carries both the group and the class, but only when a class is
            // chosen.
            r.bunrui2 = basSub::GetComboData(comboKind2);
            r.bunrui = bunrui;
        }
        r.curCode = -1;
        r.mode = 0;
        cur = link(this, r).curCode;
    }
    // The editor returns -1 when nothing was saved; otherwise the list reloads with the new item
    // selected.
    if (cur == -1) return;
    ChangeAndReload({}, cur);
}

void frmSelect::editPlace(int p) {
    const int pos = list_.posOfPlace(p);
    if (pos < 0) return;
    const int id = list_.items()[pos].ID;
    int cur = -1, adopted = 0;
    if (md_ == SelectList::kModeIngredients) {
        if (zairyouEditor) cur = zairyouEditor(this, -1, id);
    } else if (md_ == SelectList::kModeSuppliers) {
        if (siireEditor) cur = siireEditor(this, -1, id);
    } else if (md_ == SelectList::kModeDishes) {
        const auto& link = WindowLinks::links().dishEditor;
        if (!link) return;
        WindowLinks::Links::DishEditRequest r;
        r.curCode = id;
        // Mode 1 is requested only while 採用 is enabled, so the dish editor offers adoption only
        // when the picker can accept.
        r.mode = cmdOk->isEnabled() ? 1 : 0;
        const auto res = link(this, r);
        cur = res.curCode;
        adopted = res.adoptCnt;
    }
    // If the editor saved nothing, the list is not reloaded and the dialog stays open.
    if (cur == -1) return;
    ChangeAndReload({}, cur);
    // The dish editor adopted lines: the opener reads the dish and applies them.
    if (md_ == SelectList::kModeDishes && adopted >= 1) accept();
}

void frmSelect::cmdCopyClick() {
    // Copying is available only for ingredients and needs a selected item.
    if (md_ != SelectList::kModeIngredients || list_.selPos() < 0) return;
    ChangeAndReload([this] { list_.CopySelected(); });
}

void frmSelect::cmdDelClick() {
    const int pos = list_.selPos();
    // The selection's text goes into the question, so the user confirms by name.
    if (pos < 0) return;
    const QString text = list_.items()[pos].text;
    QString question = QStringLiteral("[") + text + QStringLiteral("] を削除します");
    if (md_ == SelectList::kModeDishes) {
        // Recipes keep the deleted dish's id and show it as deleted from then
        // on: the user is told before, not after.
        int used = 0;
        try {
            used = SelectList::RecipesUsingDish(list_.items()[pos].ID);
        } catch (const DbError& e) {
            showDbError(e.message());
            return;
        }
        if (used > 0)
            question = QStringLiteral("この献立は %1件のレシピで使用されています。\r\n"
                                      "削除すると、それらのレシピでは献立名が「削除されました」になり、"
                                      "盛付量が変わることがあります。\r\n")
                           .arg(used) +
                       question;
    }
    if (MsgBox::show(question, QStringLiteral("削除"), QMessageBox::Ok | QMessageBox::Cancel,
                     QMessageBox::Question, this) != QMessageBox::Ok)
        return;
    ChangeAndReload([this] { list_.DeleteSelected(gKpicDir); });
}

void frmSelect::moveItem(bool up) {
    // Dishes have no stored order, and their order buttons are hidden.
    if (md_ == SelectList::kModeDishes) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A false result means the item is already at the edge, so nothing is redrawn. The cursor
        // is restored on both the normal and the error path.
        if (up ? list_.MoveUp() : list_.MoveDown()) ShowPage();
    } catch (const DbError& e) {
        QGuiApplication::restoreOverrideCursor();
        showDbError(e.message());
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}

void frmSelect::cmdPrintClick() {
    if (md_ == SelectList::kModeSuppliers) return;
    // Hands the mode to the print link, which does nothing when no link is registered.
    if (const auto& link = WindowLinks::links().masterPrint) link(this, md_);
}

void frmSelect::cmdSrcRefClick() {
    const int pos = list_.selPos();
    // Needs a selection and is not used in supplier mode.
    if (pos < 0 || md_ == SelectList::kModeSuppliers) return;
    if (const auto& link = WindowLinks::links().srcRef)
        link(this, md_, list_.items()[pos].ID, list_.items()[pos].text);
}

void frmSelect::cmdShikyouClick() {
    // Without a host configured, the click does nothing. With one, the user must confirm the
    // connection first.
    if (gShikyouHost.isEmpty()) return;
    if (MsgBox::show(QStringLiteral("市況データベースに接続します"), QStringLiteral("接続確認"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, this) == QMessageBox::No)
        return;
    if (const auto& link = WindowLinks::links().marketPrices) link(this);
}
