/*
 * Builds the modal dish editor window and keeps its controls in step with one DishDoc, which holds
 * the data and does the checks, sums and saving. Each reaction writes into doc_ and then redraws.
 * syncTexts copies the typed box values into the document before a document command runs, and
 * showDish, showClasses and showPictures push document values back out. ShowList rebuilds the grid
 * and then the totals. The filling_ flag is set while the class combos are refilled, so their
 * activation handlers skip those changes. ext_ range-checks the text boxes and tracks their edits;
 * its flag is cleared after each load or save, and Modified combines it with the document's own
 * state.
 */
#include "masters/frmDishora.h"

#include "data/AdoptLines.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "masters/frmDishoraSub.h"
#include "masters/frmIllust.h"
#include "ui/common/Beep.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {

// Handed to the GuardedDialog base as this window's key.
const QString kPlaceKey = QStringLiteral("DISMASTER");
// Design size of the window, in the same units as every PxRect below; Px converts it to pixels.
constexpr int kDesignW = 15240, kDesignH = 9195;
// Grid column count; the widths, heads and aligns arrays in buildControls each hold this many
// entries, and SetGridRow writes cells 0 to kCols-1 of each row.
constexpr int kCols = 10;
// Kind numbers handed to basFile to choose which list fills each combo or drop.
constexpr int kKindMain = 3, kKindClass = 2, kKindSeason = 7, kKindCuisine = 8;

// Stores the label's slot in the "Index" property, so each Label1 entry carries its own position
// in the array.
QLabel* newLabel(QWidget* parent, int index, const QString& text, QRect r) {
    auto* l = NewCtl<QLabel>(parent, "Label1", r, text);
    l->setProperty("Index", index);
    return l;
}

// Input and save messages in this window go through an OK-only information box; only the
// non-refused failures in PrintDish use a Critical box instead.
void showError(QWidget* parent, const QString& title, const QString& text) {
    MsgBox::show(text, title, QMessageBox::Ok, QMessageBox::Information, parent);
}

} // namespace

// The order matters: controls exist before the document loads, and ext_ flags are cleared last, so
// the values just loaded do not count as user edits.
frmDishora::frmDishora(QWidget* parent) : GuardedDialog(kPlaceKey, parent) {
    basSub::SetupDialog(this, QStringLiteral("frmDishora"), QStringLiteral("献立"),
                        QSize(Px(kDesignW), Px(kDesignH)));
    buildControls();
    // Default texts page: runs frmDishoraSub modally on the document's texts, numbers and picture,
    // and reads them back only when the page reports a change.
    textsPage = [](QWidget* parent, const DishDoc& d) {
        frmDishoraSub page(parent);
        page.setMake(d.MakeText);
        page.setKumi(d.KumiText);
        page.setAdv(d.AdvText);
        page.setDeki(d.DekiText);
        page.setWpp(d.Wpp);
        page.setNp(d.Np);
        page.ClrModiFlag();
        page.setBMP(d.Picture);
        page.exec();
        TextsPageResult r;
        r.changed = page.ModiFlag();
        // When nothing changed, the value fields keep their defaults (empty strings, 0, a null
        // image), and TakeTexts receives changed = false with them.
        if (r.changed) {
            r.make = page.Make();
            r.kumi = page.Kumi();
            r.adv = page.Adv();
            r.deki = page.Deki();
            r.wpp = page.Wpp();
            r.np = page.Np();
            r.picture = page.BMP();
            r.pictureChanged = page.PictureModified();
        }
        return r;
    };

    // Load: classes, summary groups, season and cuisine, text wrappers, font,
    // placement, base values.
    doc_.FormLoad();
    // Season and cuisine drops are filled and then left with no selection; showDish selects the
    // document's values afterwards.
    filling_ = true;
    basFile::SetKindDrop(kKindSeason, xDrop1);
    basFile::SetKindDrop(kKindCuisine, xDrop2);
    xDrop1->ClearSelection();
    xDrop2->ClearSelection();
    filling_ = false;
    showClasses();
    // Each box is registered under a kind number; the numeric boxes also get a lower and upper
    // bound, e.g. 100000 typed in txtNo falls outside 0..99999.
    ext_ = std::make_unique<clsExtTexts>();
    ext_->Add(txtName, 0);
    ext_->Add(txtPname, 0);
    basSub::SetMaxLen(txtName, QStringLiteral("KMASTER"), QStringLiteral("NAME"));
    basSub::SetMaxLen(txtPname, QStringLiteral("KMASTER"), QStringLiteral("PNAME"));
    ext_->Add(txtShikomi, 1);
    ext_->Add(txtToujitsu, 1);
    ext_->Add(txtNo, 2, Money::fromInt(0), Money::fromInt(99999));
    ext_->Add(txtQnin, 2, Money::fromInt(1), Money::fromInt(DishDoc::kAdjPeopleMax));
    // The adjustment's weight and price: no negative amounts.
    ext_->Add(txtMW, 2, Money(), Money::fromInt(DishDoc::kAdjWeightMax));
    ext_->Add(txtMM, 2, Money(), Money::fromInt(DishDoc::kAdjPriceMax));
    basSub::SetFont(this);
    loadPlacement();
    // LEAD2 takes LEAD1's position after placement is loaded, so the two overlap; ShowList shows
    // only one of them, depending on doc_.Entry.
    LEAD2->move(LEAD1->pos());
    showDish();
    ShowList();
    // Cleared after showDish and ShowList have filled the boxes, so the filling does not count as
    // editing.
    ext_->ClrModiFlag();
    updateCommands();
}

frmDishora::~frmDishora() = default;

// Creates every control at its design rectangle and wires its signals; no document data is read
// here.
void frmDishora::buildControls() {
    Label1[7] = newLabel(this, 7, QStringLiteral("No."), PxRect(120, 240, 555, 255));
    txtNo = NewCtl<QLineEdit>(this, "txtNo", PxRect(720, 120, 1215, 375));
    txtNo->setAlignment(Qt::AlignCenter);
    Label1[0] = newLabel(this, 0, QStringLiteral("献立名"), PxRect(2940, 180, 1155, 255));
    txtName = NewCtl<QLineEdit>(this, "txtName", PxRect(4140, 120, 3855, 375));
    Label1[3] = newLabel(this, 3, QStringLiteral("印刷献立名"), PxRect(2940, 600, 1155, 255));
    txtPname = NewCtl<QLineEdit>(this, "txtPname", PxRect(4140, 540, 3855, 375));
    Label1[6] = newLabel(this, 6, QStringLiteral("大分類"), PxRect(8760, 180, 795, 255));
    combKind2 = NewCtl<QComboBox>(this, "combKind2", PxRect(9600, 150, 2655, 345));
    Label1[2] = newLabel(this, 2, QStringLiteral("分類"), PxRect(8760, 600, 795, 255));
    combKind = NewCtl<QComboBox>(this, "combKind", PxRect(9600, 570, 2655, 345));
    xDrop1 = NewCtl<xDrop>(this, "xDrop1", PxRect(12840, 120, 2295, 375));
    xDrop2 = NewCtl<xDrop>(this, "xDrop2", PxRect(12840, 600, 2295, 375));

    chkEntry = NewCtl<QCheckBox>(this, "chkEntry", PxRect(180, 660, 1575, 255), QStringLiteral("人数分表示"));
    // Only a starting state; showDish sets it from doc_.Entry.
    chkEntry->setChecked(true);
    txtEntryQT = NewCtl<QLineEdit>(this, "txtEntryQT", PxRect(1860, 660, 615, 330));
    // Hidden, yet ShowTotal still writes the head count N into it.
    txtEntryQT->hide();
    chkKosu = NewCtl<QCheckBox>(this, "chkKosu", PxRect(240, 1260, 2535, 225), QStringLiteral("個数指定"));
    chkWcont =
        NewCtl<QCheckBox>(this, "chkWcont", PxRect(240, 1560, 2535, 255), QStringLiteral("調味料を含む"));

    Label1[8] = newLabel(this, 8, QStringLiteral("重量合計"), PxRect(3000, 1080, 915, 255));
    txtSubW = NewCtl<QLineEdit>(this, "txtSubW", PxRect(3960, 1080, 1455, 330));
    Label1[9] = newLabel(this, 9, QStringLiteral("価格合計"), PxRect(5640, 1080, 915, 255));
    txtSubK = NewCtl<QLineEdit>(this, "txtSubK", PxRect(6600, 1080, 1455, 330));
    // The totals are display only; ShowTotal fills them from DishTotals.
    for (QLineEdit* t : {txtSubW, txtSubK}) {
        t->setReadOnly(true);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lblNbun = NewCtl<QLabel>(this, "lblNbun", PxRect(3120, 1500, 2295, 330));
    lblNtan = NewCtl<QLabel>(this, "lblNtan", PxRect(6000, 1500, 2055, 330));
    for (QLabel* l : {lblNbun, lblNtan}) {
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    VSFlexGrid1 = NewCtl<Grid>(this, "VSFlexGrid1", PxRect(240, 1920, 8595, 6495));
    // The grid keeps the smaller type of its design, so that its columns fit.
    QFont gf = VSFlexGrid1->font();
    gf.setPointSizeF(9);
    VSFlexGrid1->setFont(gf);
    VSFlexGrid1->setCols(kCols);
    VSFlexGrid1->setRows(1);
    VSFlexGrid1->setFixedRows(1);
    // Column 2 (廃棄率) gets a width of 0, so it takes no room, though SetGridRow still fills it.
    const int widths[kCols] = {1920, 900, 0, 690, 690, 825, 465, 585, 1395, 900};
    const char* heads[kCols] = {"材料名", "1人当分量", "廃棄率", "準備量", "増え後",
                                "単価",   "単位",      "価格",   "規格",   "メーカー"};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // General: names to the left, figures (単価) to the right.
    const Qt::Alignment general = Grid::kAlignGeneral;
    const Qt::Alignment aligns[kCols] = {general, right, general, right, right,
                                         general, right, left,    left,  left};
    // Row 0 is the fixed header: its cells are centred regardless of the column alignment used for
    // data rows.
    for (int c = 0; c < kCols; ++c) {
        VSFlexGrid1->setColWidthTwips(c, widths[c]);
        VSFlexGrid1->setTextMatrix(0, c, QString::fromUtf8(heads[c]));
        VSFlexGrid1->setColAlignment(c, aligns[c], 1);
        VSFlexGrid1->setCellAlignment(0, c, Qt::AlignCenter);
    }
    // Whole rows, several at once: コピー takes the selected rows.
    VSFlexGrid1->setRowSelection(true);
    VSFlexGrid1->setMouseTracking(true);
    VSFlexGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // Editing is cancelled in every column except 1, the quantity column; SetGridRow also marks
    // that cell editable on each data row.
    connect(VSFlexGrid1, &Grid::beforeEdit, this, [](int, int c, bool* cancel) {
        if (c != 1) *cancel = true;
    });
    connect(VSFlexGrid1, &Grid::validateEdit, this,
            [this](int r, int c, QString* t, bool* cancel) { onValidateEdit(r, c, t, cancel); });
    connect(VSFlexGrid1, &Grid::afterEdit, this, [this](int r, int c) { onAfterEdit(r, c); });
    connect(VSFlexGrid1, &Grid::mouseMoveCell, this, [this](int r, int c) { onMouseMoveCell(r, c); });

    // 分量調整 group: head count, target weight and target price, each target with its own 実行 button.
    frame = NewCtl<QGroupBox>(this, "frame", PxRect(9000, 1920, 1455, 2775), QStringLiteral("分量調整"));
    Label1[12] = newLabel(frame, 12, QStringLiteral("人数"), PxRect(120, 300, 1215, 255));
    txtQnin = NewCtl<QLineEdit>(frame, "txtQnin", PxRect(120, 540, 1215, 330));
    txtQnin->setAlignment(Qt::AlignCenter);
    Label1[10] = newLabel(frame, 10, QStringLiteral("重量"), PxRect(120, 960, 1215, 255));
    txtMW = NewCtl<QLineEdit>(frame, "txtMW", PxRect(120, 1200, 735, 330));
    cmdAdjW = NewButton(frame, "cmdAdjW", QStringLiteral("実行"), PxRect(900, 1200, 435, 330));
    Label1[11] = newLabel(frame, 11, QStringLiteral("価格"), PxRect(120, 1680, 1215, 255));
    txtMM = NewCtl<QLineEdit>(frame, "txtMM", PxRect(120, 1920, 735, 330));
    cmdAdjK = NewButton(frame, "cmdAdjK", QStringLiteral("実行"), PxRect(900, 1920, 435, 330));
    for (QLineEdit* t : {txtMW, txtMM}) {
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The grid's smaller type, so that five figures keep the box's margin.
        QFont f = t->font();
        f.setPointSizeF(9);
        t->setFont(f);
    }

    // The three holders share one rectangle and showPictures gives them the same image; LEAD3
    // stays hidden. LEAD1 zooms on double-click, LEAD2 and LEAD3 on a single click.
    LEAD1 = NewCtl<PictureHolder>(this, "LEAD1", PxRect(10560, 1080, 4575, 3615));
    LEAD2 = NewCtl<PictureHolder>(this, "LEAD2", PxRect(10560, 1080, 4575, 3615));
    LEAD3 = NewCtl<PictureHolder>(this, "LEAD3", PxRect(10560, 1080, 4575, 3615));
    LEAD3->hide();
    // The illustration tool's only way in.
    cmdImg = NewButton(this, "cmdImg", QStringLiteral("イラスト編集"), PxRect(10560, 4800, 1575, 375));
    cmdPic = NewButton(this, "cmdPic", QStringLiteral("写真取込"), PxRect(12360, 4800, 1335, 375));
    cmdPicDel = NewButton(this, "cmdPicDel", QStringLiteral("写真消去"), PxRect(13800, 4800, 1335, 375));

    Label1[4] = newLabel(this, 4, QStringLiteral("仕込み"), PxRect(9120, 4920, 1215, 255));
    txtShikomi = NewCtl<QPlainTextEdit>(this, "txtShikomi", PxRect(9120, 5280, 6015, 1215));
    Label1[5] = newLabel(this, 5, QStringLiteral("当日調理"), PxRect(9120, 6720, 1215, 255));
    txtToujitsu = NewCtl<QPlainTextEdit>(this, "txtToujitsu", PxRect(9120, 7080, 6015, 1335));

    cmdAdd = NewButton(this, "cmdAdd", QStringLiteral("材料追加"), PxRect(120, 8640, 1215, 375));
    cmdDel = NewButton(this, "cmdDel", QStringLiteral("材料削除"), PxRect(1440, 8640, 1215, 375));
    Label1[1] = newLabel(this, 1, QStringLiteral("順序"), PxRect(3000, 8700, 495, 255));
    cmdUp = NewButton(this, "cmdUp", QStringLiteral("↑"), PxRect(3480, 8640, 375, 375));
    cmdDown = NewButton(this, "cmdDown", QStringLiteral("↓"), PxRect(3960, 8640, 375, 375));
    cmdCopy = NewButton(this, "cmdCopy", QStringLiteral("コピー"), PxRect(4680, 8640, 975, 375));
    cmdPaste = NewButton(this, "cmdPaste", QStringLiteral("貼付"), PxRect(5760, 8640, 975, 375));
    cmdOpt = NewButton(this, "cmdOpt", QStringLiteral("作り方等"), PxRect(7200, 8640, 1215, 375));
    cmdPrint = NewButton(this, "cmdPrint", QStringLiteral("印刷"), PxRect(8520, 8640, 1215, 375));
    cmdReg = NewButton(this, "cmdReg", QStringLiteral("採用"), PxRect(9960, 8640, 1215, 375));
    // 採用 and 上書登録 start disabled; SetMode enables them by mode.
    cmdReg->setEnabled(false);
    cmdAddNew = NewButton(this, "cmdAddNew", QStringLiteral("新規登録"), PxRect(11280, 8640, 1215, 375));
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("上書登録"), PxRect(12600, 8640, 1335, 375));
    cmdOk->setEnabled(false);
    cmdClose = NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(14040, 8640, 1095, 375));

    // Reactions.
    connect(combKind2, &QComboBox::activated, this, [this](int) {
        if (filling_) return;
        doc_.ChooseMainClass(basSub::GetComboData(combKind2));
        showClasses();
    });
    connect(combKind, &QComboBox::activated, this, [this](int) {
        // Choosing a class marks the dish modified.
        if (filling_) return;
        doc_.Bunrui = basSub::GetComboData(combKind);
        doc_.DataModi = true;
    });
    // The season and cuisine drops read the data of the activated index and mark the dish
    // modified.
    connect(xDrop1, &QComboBox::activated, this, [this](int i) {
        doc_.Season = xDrop1->ItemData(i);
        doc_.DataModi = true;
    });
    connect(xDrop2, &QComboBox::activated, this, [this](int i) {
        doc_.Cuis = xDrop2->ItemData(i);
        doc_.DataModi = true;
    });
    // 人数分表示 changes only how the list is shown, so the dish is not marked modified; ShowList swaps
    // the picture holders and redraws the rows.
    connect(chkEntry, &QCheckBox::clicked, this, [this](bool on) {
        doc_.Entry = on;
        ShowList();
    });
    // Including seasonings changes the sums, so the totals are redrawn and the dish is marked
    // modified.
    connect(chkWcont, &QCheckBox::clicked, this, [this](bool on) {
        doc_.Wcont = on;
        doc_.DataModi = true;
        ShowTotal();
    });
    connect(chkKosu, &QCheckBox::clicked, this, [this](bool on) { doc_.Kosu = on; });
    // See eventFilter: double quotes are refused in the name, and leaving it may fill the print
    // name.
    txtName->installEventFilter(this);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddZai(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DelZai(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { CopyLines(); });
    connect(cmdPaste, &QPushButton::clicked, this, [this] { PasteLines(); });
    connect(cmdAdjW, &QPushButton::clicked, this, [this] { AdjustWeight(); });
    connect(cmdAdjK, &QPushButton::clicked, this, [this] { AdjustPrice(); });
    connect(cmdPic, &QPushButton::clicked, this, [this] { PicImport(); });
    connect(cmdPicDel, &QPushButton::clicked, this, [this] { PicClear(); });
    connect(cmdOpt, &QPushButton::clicked, this, [this] { Dmake(); });
    connect(cmdImg, &QPushButton::clicked, this, [this] { EditIllust(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintDish(); });
    connect(cmdReg, &QPushButton::clicked, this, [this] { Adopt(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { RegisterDish(false); });
    connect(cmdAddNew, &QPushButton::clicked, this, [this] { RegisterDish(true); });
    // 閉じる keeps nothing, so a number it leaves behind is not checked.
    Etext::SetCausesValidation(cmdClose, false);
    connect(cmdClose, &QPushButton::clicked, this, [this] { Close(); });
    connect(LEAD1, &PictureHolder::doubleClicked, this,
            [this] { zoom(LEAD1, QStringLiteral("盛付イメージ")); });
    connect(LEAD2, &PictureHolder::clicked, this, [this] { zoom(LEAD2, QStringLiteral("献立イメージ")); });
    connect(LEAD3, &PictureHolder::clicked, this, [this] { zoom(LEAD3, QString()); });
}

// Buttons whose window comes from a link stay disabled while it is unset.
void frmDishora::updateCommands() {
    // 材料追加 needs the select window link, since AddZai opens that window.
    cmdAdd->setEnabled(static_cast<bool>(WindowLinks::links().select));
    cmdOpt->setEnabled(static_cast<bool>(textsPage));
    const auto& l = WindowLinks::links();
    // Mode 2 prints through recipeDishCard and other modes through dishCard; SetMode calls this
    // again so a mode change re-evaluates it.
    cmdPrint->setEnabled(doc_.EditMode == 2 ? static_cast<bool>(l.recipeDishCard)
                                            : static_cast<bool>(l.dishCard));
    // Enabled while the shared clipboard gZaiClip holds lines; CopyLines also enables it right
    // after a successful copy.
    cmdPaste->setEnabled(!gZaiClip.empty());
}

bool frmDishora::Modified() const {
    // The document decides whether a discard question is needed, given whether any registered box
    // was edited; isModified passes this result to GuardedDialog.
    return doc_.NeedsDiscardQuestion(ext_->ModiFlag());
}

// ---------------------------------------------------------------- openers' members

void frmDishora::setCurCode(int id) {
    // Typed values go into doc_ before the new dish is loaded; afterwards the boxes are redrawn
    // and ext_ cleared, so the fresh values count as unmodified.
    syncTexts();
    doc_.SetCurCode(id);
    showDish();
    ShowList();
    ext_->ClrModiFlag();
}

// Mode 0 allows overwrite and new registration but not adoption, mode 1 allows all three, and mode
// 2 only adoption. Any other md still reaches the document but leaves the buttons unchanged.
void frmDishora::SetMode(int md, float vv) {
    doc_.SetMode(md, vv);
    switch (md) {
    case 0:
        cmdReg->setEnabled(false);
        cmdOk->setEnabled(true);
        cmdAddNew->setEnabled(true);
        break;
    case 1:
        cmdReg->setEnabled(true);
        cmdOk->setEnabled(true);
        cmdAddNew->setEnabled(true);
        break;
    case 2:
        cmdReg->setEnabled(true);
        cmdOk->setEnabled(false);
        cmdAddNew->setEnabled(false);
        break;
    default:
        break;
    }
    // The card of a recipe's dish is another window.
    updateCommands();
    // The totals are recomputed for the new mode and value.
    ShowTotal();
}

void frmDishora::setBunrui2(int id) {
    // The class is set from outside, so the combos are redrawn and the flags cleared, and this
    // counts as loaded rather than edited.
    doc_.SetBunrui2(id);
    showClasses();
    ext_->ClrModiFlag();
}

void frmDishora::setBunrui(int id) {
    doc_.SetBunrui(id);
    showClasses();
    ext_->ClrModiFlag();
}

// Texts are synced and SubModi reset before the page runs; TakeTexts then receives every returned
// value together with the changed flag, and the holders are redrawn only on a change.
void frmDishora::Dmake() {
    if (!textsPage) return;
    syncTexts();
    doc_.SubModi = false;
    const TextsPageResult r = textsPage(this, doc_);
    doc_.TakeTexts(r.changed, r.make, r.kumi, r.adv, r.deki, r.wpp, r.np, r.picture, r.pictureChanged);
    if (r.changed) showPictures();
}

void frmDishora::setAWmode(int md) {
    // setChecked does not emit clicked, so the checkbox handlers do not run here; the totals are
    // redrawn only when the mode actually flipped Wcont.
    const bool was = doc_.Wcont;
    doc_.SetAWmode(md);
    chkWcont->setChecked(doc_.Wcont);
    chkKosu->setChecked(doc_.Kosu);
    if (was != doc_.Wcont) ShowTotal();
}

void frmDishora::UpdateListData() {
    // The list data set from outside is applied, redrawn, and counts as unmodified.
    doc_.UpdateListData();
    ShowList();
    ext_->ClrModiFlag();
}

void frmDishora::setShikomi(const QString& s) {
    // Both the document and the box are set, so a later syncTexts keeps this text.
    doc_.Shikomi = s;
    txtShikomi->setPlainText(s);
}

void frmDishora::setToujitsu(const QString& s) {
    doc_.Toujitsu = s;
    txtToujitsu->setPlainText(s);
}

QString frmDishora::Shikomi() const {
    const QString s = txtShikomi->toPlainText();
    // Text equal to the master's text comes back empty: only text that differs from MstShikomi is
    // returned, e.g. an untouched box gives "".
    return s == doc_.MstShikomi ? QString() : s;
}

QString frmDishora::Toujitsu() const {
    const QString s = txtToujitsu->toPlainText();
    // Same rule as Shikomi, compared against MstToujitsu.
    return s == doc_.MstToujitsu ? QString() : s;
}

// ---------------------------------------------------------------- state in and out

// The document's values into the controls (after a load).
void frmDishora::showDish() {
    txtName->setText(doc_.Name);
    txtPname->setText(doc_.PName);
    txtNo->setText(doc_.NoText);
    txtQnin->setText(doc_.QninText);
    txtMW->setText(doc_.MWText);
    txtMM->setText(doc_.MMText);
    txtShikomi->setPlainText(doc_.Shikomi);
    txtToujitsu->setPlainText(doc_.Toujitsu);
    // setChecked emits no clicked, so restoring the checkboxes does not mark the dish modified.
    chkWcont->setChecked(doc_.Wcont);
    chkKosu->setChecked(doc_.Kosu);
    chkEntry->setChecked(doc_.Entry);
    // filling_ guards the drops while they are set to the document's season and cuisine.
    filling_ = true;
    basSub::SetListByData(xDrop1, doc_.Season);
    basSub::SetListByData(xDrop2, doc_.Cuis);
    filling_ = false;
    showClasses();
    showPictures();
}

void frmDishora::showClasses() {
    filling_ = true;
    // The main class combo is refilled and set to Bunrui2; the class combo is filled only for a
    // nonzero Bunrui2, e.g. Bunrui2 = 0 leaves it empty.
    basFile::SetKindCombo(kKindMain, combKind2);
    basSub::SetComboByData(combKind2, doc_.Bunrui2);
    combKind->clear();
    if (doc_.Bunrui2 != 0) basFile::SetSubKindCombo(kKindClass, combKind, doc_.Bunrui2);
    basSub::SetComboByData(combKind, doc_.Bunrui);
    // A Bunrui of 0 shows no selection, rather than whatever item SetComboByData left selected.
    if (doc_.Bunrui == 0) combKind->setCurrentIndex(-1);
    filling_ = false;
}

// The dish has one picture: every holder shows it.
void frmDishora::showPictures() {
    for (PictureHolder* h : {LEAD1, LEAD2, LEAD3})
        h->setImage(doc_.Picture);
}

// What the user typed, into the document.
void frmDishora::syncTexts() {
    // Only the typed boxes are copied here; the combos, drops and checkboxes already write doc_ in
    // their handlers.
    doc_.Name = txtName->text();
    doc_.PName = txtPname->text();
    doc_.NoText = txtNo->text();
    doc_.QninText = txtQnin->text();
    doc_.MWText = txtMW->text();
    doc_.MMText = txtMM->text();
    doc_.Shikomi = txtShikomi->toPlainText();
    doc_.Toujitsu = txtToujitsu->toPlainText();
}

// ---------------------------------------------------------------- grid

void frmDishora::ShowList() {
    // UpdateN runs first, so that DispCount, the quantity header and every row reflect the current
    // head count.
    doc_.UpdateN();
    const int n = doc_.DispCount();
    VSFlexGrid1->setTextMatrix(0, 1, doc_.QtyHeader());
    LEAD1->setVisible(!doc_.Entry);
    LEAD2->setVisible(doc_.Entry);
    // Redraw is suspended while the rows are rebuilt; the row count is lines plus the one header
    // row.
    VSFlexGrid1->setRedraw(false);
    VSFlexGrid1->setRows(doc_.GetListCount() + 1);
    for (int i = 0; i < doc_.GetListCount(); ++i)
        SetGridRow(i, n);
    VSFlexGrid1->setRedraw(true);
    // The cached tooltip cell is reset, so the next hover sets the tooltip from the new contents.
    tipRow_ = tipCol_ = -1;
    ShowTotal();
}

void frmDishora::SetGridRow(int i, int n) {
    // Grid row i+1 shows document line i, because row 0 is the header; the row colour applies only
    // to columns 0 to 5.
    const DishRowTexts t = doc_.RowTexts(i, n);
    const int r = i + 1;
    for (int c = 0; c < kCols; ++c) {
        VSFlexGrid1->setTextMatrix(r, c, t.cells[c]);
        if (c <= 5) VSFlexGrid1->setCellForeColor(r, c, t.color);
    }
    VSFlexGrid1->setCellEditable(r, 1, true);
}

void frmDishora::ShowTotal() {
    // The document computes the sums as display strings; the window only places them.
    const DishTotals t = doc_.ShowTotal();
    txtSubW->setText(t.SubW);
    txtSubK->setText(t.SubK);
    lblNbun->setText(t.Nbun);
    lblNtan->setText(t.Ntan);
    txtEntryQT->setText(QString::number(t.N));
}

void frmDishora::onValidateEdit(int r, int c, QString* t, bool* cancel) {
    // Grid row r is line r-1. A refused entry may come without a message; either way the cancel
    // keeps the cell's old text.
    if (c != 1) return;
    const DishCellEdit e = doc_.SetQtyText(r - 1, *t);
    if (!e.accepted) {
        if (!e.Message.isEmpty()) showError(this, QStringLiteral("エラー"), e.Message);
        *cancel = true;
        return;
    }
    *t = e.EditorText;
    // This row is first redrawn for the count as it stood, with its quantity cell set to the
    // accepted editor text.
    const int before = doc_.DispCount();
    SetGridRow(r - 1, before);
    VSFlexGrid1->setTextMatrix(r, 1, e.EditorText);
    ShowTotal();
    // The entry changed the batch head count: every row, this one too, is
    // shown for the new count, so that confirming a cell as shown keeps its
    // amount.
    const int n = doc_.DispCount();
    if (n != before) {
        for (int i = 0; i < doc_.GetListCount(); ++i)
            SetGridRow(i, n);
        *t = VSFlexGrid1->TextMatrix(r, 1);
    }
}

void frmDishora::onAfterEdit(int r, int c) {
    // After a confirmed edit the cursor moves down one row in the same column, except on the last
    // row; e.g. with Rows() = 5, r = 3 moves to 4 and r = 4 stays.
    if (r <= VSFlexGrid1->Rows() - 2) VSFlexGrid1->setRowCol(r + 1, c);
}

void frmDishora::onMouseMoveCell(int r, int c) {
    // The header row and positions off the grid set no tooltip; a repeat of the same cell is
    // skipped, so the tooltip changes only when the cell does.
    if (r < 1 || c < 0 || r >= VSFlexGrid1->Rows() || c >= VSFlexGrid1->Cols()) return;
    if (r == tipRow_ && c == tipCol_) return;
    tipRow_ = r;
    tipCol_ = c;
    VSFlexGrid1->setToolTipText(VSFlexGrid1->TextMatrix(r, c));
}

// ---------------------------------------------------------------- line commands

void frmDishora::AddZai() {
    const auto& link = WindowLinks::links().select;
    if (!link) return;
    // The selection window is made once and set to mode 0; each pass reopens it, and a SelID of -1
    // ends the loop.
    std::unique_ptr<WindowLinks::SelectWindow> s = link();
    s->SetMode(0, 0);
    // The list shows again after each choice, the new line already listed.
    for (;;) {
        s->exec();
        const int id = s->SelID();
        if (id == -1) break;
        doc_.AddZai(id);
        ShowList();
    }
}

void frmDishora::DelZai() {
    // The current grid row gives the line; row 0 or no row deletes nothing, and the list is
    // redrawn only when DelLine succeeds.
    const int r = VSFlexGrid1->Row();
    if (r < 1) return;
    if (doc_.DelLine(r - 1)) ShowList();
}

void frmDishora::MoveUp() {
    const int r = VSFlexGrid1->Row();
    if (doc_.SwapLine(r - 2)) {
        ShowList();
        VSFlexGrid1->setRowCol(r - 1, std::max(0, VSFlexGrid1->Col()));
    }
}

void frmDishora::MoveDown() {
    const int r = VSFlexGrid1->Row();
    if (r < 1) return;
    // Grid row r is line r-1, swapped with the line below it; the cursor then follows it to row
    // r+1.
    if (doc_.SwapLine(r - 1)) {
        ShowList();
        VSFlexGrid1->setRowCol(r + 1, std::max(0, VSFlexGrid1->Col()));
    }
}

void frmDishora::CopyLines() {
    std::vector<int> lines;
    // Selected grid rows become line indices, in order; if the document refuses the copy, it beeps
    // and the paste button is left as it was.
    for (int r : VSFlexGrid1->selectedRowsInOrder())
        lines.push_back(r - 1);
    if (!doc_.Copy(lines)) {
        Beep::beep();
        return;
    }
    cmdPaste->setEnabled(true);
}

void frmDishora::PasteLines() {
    doc_.Paste();
    ShowList();
}

// 分量調整 reads 人数 and its target through the boxes' checks: a refused
// number is said once and scales nothing.
void frmDishora::AdjustWeight() {
    // Only the head count and the target box involved are checked; syncTexts then lets the
    // document read their typed values, and a message from it leaves the list unchanged.
    if (!ext_->Accepted({txtQnin, txtMW})) return;
    syncTexts();
    const QString msg = doc_.AdjustWeight();
    if (!msg.isEmpty()) {
        showError(this, QStringLiteral("エラー"), msg);
        return;
    }
    ShowList();
}

void frmDishora::AdjustPrice() {
    // Same path as AdjustWeight, with the price target box.
    if (!ext_->Accepted({txtQnin, txtMM})) return;
    syncTexts();
    const QString msg = doc_.AdjustPrice();
    if (!msg.isEmpty()) {
        showError(this, QStringLiteral("エラー"), msg);
        return;
    }
    ShowList();
}

// ---------------------------------------------------------------- pictures

void frmDishora::PicImport() {
    // The import goes into the holder now visible, as chosen by Entry; the result then goes to the
    // document and to every holder.
    PictureHolder* target = doc_.Entry ? LEAD2 : LEAD1;
    // The holder keeps its picture unless a file really loaded.
    if (target->importPicture(this) == PictureHolder::Import::Loaded) {
        doc_.SetPicture(target->image());
        showPictures();
    }
}

void frmDishora::PicClear() {
    doc_.ClearPicture();
    showPictures();
}

void frmDishora::EditIllust() {
    frmIllust tool(this);
    // The tool works on its own holder; its picture is taken only when the tool's Tag reads as a
    // nonzero number.
    tool.LEAD1->setImage(doc_.Picture);
    tool.exec();
    if (basSub::Val(tool.Tag) != 0) {
        const QImage img = tool.LEAD1->image();
        // Only a picture that really changed makes the dish modified.
        if (img != doc_.Picture) {
            doc_.SetPicture(img);
            showPictures();
        }
    }
    // The tool's holder is emptied before the tool goes out of scope.
    tool.LEAD1->clear();
}

void frmDishora::zoom(PictureHolder* h, const QString& title) {
    const auto& link = WindowLinks::links().picZoom;
    // Does nothing while the picZoom link is unset.
    if (link) link(this, h->image(), title);
}

// ---------------------------------------------------------------- printing

void frmDishora::PrintDish() {
    const auto& l = WindowLinks::links();
    const bool recipeCard = doc_.EditMode == 2;
    // Returns silently when the card link for the mode is unset; updateCommands keeps the button
    // disabled in that case.
    if (recipeCard ? !l.recipeDishCard : !l.dishCard) return;
    // The card's dish is saved from the boxes: a number a box refuses is
    // shown as such and kept in its box, never saved by its leading digits.
    if (!ext_->CheckAll()) return;
    syncTexts();
    // The hourglass while the dish is written and removed, whatever ends it.
    struct Hourglass {
        // end() restores the cursor at most once, so the calls from the preview callback, after
        // the call and from the destructor never restore it twice.
        bool on = true;
        Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Hourglass() { end(); }
        void end() {
            if (on) QApplication::restoreOverrideCursor();
            on = false;
        }
    } wait;
    DishResult r;
    try {
        // The document receives the box edit flag and calls back with the dish id and the printed
        // values once it has the card's data.
        r = doc_.PrintCard(ext_->ModiFlag(), [&](int id, const DishPrintValues& v) {
            // The preview is worked in: no hourglass over it.
            wait.end();
            if (recipeCard)
                l.recipeDishCard(this, id, v.nin, v.ppn, v.nn, doc_.PrnStr, doc_.ShokuCnt, doc_.KRV3,
                                 doc_.Kosu);
            else
                l.dishCard(this, id, v.nin, v.ppn, v.nn, doc_.PrnStr);
        });
    } catch (const DbError& e) {
        // A database error becomes a DbFailed result, so it is reported below like any other
        // failure.
        r.status = DishResult::DbFailed;
        r.Title = QStringLiteral("エラー");
        r.Message = e.message();
    }
    wait.end();
    // The modified state now lives in DataModi alone.
    ext_->ClrModiFlag();
    // A refusal is shown as information; any other result that is not ok is shown as critical.
    if (r.status == DishResult::Refused)
        showError(this, r.Title, r.Message);
    else if (!r.ok())
        MsgBox::show(r.Message, r.Title, QMessageBox::Ok, QMessageBox::Critical, this);
}

// ---------------------------------------------------------------- closing

void frmDishora::Adopt() {
    // The window closes as saved only when the document accepts the adoption.
    syncTexts();
    if (doc_.Adopt()) acceptSaved();
}

void frmDishora::RegisterDish(bool asNew) {
    if (!ext_->CheckAll()) return;
    syncTexts();
    // CheckInput gets 1 for new registration and 0 for overwrite; its message uses the document's
    // input-error title.
    const QString err = doc_.CheckInput(asNew ? 1 : 0);
    if (!err.isEmpty()) {
        showError(this, DishDoc::InputErrorTitle(), err);
        return;
    }
    // The document asks its questions through this callback, which answers true for Yes; 0 stops,
    // and 2 is passed on as true to Register's second argument.
    const int r = doc_.CheckHonbu([this](const QString& q) {
        return MsgBox::show(q, QStringLiteral("登録確認"), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Question, this) == QMessageBox::Yes;
    });
    if (r == 0) return;
    const DishResult res = doc_.Register(asNew, r == 2);
    if (res.status == DishResult::Refused || res.status == DishResult::DbFailed) {
        // Nothing was written: the window stays open with the dish as typed.
        showError(this, res.Title, res.Message);
        return;
    }
    // A picture failure is reported, but the dish itself was saved, so the window still closes.
    if (res.status == DishResult::PictureFailed) showError(this, res.Title, res.Message);
    ext_->ClrModiFlag();
    // The number box shows doc_.NoText as Register left it before the window is accepted.
    txtNo->setText(doc_.NoText);
    acceptSaved();
}

void frmDishora::Close() {
    // Goes through the base class's cancel path, which can ask the discard question using
    // Modified.
    onCancel();
}

void frmDishora::discarded() {
    // Called by the base class when the edits are discarded; the document closes without saving.
    doc_.CloseNoSave();
}

bool frmDishora::eventFilter(QObject* o, QEvent* e) {
    if (o == txtName) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // A typed double quote is refused with a beep; returning true keeps it out of the box.
            if (k->text() == QStringLiteral("\"")) {
                Beep::beep();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving the name with an empty print name copies the name into it, e.g. typing X and
            // tabbing away fills the print name with X.
            if (txtPname->text().isEmpty()) txtPname->setText(txtName->text());
        }
    }
    return QDialog::eventFilter(o, e);
}
