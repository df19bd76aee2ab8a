/*
 * Main recipe window. It holds a recipe document, doc_, with the header values and the ingredient
 * lines, and mirrors it into header boxes and three grids: the ingredient grid VSFlexGrid1, the
 * cost table VSFlexGrid2 and the nutrition strip VSFGEiyou. User input flows into doc_: grid edits
 * go through the validateEdit handlers to doc_'s Set*Text calls, and header boxes go through
 * clsEtext wrappers and syncTexts. After each change the window redraws from doc_ through
 * ShowList, ShowGrp, ShowGenka and ShowEiyou. The display type picks one of four column layouts,
 * and col_ maps each column role to its column, so every cell writer and edit check goes through
 * col_. Other windows are reached only through WindowLinks links.
 */
#include "recipe/frmMain.h"

#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "calc/GrpSum.h"
#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/AdoptLines.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/SijouName.h"
#include "data/SummaryGroups.h"
#include "recipe/EditKikaku.h"
#include "recipe/frmKMemo.h"
#include "ui/common/Beep.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/CostGrid.h"
#include "ui/common/DesktopOpen.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {

const QString kPlaceKey = QStringLiteral("MAIN");
// Window design size in twips; Px converts it, and resizeEvent takes the size reached after
// building as its base.
constexpr int kDesignW = 15240, kDesignH = 10695;
// Lowest height of the ingredient grid, in twips: both the window's minimum height and resizeEvent
// keep the grid at least this tall.
constexpr int kMinGridTwips = 1000;
constexpr int kMarkColor = 0xFFC0C0;       // light blue behind a line whose grade is edited
constexpr int kFixedOrderColor = 0x0000BF; // RGB(191, 0, 0)
// Passed to SetKindCombo to fill the recipe kind combo.
constexpr int kRecipeKinds = 5;            // code table RKIND

// One heading for each of the 17 columns of the nutrition strip; index i matches the totals entry
// t[i] that ShowEiyou writes under it.
const QStringList kEiyouHeads = {
    QStringLiteral("カロリー"),   QStringLiteral("蛋白質"),     QStringLiteral("脂質"),
    QStringLiteral("炭水化物"),   QStringLiteral("ナトリウム"), QStringLiteral("カリウム"),
    QStringLiteral("カルシウム"), QStringLiteral("リン"),       QStringLiteral("鉄"),
    QStringLiteral("V.A"),        QStringLiteral("V.D"),        QStringLiteral("V.B1"),
    QStringLiteral("V.B2"),       QStringLiteral("V.C"),        QStringLiteral("コレステロール"),
    QStringLiteral("食物繊維"),   QStringLiteral("食塩")};

// Alignment codes of the grid design.
Qt::Alignment align(int code) {
    // Codes not listed here fall back to left aligned and vertically centred, the same as code 1.
    switch (code) {
    case 0:
        return Qt::AlignLeft | Qt::AlignTop;
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 4:
        return Qt::AlignCenter;
    case 5:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 9:
        return Grid::kAlignGeneral; // texts left, numbers right
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void setPointSize(QWidget* w, qreal pt) {
    QFont f = w->font();
    f.setPointSizeF(pt);
    w->setFont(f);
}

// Stores the label's place in the Label1 or lblEsubGuid group as its Index property.
QLabel* newLabel(QWidget* parent, const char* name, int index, const QString& text, QRect r) {
    auto* l = NewCtl<QLabel>(parent, name, r, text);
    l->setProperty("Index", index);
    return l;
}

// Amount as a whole number with no decimals, rounded by toIntHalfEven.
QString wholeText(Money m) {
    return QString::number(m.toIntHalfEven());
}

} // namespace

// ---------------------------------------------------------------- window

frmMain::frmMain(QWidget* parent) : GuardedDialog(kPlaceKey, parent) {
    // Title, minimise, maximise and close buttons; the window is resizable, though resizeEvent
    // puts back its width.
    basSub::SetupWindow(this, QStringLiteral("frmMain"), QStringLiteral("レシピ作成"),
                        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(Px(kDesignW), Px(kDesignH));
    // The icon strip has to exist before buildControls, which gives it to picIcon as a pixmap.
    strip_ = IconStrip();
    buildControls();

    // Load: display type 0, the text wrappers, summary groups, kinds, cost
    // table, strip font, market name, screen font and placement.
    doc_.DispType = 0;
    // Needs DispType set first, and fills col_, which every later writer of the grid reads.
    SetGridLayout();
    ext_ = std::make_unique<clsExtTexts>();
    // Servings counts (RECIPE.QT, QT2): a count beyond the box's range is
    // refused rather than read as 0.
    const Money qtMax = Money::fromInt(RecipeDoc::kServingsMax);
    // The count wrappers are kept as qtText_ and qt2Text_, so that typedCount and the validators
    // can ask whether the box's text is acceptable.
    qtText_ = ext_->Add(txtQT, 2, Money(), qtMax);
    qt2Text_ = ext_->Add(txtQT2, 2, Money(), qtMax);
    ext_->Add(txtName, 0);
    basSub::SetMaxLen(txtName, QStringLiteral("RECIPE"), QStringLiteral("NAME"));
    // The wrapper takes Enter (no default button), so the box never finishes
    // its editing on it: Enter runs what leaving the box runs.
    connect(qtText_, &clsEtext::Entered, this, [this] { qtValidate(); });
    connect(qt2Text_, &clsEtext::Entered, this, [this] { qt2Validate(); });
    basFile::LoadSyuBun();
    // Sizes recorded once the controls are built; resizeEvent gives every later change in height
    // to the grid and moves Frame1 by the same amount.
    baseWidth_ = width();
    baseHeight_ = height();
    baseFrameTop_ = Frame1->y();
    baseGridHeight_ = VSFlexGrid1->height();
    // Example: with a base height of 700 px and a grid of 345 px, the window cannot shrink below
    // 355 px plus Px(1000).
    setMinimumHeight(baseHeight_ - baseGridHeight_ + Px(kMinGridTwips));
    // filling_ makes onKindActivated ignore the combo while code fills it.
    filling_ = true;
    basFile::SetKindCombo(kRecipeKinds, comboRecipe);
    if (comboRecipe->count() > 0) comboRecipe->setCurrentIndex(0);
    filling_ = false;
    // The kind is read back from the combo, so doc_ takes whatever entry the combo ended up on.
    doc_.Kind = basSub::GetComboData(comboRecipe);
    // After InitGenkaGrid builds the cost table, the following loop sets every row taller than 40
    // twips to 225 and leaves the thinner rows as they are.
    basFile::InitGenkaGrid(*VSFlexGrid2);
    // Rows of the grids' small type, so that the whole cost table shows.
    for (int r = 0; r < VSFlexGrid2->Rows(); ++r)
        if (VSFlexGrid2->rowHeightTwips(r) > 40) VSFlexGrid2->setRowHeightTwips(r, 225);
    // SijouName becomes part of the market column heading in the 発注表 layout.
    SijouName = basFile::GetSijouName(13300);
    basSub::SetFont(this);
    // The value row of the nutrition strip, all 17 cells, takes this family and keeps the strip's
    // point size.
    QFont mono = VSFGEiyou->font();
    mono.setFamily(QStringLiteral("ＭＳ ゴシック"));
    for (int c = 0; c < 17; ++c)
        VSFGEiyou->setCellFont(1, c, mono);
    const QSize scr = basSub::ScreenSize();
    // Only at exactly 1024×768 is the window put at the origin and maximised; any other screen
    // size restores the saved placement.
    if (scr == QSize(1024, 768)) {
        move(0, 0);
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        loadPlacement();
    }
    // First display: date header, header boxes, then the grid (which also draws the weight, cost
    // table and nutrition), then the button states.
    ShowHeader();
    showControls();
    ShowList();
    updateCommands();
}

frmMain::~frmMain() {
    // The focus leaves a count box while the window goes: its handlers must
    // not run on a half-destroyed window.
    for (QLineEdit* t : {txtQT, txtQT2})
        disconnect(t, nullptr, this, nullptr);
}

void frmMain::buildControls() {
    // The text is a placeholder, replaced by ShowHeader during construction.
    lblDate = NewCtl<QLabel>(this, "lblDate", PxRect(120, 120, 1815, 330), QStringLiteral("2001/04/16"));
    lblDate->setFrameShape(QFrame::Box);
    lblDate->setAlignment(Qt::AlignCenter);
    Label1[0] = newLabel(this, "Label1", 0, QStringLiteral("レシピ種別"), PxRect(60, 600, 1500, 255));
    comboRecipe = NewCtl<QComboBox>(this, "comboRecipe", PxRect(120, 840, 3255, 345));
    Label1[2] = newLabel(this, "Label1", 2, QStringLiteral("レシピ名"), PxRect(60, 1440, 1500, 255));
    txtName = NewCtl<QLineEdit>(this, "txtName", PxRect(120, 1680, 3135, 330));
    cmdMemo = NewButton(this, "cmdMemo", QStringLiteral("Memo"), PxRect(2340, 1320, 915, 315));

    lblEiyouSub = NewCtl<QLabel>(this, "lblEiyouSub", PxRect(120, 2280, 3375, 495));
    lblEsubGuid[0] =
        newLabel(this, "lblEsubGuid", 0, QStringLiteral("カロリー"), PxRect(300, 2640, 960, 285));
    lblEsubGuid[1] = newLabel(this, "lblEsubGuid", 1, QStringLiteral("塩分"), PxRect(300, 3000, 960, 285));
    lblCal = NewCtl<QLabel>(this, "lblCal", PxRect(1260, 2640, 1935, 285));
    lblNacl = NewCtl<QLabel>(this, "lblNacl", PxRect(1260, 3000, 1935, 285));
    for (QLabel* l : {lblCal, lblNacl}) {
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
    }
    // The per-dish calorie and salt labels stay hidden until ShowDishEiyou fills them for a dish.
    for (QWidget* w : {static_cast<QWidget*>(lblEsubGuid[0]), static_cast<QWidget*>(lblEsubGuid[1]),
                       static_cast<QWidget*>(lblCal), static_cast<QWidget*>(lblNacl)})
        w->hide();

    // Holds the icon strip, at the strip's own 111×46 pixel size; it is hidden, and the grid draws
    // its icons from strip_ itself.
    picIcon = NewCtl<QLabel>(this, "picIcon", QRect(Px(1860), 0, 111, 46));
    picIcon->setPixmap(QPixmap::fromImage(strip_));
    picIcon->hide();

    Frame3 = NewCtl<QGroupBox>(this, "Frame3", PxRect(3420, 120, 2280, 1335), QStringLiteral("表示切替"));
    // Option order on screen; onDispType maps option index 0, 1, 2, 3 to display types 0, 3, 1, 2.
    const char* hy[4] = {"レシピ１", "レシピ２", "発注表", "重量調整"};
    const int hyTop[4] = {300, 300, 660, 1020};
    for (int k = 0; k < 4; ++k) {
        // Option 1 sits beside option 0 on the first line; the others go down the left side.
        auto* b = NewCtl<QRadioButton>(Frame3, "optHyouji", PxRect(k == 1 ? 1260 : 180, hyTop[k], 1500, 300),
                                       QString::fromUtf8(hy[k]));
        b->setProperty("Index", k);
        optHyouji << b;
        connect(b, &QRadioButton::clicked, this, [this] { onDispType(); });
    }
    optHyouji[0]->setChecked(true);
    // レシピ２ is not offered.
    optHyouji[1]->hide();
    optHyouji[1]->setEnabled(false);

    Frame2 = NewCtl<QGroupBox>(this, "Frame2", PxRect(3420, 1560, 2280, 1395), QStringLiteral("表示食数"));
    // Option 0 shows figures for one serving, option 1 for the count in txtQT; both run onQtMode.
    optQT << NewCtl<QRadioButton>(Frame2, "optQT", PxRect(120, 300, 900, 300), QStringLiteral("1食"));
    optQT << NewCtl<QRadioButton>(Frame2, "optQT", PxRect(120, 660, 900, 300), QStringLiteral("食数"));
    for (int k = 0; k < 2; ++k) {
        optQT[k]->setProperty("Index", k);
        connect(optQT[k], &QRadioButton::clicked, this, [this] { onQtMode(); });
    }
    optQT[0]->setChecked(true);
    // Starts at "1"; showControls overwrites it with the loaded recipe's count.
    txtQT = NewCtl<QLineEdit>(Frame2, "txtQT", PxRect(1080, 630, 1080, 330), QStringLiteral("1"));
    txtQT->setAlignment(Qt::AlignCenter);
    Label1[3] = newLabel(Frame2, "Label1", 3, QStringLiteral("販売食数"), PxRect(120, 1020, 960, 255));
    txtQT2 = NewCtl<QLineEdit>(Frame2, "txtQT2", PxRect(1080, 990, 1080, 330));
    txtQT2->setAlignment(Qt::AlignCenter);
    // textEdited fires only on typing, so code that sets the box text does not run onQtEdited.
    connect(txtQT, &QLineEdit::textEdited, this, [this] { onQtEdited(); });
    connect(txtQT, &QLineEdit::editingFinished, this, [this] { qtValidate(); });
    connect(txtQT2, &QLineEdit::editingFinished, this, [this] { qt2Validate(); });
    // The name goes into doc_ on each keystroke; syncTexts copies the whole box again before
    // saving.
    connect(txtName, &QLineEdit::textEdited, this, [this](const QString& t) { doc_.Name = t; });

    Label1[4] = newLabel(this, "Label1", 4, QStringLiteral("おかず重量"), PxRect(3420, 3060, 1200, 255));
    setPointSize(Label1[4], 9.75);
    // Read-only: ShowOkazuWei fills it from doc_.
    txtOkw = NewCtl<QLineEdit>(this, "txtOkw", PxRect(4620, 3060, 1095, 330));
    txtOkw->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtOkw->setReadOnly(true);

    VSFlexGrid2 = NewCtl<Grid>(this, "VSFlexGrid2", PxRect(5820, 60, 5115, 3555));
    VSFlexGrid2->setCols(4);
    VSFlexGrid2->setRows(1);
    VSFlexGrid2->setFixedRows(1);
    VSFlexGrid2->setFixedCols(1);
    // The table keeps to its frame: the columns share its width, and the
    // captions give way before a figure is cut.
    VSFlexGrid2->setKeepWidth(true);
    // Column widths in twips for the label column and the three cost columns.
    const int cw[4] = {1305, 1260, 1260, 1260};
    const char* ch[4] = {"", "参考原価", "製造原価", "販売原価"};
    for (int c = 0; c < 4; ++c) {
        VSFlexGrid2->setColWidthTwips(c, cw[c]);
        VSFlexGrid2->setTextMatrix(0, c, QString::fromUtf8(ch[c]));
        VSFlexGrid2->setCellAlignment(0, c, Qt::AlignCenter);
        // The figures, in the rows the cost table adds later.
        if (c > 0) VSFlexGrid2->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter, 1);
    }
    // doc_.SetCostText decides whether a typed cost cell is taken; a refusal shows its message and
    // cancels, so the cell stays in editing with the typed text.
    connect(VSFlexGrid2, &Grid::validateEdit, this, [this](int r, int c, QString* t, bool* cancel) {
        const CellEdit e = doc_.SetCostText(r, c, *t);
        if (!e.accepted) {
            MsgBox::show(e.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Information,
                         this);
            *cancel = true;
        }
    });
    connect(VSFlexGrid2, &Grid::afterEdit, this, [this](int r, int c) { onCostEdit(r, c); });

    cmdPic = NewButton(this, "cmdPic", QStringLiteral("写真取込"), PxRect(11340, 240, 1335, 375));
    cmdPicDel = NewButton(this, "cmdPicDel", QStringLiteral("写真消去"), PxRect(13500, 240, 1335, 375));
    LEAD1 = NewCtl<PictureHolder>(this, "LEAD1", PxRect(11040, 720, 3975, 2655));

    // The nutrition strip has 17 columns: column 6 is 900 twips wide, column 14 is 1140, and every
    // other column is 840.
    VSFGEiyou = NewCtl<Grid>(this, "VSFGEiyou", PxRect(240, 3780, 14775, 495));
    VSFGEiyou->setCols(17);
    VSFGEiyou->setRows(2);
    VSFGEiyou->setFixedRows(1);
    // The strip shows its two rows whole: no scroll bar over the values.
    VSFGEiyou->setKeepWidth(true);
    for (int c = 0; c < 17; ++c) {
        VSFGEiyou->setColWidthTwips(c, c == 6 ? 900 : c == 14 ? 1140 : 840);
        VSFGEiyou->setTextMatrix(0, c, kEiyouHeads[c]);
        VSFGEiyou->setCellAlignment(0, c, Qt::AlignCenter);
        VSFGEiyou->setCellAlignment(1, c, Qt::AlignRight | Qt::AlignVCenter);
    }
    VSFGEiyou->setRowHeightTwips(0, 225);
    VSFGEiyou->setRowHeightTwips(1, 225);

    VSFlexGrid1 = NewCtl<Grid>(this, "VSFlexGrid1", PxRect(240, 4380, 14775, 5175));
    // The grids keep the smaller type of their design.
    for (Grid* g : {VSFlexGrid1, VSFlexGrid2, VSFGEiyou})
        setPointSize(g, 9);
    // Starting column count; SetGridLayout resets it to 13 or 14 for each display type.
    VSFlexGrid1->setCols(14);
    VSFlexGrid1->setRows(1);
    VSFlexGrid1->setFixedRows(1);
    VSFlexGrid1->setMouseTracking(true);
    // Typing any key opens an editor, subject to ChkCellEdit, which cancels cells that
    // setRowEditable has not opened.
    VSFlexGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    VSFlexGrid1->setMergeCells(true);
    connect(VSFlexGrid1, &Grid::beforeEdit, this,
            [this](int r, int c, bool* cancel) { ChkCellEdit(r, c, cancel); });
    connect(VSFlexGrid1, &Grid::startEdit, this, [this](int r, int c, QString* t) { onStartEdit(r, c, t); });
    connect(VSFlexGrid1, &Grid::validateEdit, this,
            [this](int r, int c, QString* t, bool* cancel) { onValidateEdit(r, c, t, cancel); });
    connect(VSFlexGrid1, &Grid::afterEdit, this, [this](int r, int c) { onGridEdit(r, c); });
    // A change of the check box in the 食品名 column toggles the line's order mark.
    connect(VSFlexGrid1, &Grid::cellCheckChanged, this, [this](int r, int c, int) { onGridClick(r, c); });
    connect(VSFlexGrid1, &Grid::dblClick, this, [this](int r, int c) { onGridDblClick(r, c); });
    // Moving the current cell shows the calories and salt of the dish under it.
    connect(VSFlexGrid1, &Grid::rowColChange, this, [this](int r, int c) { onCurrentCell(r, c); });
    connect(VSFlexGrid1, &Grid::mouseMoveCell, this, [this](int r, int c) { onMouseMoveCell(r, c); });

    // The button bar sits below the grid; resizeEvent moves it with the grid's bottom edge.
    Frame1 = NewCtl<QFrame>(this, "Frame1", PxRect(120, 9720, 14895, 855));
    Frame1->setFrameShape(QFrame::NoFrame);
    cmdAdd = NewButton(Frame1, "cmdAdd", QStringLiteral("献立追加"), PxRect(120, 0, 1215, 375));
    cmdDel = NewButton(Frame1, "cmdDel", QStringLiteral("献立削除"), PxRect(1440, 0, 1215, 375));
    cmdDishora = NewButton(Frame1, "cmdDishora", QStringLiteral("献立マスター"), PxRect(2760, 0, 1575, 375));
    setPointSize(cmdDishora, 9.75);
    Label1[1] = newLabel(Frame1, "Label1", 1, QStringLiteral("順序"), PxRect(4560, 300, 495, 255));
    cmdUp = NewButton(Frame1, "cmdUp", QStringLiteral("↑"), PxRect(5040, 240, 375, 375));
    cmdDown = NewButton(Frame1, "cmdDown", QStringLiteral("↓"), PxRect(5520, 240, 375, 375));
    cmdMori = NewButton(Frame1, "cmdMori", QStringLiteral("盛付指示書"), PxRect(6240, 0, 1335, 375));
    cmdSagyou = NewButton(Frame1, "cmdSagyou", QStringLiteral("作業指示表"), PxRect(7680, 0, 1335, 375));
    cmdPrint = NewButton(Frame1, "cmdPrint", QStringLiteral("印刷"), PxRect(9120, 0, 1335, 375));
    cmdAddZ = NewButton(Frame1, "cmdAddZ", QStringLiteral("材料追加"), PxRect(120, 480, 1215, 375));
    cmdDelZ = NewButton(Frame1, "cmdDelZ", QStringLiteral("材料削除"), PxRect(1440, 480, 1215, 375));
    cmdChgZ = NewButton(Frame1, "cmdChgZ", QStringLiteral("材料変更"), PxRect(2760, 480, 1215, 375));
    cmdDelAll = NewButton(Frame1, "cmdDelAll", QStringLiteral("削除"), PxRect(10920, 480, 1215, 375));
    cmdReg = NewButton(Frame1, "cmdReg", QStringLiteral("登録"), PxRect(12240, 480, 1215, 375));
    cmdClose = NewButton(Frame1, "cmdClose", QStringLiteral("閉じる"), PxRect(13560, 480, 1215, 375));

    connect(comboRecipe, &QComboBox::activated, this, [this](int i) { onKindActivated(i); });
    // 閉じる keeps nothing, so a count it leaves behind is not checked.
    Etext::SetCausesValidation(cmdClose, false);
    // 閉じる runs onCancel; the other buttons each call the action of the same name.
    connect(cmdClose, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(cmdReg, &QPushButton::clicked, this, [this] { Register(); });
    connect(cmdDelAll, &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddDishes(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DelDish(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { Move(true); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { Move(false); });
    connect(cmdDishora, &QPushButton::clicked, this, [this] { DishMaster(); });
    connect(cmdAddZ, &QPushButton::clicked, this, [this] { AddZai(); });
    connect(cmdChgZ, &QPushButton::clicked, this, [this] { ChgZai(); });
    connect(cmdDelZ, &QPushButton::clicked, this, [this] { DelZai(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(cmdSagyou, &QPushButton::clicked, this, [this] { Sagyou(); });
    connect(cmdMori, &QPushButton::clicked, this, [this] { Mori(); });
    connect(cmdPic, &QPushButton::clicked, this, [this] { PicImport(); });
    connect(cmdPicDel, &QPushButton::clicked, this, [this] { PicClear(); });
    connect(LEAD1, &PictureHolder::doubleClicked, this, [this] { PicZoom(); });
    connect(cmdMemo, &QPushButton::clicked, this, [this] { Memo(); });
}

// Buttons whose window comes from a link stay disabled while it is unset.
void frmMain::updateCommands() {
    // The links are read on each call, so the buttons follow links that are set after the window
    // is built.
    const auto& l = WindowLinks::links();
    const bool sel = static_cast<bool>(l.select);
    cmdAdd->setEnabled(sel);
    cmdAddZ->setEnabled(sel);
    cmdChgZ->setEnabled(sel);
    cmdDishora->setEnabled(static_cast<bool>(l.dishEditor));
    cmdSagyou->setEnabled(static_cast<bool>(l.workSheet));
    // Numbered recipes have no day: no order sheets and no arrangement book.
    const bool dated = gKndMode != 1;
    // 重量調整 (type 2) prints nothing, 発注表 (type 1) needs a dated kind and the order link, and the
    // other two layouts need the recipe-sheet link.
    if (doc_.DispType == 2)
        cmdPrint->setEnabled(false);
    else if (doc_.DispType == 1)
        cmdPrint->setEnabled(dated && static_cast<bool>(l.order));
    else
        cmdPrint->setEnabled(static_cast<bool>(l.recipeSheet));
    cmdMori->setEnabled(dated);
}

// True when a registered box has changed since its flag was last cleared, or when doc_ reports
// changed data.
bool frmMain::Modified() const {
    return ext_->ModiFlag() || doc_.DataModi;
}

// When CurCode is still -1 after LoadRecipe, the combo, date header and boxes keep their old
// values; the modified flag is cleared and the grid redrawn either way.
void frmMain::setCurCode(int id) {
    doc_.LoadRecipe(id);
    if (doc_.CurCode != -1) {
        filling_ = true;
        basSub::SetComboByData(comboRecipe, doc_.Kind);
        filling_ = false;
        ShowHeader();
        showControls();
    }
    ext_->ClrModiFlag();
    ShowList();
}

// The combo is set to rtype first, and doc_ gets the kind read back from the combo rather than
// rtype itself.
void frmMain::SetDef(const QDate& dt, int rtype, int sno) {
    filling_ = true;
    basSub::SetComboByData(comboRecipe, rtype);
    filling_ = false;
    doc_.SetDef(dt, basSub::GetComboData(comboRecipe), sno);
    doc_.RcpDate = dt;
    ShowHeader();
    ext_->ClrModiFlag();
    ShowList();
}

void frmMain::ShowHeader() {
    lblDate->setText(doc_.HeaderText());
}

// The doc's header values into the boxes (a loaded recipe).
void frmMain::showControls() {
    // Cleared so that the next typing in txtQT records the loaded count as the one to fall back
    // to.
    qtBefore_.reset();
    txtQT->setText(QString::number(doc_.GetQT()));
    // Qtf 1 selects 食数; any other value selects 1食.
    optQT[doc_.Qtf == 1 ? 1 : 0]->setChecked(true);
    txtQT2->setText(QString::number(doc_.Qt2));
    txtName->setText(doc_.Name);
    LEAD1->setImage(doc_.Picture);
}

// Copies the header boxes into doc_ before anything stored or handed over reads them.
void frmMain::syncTexts() {
    doc_.Name = txtName->text();
    // A count the box refuses leaves the recipe's count as it was.
    if (const auto n = typedCount(qtText_)) {
        doc_.Qt = *n;
        qtBefore_.reset();
    }
    if (const auto n = typedCount(qt2Text_)) doc_.Qt2 = *n;
    doc_.Qtf = optQT[1]->isChecked() ? 1 : 0;
    doc_.Kind = basSub::GetComboData(comboRecipe);
}

// ---------------------------------------------------------------- kind, servings

void frmMain::onKindActivated(int) {
    // When ChangeKind returns true, both modified flags are cleared and the grid is redrawn; the
    // cost table is redrawn in every case.
    if (filling_) return;
    if (doc_.ChangeKind(basSub::GetComboData(comboRecipe), ext_->ModiFlag())) {
        ext_->ClrModiFlag();
        doc_.DataModi = false;
        ShowList();
    }
    ShowGenka();
}

void frmMain::onQtMode() {
    // The mode changes both the grid's per-serving figures and the cost table, so both are
    // redrawn.
    doc_.SetServingsMode(optQT[1]->isChecked() ? 1 : 0);
    ShowList();
    ShowGenka();
}

std::optional<int> frmMain::typedCount(const clsEtext* box) {
    // Empty when the wrapper refuses the text; otherwise ReadCount's result, which can itself be
    // empty.
    if (!box->Acceptable()) return std::nullopt;
    return RecipeDoc::ReadCount(box->text());
}

// Typing selects 食数, and the count follows it while the box would take
// the text; a text the box refuses puts back the count from before the
// typing, so that it never reaches the recipe.
void frmMain::onQtEdited() {
    // The first keystroke records the count in force. Example: with doc_.Qt at 10, a text the box
    // refuses gives SetServings(10), and an accepted 12 gives SetServings(12); the fallback stays
    // 10 until qtValidate, syncTexts or showControls resets it.
    if (!qtBefore_) qtBefore_ = doc_.Qt;
    const std::optional<int> n = typedCount(qtText_);
    doc_.SetServings(n ? *n : *qtBefore_);
    // Typing a count switches the display to 食数 and runs onQtMode so that the grid and cost table
    // follow at once.
    if (!optQT[1]->isChecked()) {
        optQT[1]->setChecked(true);
        onQtMode();
    }
}

void frmMain::qt2Validate() {
    // A refused text: the box's own check says why and keeps the focus.
    const std::optional<int> n = typedCount(qt2Text_);
    if (!n) return;
    doc_.Qt2 = *n;
    // The sold-servings count affects only the cost table, so the grid is not redrawn.
    ShowGenka();
}

void frmMain::qtValidate() {
    if (!qtText_->Acceptable()) return; // the box's own check refuses it
    qtBefore_.reset();
    // Leaving the box (or Enter): the whole number written as digits.
    const std::optional<double> v = basSub::ReadNumber(txtQT->text());
    // The whole part via calc::Int; an unreadable text or a value of 2147483647 or more, or
    // -2147483648 or less, becomes 0.
    const int n = !v || *v >= 2147483647.0 || *v <= -2147483648.0 ? 0 : static_cast<int>(calc::Int(*v));
    // Rewritten only when it differs, so the box always ends up showing the stored count as plain
    // digits.
    if (txtQT->text() != QString::number(n)) txtQT->setText(QString::number(n));
    doc_.Qt = n;
    ShowList();
    ShowGenka();
}

// ---------------------------------------------------------------- cost table, strip

void frmMain::ShowGenka() {
    // In the loop below, only columns 2 and 3 of rows 14, 15 and 16 can be edited; column 1 and
    // every other row are read-only.
    basFile::SetGenkaTotal(*VSFlexGrid2, doc_.TargetGenka, doc_.ActualGenka, optQT[1]->isChecked(), doc_.Qt,
                           doc_.Qt2);
    // The target column comes from the kind: only the set price and the
    // man-hours of the recipe's own columns are typed.
    for (int r = 1; r < VSFlexGrid2->Rows(); ++r)
        for (int c = 1; c < 4; ++c)
            VSFlexGrid2->setCellEditable(r, c, c >= 2 && (r == 14 || r == 15 || r == 16));
}

void frmMain::onCostEdit(int row, int col) {
    // The table always shows what the records hold (a typed ratio goes).
    ShowGenka();
    // After a value in row 15 of the recipe's own columns, the cursor moves to row 16 of the same
    // column.
    if (col >= 2 && row == 15) VSFlexGrid2->setRowCol(16, col);
}

void frmMain::ShowOkazuWei() {
    // Every ShowList and grid edit comes through here, so the cost table is refreshed with the
    // side-dish weight.
    const Money w = doc_.UpdOkazuWei();
    txtOkw->setText(wholeText(w) + QStringLiteral("g"));
    ShowGenka();
}

void frmMain::ShowEiyou() {
    // The totals start at zero and CalcEiyou sums them over all lines; row 1 of the strip shows
    // them.
    EiyouTotals t{};
    basFile::CalcEiyou(doc_.RcpLines, t);
    for (int i = 0; i < 17; ++i)
        VSFGEiyou->setTextMatrix(1, i, basSub::EiyouText(t[i], i));
}

void frmMain::ShowDishEiyou(int row) {
    // Grid row r holds line r-1; the header row and rows beyond the lines show nothing and leave
    // the labels as they were.
    int i = row - 1;
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) return;
    int n = 0;
    doc_.GetGrpRange(i, n);
    Money cal, salt;
    basFile::CalcCalNaCl(doc_.RcpLines, i, i + n - 1, cal, salt);
    lblEiyouSub->setText(QStringLiteral("[") + doc_.RcpLines[i].NAME + QStringLiteral("]の"));
    // Calories are rounded by adding 0.5 and taking calc::Int, e.g. 123.5 becomes 124; salt keeps
    // one decimal.
    lblCal->setText(QString::number(static_cast<qint64>(calc::Int(cal.toDouble() + 0.5))) +
                    QStringLiteral("kcal"));
    lblNacl->setText(::Format(salt, QStringLiteral("0.0")) + QStringLiteral("g"));
    for (QWidget* w : {static_cast<QWidget*>(lblEsubGuid[0]), static_cast<QWidget*>(lblEsubGuid[1]),
                       static_cast<QWidget*>(lblCal), static_cast<QWidget*>(lblNacl)})
        w->show();
}

// ---------------------------------------------------------------- ingredient grid

void frmMain::onDispType() {
    int idx = basSub::GetOptIndex(optHyouji);
    // Example: 発注表, option index 2, gives type 1; choosing the layout already shown does nothing.
    const int t = idx == 1 ? 3 : idx == 2 ? 1 : idx == 3 ? 2 : 0;
    if (t == doc_.DispType) return;
    doc_.DispType = t;
    SetGridLayout();
    ShowList();
}

void frmMain::SetGridLayout() {
    Grid* g = VSFlexGrid1;
    const int t = doc_.DispType;
    // 重量調整 (type 2) uses 13 columns; every other layout uses 14.
    g->setCols(t == 2 ? 13 : 14);
    // For each of the first 13 columns: heading, width in twips, cell alignment code and heading
    // alignment code; the headings of column 13 and of the layout-specific columns come from the
    // switch below.
    const struct {
        const char* head;
        int width, cell, header;
    } design[13] = {{"献立名", 1095, 9, 4}, {"盛付量", 675, 7, 4},    {"食品名", 2100, 9, 4},
                    {"1人当", 900, 7, 4},   {"廃棄", 600, 9, 4},      {"準備量", 750, 7, 4},
                    {"単価", 795, 7, 4},    {"単位", 420, 7, 5},      {"価格", 705, 1, 4},
                    {"規格", 1500, 0, 4},   {"メーカー", 1005, 0, 4}, {"", 960, 1, 4},
                    {"", 960, 9, 9}};
    for (int c = 0; c < 13; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf8(design[c].head));
        g->setColWidthTwips(c, design[c].width);
        g->setCellAlignment(0, c, align(design[c].header));
    }
    // Each layout starts from the default role map; type 3 replaces it, and a -1 entry leaves that
    // role without a column.
    col_ = ColMap{};
    if (t == 3) {
        col_ = ColMap{0, 1, 2, 12, 4, 3, 7, 6, -1, 10, -1, 11, -1, 13, 9, 5, 8};
    }
    // Sets the heading and width of a role's column and stores its alignment code as the property
    // "align<c>", which cellAlign reads for the data cells; a role with column -1 is skipped.
    auto head = [&](int c, const char* text, int width, int alignCode) {
        if (c < 0) return;
        g->setTextMatrix(0, c, QString::fromUtf8(text));
        g->setColWidthTwips(c, width);
        g->setProperty(("align" + std::to_string(c)).c_str(), alignCode);
    };
    if (t != 3) {
        head(col_.qty, "１人当", 900, 7);
        head(col_.prep, "準備量", 750, 7);
        head(col_.price, "単価", 795, 7);
        head(col_.ktani, "単位", 420, 7);
        head(col_.ktanka, "価格", 705, 1);
        head(col_.kikaku, "規格", 1500, 0);
        head(col_.maker, "メーカー", 1005, 0);
    } else {
        head(col_.prep, "準備量", 750, 7);
        head(col_.total, "総準備量", 900, 7);
        head(col_.ktani, "単位", 420, 7);
        head(col_.price, "単価", 795, 7);
        head(col_.sum, "合計金額", 795, 7);
        head(col_.siire, "仕入先", 1500, 0);
    }
    // The waste rate is carried but never shown.
    for (int c = 0; c < g->Cols(); ++c)
        g->setColumnHidden(c, c == col_.haki);
    // The unit heading uses 8 pt and the price heading 10 pt; the other headings keep the grid's
    // font.
    QFont f8 = g->font(), f10 = g->font();
    f8.setPointSizeF(8);
    f10.setPointSizeF(10);
    g->setCellFont(0, col_.ktani, f8);
    g->setCellFont(0, col_.price, f10);
    switch (t) {
    case 1:
        head(11, "", 1155, 7);
        // The market column's heading ends with SijouName, read once in the constructor.
        g->setTextMatrix(0, 11, QStringLiteral("市況") + SijouName);
        head(12, "発注先", 2300, 0);
        head(13, "発注量", 900, 7);
        g->setCellAlignment(0, 13, Qt::AlignCenter);
        break;
    case 2:
        head(11, "重量小計", 1200, 7);
        head(12, "価格小計", 1200, 7);
        break;
    case 3:
        head(10, "規格", 1500, 0);
        head(11, "仕込み", 2095, 0);
        head(13, "※", 200, 4);
        g->setCellAlignment(0, 13, Qt::AlignCenter);
        break;
    default:
        head(11, "仕込み", 2095, 0);
        head(12, "当日調理", 2095, 0);
        head(13, "※", 200, 4);
        g->setCellAlignment(0, 12, Qt::AlignCenter);
        g->setCellAlignment(0, 13, Qt::AlignCenter);
        break;
    }
    // Print availability depends on the display type, so the buttons are refreshed with each
    // layout.
    updateCommands();
}

// Cell alignment of a column: the role's code where a layout set one, else
// the design's.
static Qt::Alignment cellAlign(const Grid* g, int c) {
    // Example: column 8 with no stored code takes design[8], which is 1, giving left and
    // vertically centred; any column past 13 falls to code 9.
    const QVariant v = g->property(("align" + std::to_string(c)).c_str());
    static const int design[14] = {9, 7, 9, 7, 9, 7, 7, 7, 1, 0, 0, 1, 9, 4};
    return align(v.isValid() ? v.toInt() : (c < 14 ? design[c] : 9));
}

int frmMain::CurLine() const {
    // Row 0 is the header, so grid row r holds line r-1; -1 means no line is current.
    const int i = VSFlexGrid1->Row() - 1;
    return i >= 0 && i < static_cast<int>(doc_.RcpLines.size()) ? i : -1;
}

// Cells written in code are not user edits.
struct frmMain::Drawing {
    // Counts nested drawing passes: each Drawing adds one and removes it when it goes out of
    // scope, and onGridEdit does nothing while the count is above zero.
    int& n;
    explicit Drawing(int& c) : n(c) { ++n; }
    ~Drawing() { --n; }
};

// Writes the rows of every dish, or of group onlyGrp alone (-1: all). The
// dish scale and the alternating blank that keeps neighbouring dishes from
// merging run over all lines either way.
void frmMain::writeRows(int a, int b, int onlyGrp) {
    // s switches between "" and " " at each new RGRP, so neighbouring dishes with equal names
    // differ in the merging columns. Example: groups A, A, B, C give "", "", " ", "". The dish
    // scale d is recomputed at each group start.
    const int n = static_cast<int>(doc_.RcpLines.size());
    if (n == 0) return;
    int grp = doc_.RcpLines[0].RGRP;
    int d = 0;
    basSub::DishScale(doc_.RcpLines, 0, d);
    QString s;
    for (int k = 0; k < n; ++k) {
        if (doc_.RcpLines[k].RGRP != grp) {
            basSub::DishScale(doc_.RcpLines, k, d);
            s = s.isEmpty() ? QStringLiteral(" ") : QString();
            grp = doc_.RcpLines[k].RGRP;
        }
        // The filter only skips writing; the scale and the blank still advance through every line,
        // so a single dish gets the same values as in a full pass.
        if (onlyGrp == -1 || grp == onlyGrp) SetGridRow(k, a, b, d, s);
    }
}

void frmMain::ShowList() {
    Drawing dr(drawing_);
    Grid* g = VSFlexGrid1;
    // a is the servings count the figures are shown for, and the quantity heading reads 1人当 only
    // when a is 1.
    const int a = doc_.GetDispQT();
    g->setTextMatrix(0, col_.qty, a == 1 ? QStringLiteral("1人当") : QStringLiteral("人数当"));
    const int b = doc_.GetQT();
    const int n = static_cast<int>(doc_.RcpLines.size());
    // Redrawing is off during the rebuild; the current cell is put back afterwards only if it is
    // still inside the grid.
    g->setRedraw(false);
    const int keepR = g->Row(), keepC = g->Col();
    g->setRows(n + 1);
    // Group sums come before the rows, because SetGridRow reads GrpWei and GrpGenka.
    doc_.UpdGrpSum();
    ShowOkazuWei();
    writeRows(a, b, -1);
    applyMerges();
    if (keepR >= 0 && keepR < g->Rows() && keepC >= 0 && keepC < g->Cols()) g->setRowCol(keepR, keepC);
    g->setRedraw(true);
    ShowEiyou();
}

// Redraws only the rows of line i's dish, with no change to the row count; the caller must have
// updated the group sums, as onGridEdit does.
void frmMain::ShowGrp(int i) {
    Drawing dr(drawing_);
    const int n = static_cast<int>(doc_.RcpLines.size());
    if (i < 0 || i >= n) return;
    writeRows(doc_.GetDispQT(), doc_.GetQT(), doc_.RcpLines[i].RGRP);
    applyMerges();
    ShowEiyou();
}

// Equal neighbouring texts join in the merging columns of the layout.
void frmMain::applyMerges() {
    Grid* g = VSFlexGrid1;
    // Columns 0 and 1 always merge; type 2 adds 11 and 12, type 0 adds 11 to 13, type 3 adds 11
    // and 13, and type 1 adds none.
    QVector<int> cols = {0, 1};
    if (doc_.DispType == 2) cols << 11 << 12;
    if (doc_.DispType == 0) cols << 11 << 12 << 13;
    if (doc_.DispType == 3) cols << 11 << 13;
    for (int c = 0; c < g->Cols(); ++c)
        g->setMergeCol(c, cols.contains(c));
    g->updateMerges();
}

void frmMain::SetGridRow(int i, int a, int b, int d, const QString& s) {
    Grid* g = VSFlexGrid1;
    const RecipeLine& L = doc_.RcpLines[i];
    const ZaiInfo& z = L.Zai;
    const int r = i + 1;
    // Roles without a column (-1) and columns past the grid's end are skipped; each written cell
    // takes its alignment from cellAlign.
    auto put = [&](int c, const QString& text) {
        if (c < 0 || c >= g->Cols()) return;
        g->setTextMatrix(r, c, text);
        g->setCellAlignment(r, c, cellAlign(g, c));
    };
    put(col_.name, L.NAME + s);
    QString mori;
    // Bit 2 of FLG marks a dish counted in pieces and shows "<CNT>ヶ"; otherwise the weight is
    // SUMWF when nonzero, else GrpWei divided by a, e.g. 300 over 10 servings gives 30.
    if (L.FLG & 2)
        mori = QString::number(L.CNT) + QStringLiteral("ヶ");
    else
        mori = basSub::WeightText(z, !L.SUMWF.isZero() ? L.SUMWF : Money::fromDouble(L.GrpWei.toDouble() / a),
                                  1);
    put(col_.mori, mori + s);
    put(col_.zai, z.PNAME);
    // STOCK 1 gives check state 2; any other STOCK gives state 1.
    g->setCellChecked(r, col_.zai, L.STOCK == 1 ? 2 : 1);
    g->setCellForeColor(r, col_.zai, basFile::GetSyuColor(z.BUNRUI));
    put(col_.qty, basSub::ZaiQtyText(z, a, 0, L.CNT));
    put(col_.haki, basFile::PctStr(z.HAKI));
    // The prepared quantity is left blank when BUDOM is 1 and the waste rate is 0.
    put(col_.prep, z.BUDOM == 1 && z.HAKI == 0 ? QString() : basSub::ZaiQtyText(z, a, 1, L.CNT));
    put(col_.price, basSub::MoneyTextN(calc::MulCount(L.KAKAKU, L.CNT), a));
    put(col_.ktani, z.KTANI);
    put(col_.ktanka, z.KTANKA);
    put(col_.kikaku, z.KIKAKU);
    put(col_.maker, z.MAKER);
    switch (doc_.DispType) {
    case 0: {
        // A non-empty ShikomiR or ToujitsuR is shown in place of SHIKOMI or TOUJITSU.
        put(11, (L.ShikomiR.isEmpty() ? L.SHIKOMI : L.ShikomiR) + s);
        put(12, (L.ToujitsuR.isEmpty() ? L.TOUJITSU : L.ToujitsuR) + s);
        static const char* marks[4] = {" ", "○", "□", "☆"};
        // An InfoFlg outside 0 to 3 writes nothing, so the cell keeps its previous text.
        if (L.InfoFlg >= 0 && L.InfoFlg <= 3) put(13, QString::fromUtf8(marks[L.InfoFlg]) + s);
        break;
    }
    case 1:
        put(11, RecipeDoc::SikyouText(z));
        put(12, L.SiireName);
        put(13, basSub::LineQtyText(L, b, 1, 1, d));
        // Drawn in kFixedOrderColor when TMQTS holds text, otherwise in colour 0.
        g->setCellForeColor(r, 13, L.TMQTS.isEmpty() ? 0 : kFixedOrderColor);
        break;
    case 2:
        put(11, basSub::WeightText(z, L.GrpWei, a) + s);
        put(12, basSub::MoneyTextR(calc::MulCount(L.GrpGenka, L.CNT), a) + s);
        break;
    default:
        put(col_.total, basSub::ZaiQtyText(z, b, 1, L.CNT));
        put(col_.sum, basSub::MoneyTextN(calc::MulCount(L.KAKAKU, L.CNT), b));
        break;
    }
    // The ※ icon is drawn over the mark, in the layouts that have the column.
    if (col_.info >= 0 && col_.info < g->Cols()) {
        const int flg = L.InfoFlg;
        if ((doc_.DispType == 0 || doc_.DispType == 3) && flg >= 1 && flg <= 3) {
            // The painter gets its own copy of the strip and the flag, so it does not depend on
            // the line or the window when the grid paints later.
            const QImage strip = strip_;
            g->setCellOwnerDraw(r, col_.info, [strip, flg](QPainter* p, const QRect& cell) {
                const QRect t = IconTarget(cell, flg);
                if (t.isEmpty()) return;
                p->setRenderHint(QPainter::SmoothPixmapTransform);
                p->drawImage(t, strip, IconRect(flg));
            });
        } else {
            // Any other flag removes the painter, so a row that once showed an icon does not keep
            // it.
            g->setCellOwnerDraw(r, col_.info, {});
        }
    }
    setRowEditable(r);
}

// What the edit guard lets open: quantity and price always, serving count of
// a dish in pieces, the subtotals in 重量調整, the order quantity in 発注表.
void frmMain::setRowEditable(int r) {
    // Checked in this order for each column: 食品名, 盛付量, quantity and price, the four grade columns,
    // then 11 and 12, then 13; a column matching none stays closed.
    Grid* g = VSFlexGrid1;
    const RecipeLine& L = doc_.RcpLines[r - 1];
    for (int c = 0; c < g->Cols(); ++c) {
        bool ok = false;
        if (c == col_.zai)
            ok = false;
        else if (c == col_.mori)
            ok = (L.FLG & 2) != 0;
        else if (c == col_.qty || c == col_.price)
            ok = true;
        else if (c == col_.ktani || c == col_.ktanka || c == col_.kikaku || c == col_.maker)
            ok = false;
        else if (c == 11 || c == 12)
            ok = doc_.DispType == 2;
        else if (c == 13)
            ok = doc_.DispType == 1;
        g->setCellEditable(r, c, ok);
    }
}

// The ※ column explains the icon, the price column shows the head-office price with two decimals,
// and every other cell repeats its own text.
QString frmMain::CellTip(int row, int col) const {
    const int i = row - 1;
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) return QString();
    const RecipeLine& L = doc_.RcpLines[i];
    if (col == col_.info && (doc_.DispType == 0 || doc_.DispType == 3)) {
        static const char* tips[4] = {"作り方、写真なし", "作り方あり", "写真あり", "作り方、写真あり"};
        return L.InfoFlg >= 0 && L.InfoFlg <= 3 ? QString::fromUtf8(tips[L.InfoFlg]) : QString();
    }
    if (col == col_.price) return QStringLiteral("本部単価: ¥") + ::Format(L.HKAKAKU, QStringLiteral("0.00"));
    return VSFlexGrid1->TextMatrix(row, col);
}
// The order mark toggled by the user (its check box, Space, or a start of
// editing in the 食品名 cell).
void frmMain::onGridClick(int row, int col) {
    // Only data rows of the 食品名 column toggle; the check box is rewritten inside Drawing so the
    // write is not taken as a user edit.
    if (col != col_.zai || row < 1 || row > static_cast<int>(doc_.RcpLines.size())) return;
    doc_.ToggleStock(row - 1);
    Drawing dr(drawing_);
    VSFlexGrid1->setCellChecked(row, col, doc_.RcpLines[row - 1].STOCK == 1 ? 2 : 1);
}

// The edit guard: which cells open, by display type.
void frmMain::ChkCellEdit(int row, int col, bool* cancel) {
    // Header and out-of-range rows never open; in 食品名 an attempt to edit toggles the order mark
    // instead and is cancelled, and every other cell follows the flag setRowEditable set.
    const int i = row - 1;
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) {
        *cancel = true;
        return;
    }
    if (col == col_.zai) {
        onGridClick(row, col);
        *cancel = true;
        return;
    }
    *cancel = !VSFlexGrid1->cellEditable(row, col);
}

void frmMain::onStartEdit(int row, int col, QString* text) {
    const int i = row - 1;
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) return;
    // The price and the type-2 subtotals open with doc_'s own text rather than the formatted cell;
    // every other cell opens with its shown text.
    if (col == col_.price)
        *text = doc_.PriceStartText(i);
    else if (col == 11 && doc_.DispType == 2)
        *text = doc_.WeiSubStartText(i);
    else if (col == 12 && doc_.DispType == 2)
        *text = doc_.PriceSubStartText(i);
}

void frmMain::onValidateEdit(int row, int col, QString* text, bool* cancel) {
    const int i = row - 1;
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) return;
    const QString t = *text;
    CellEdit e;
    // The first matching branch wins; a column matching none returns without cancelling, so its
    // text is kept as typed.
    if (col == col_.mori)
        e = doc_.SetCntText(i, t);
    else if (col == col_.qty)
        e = doc_.SetQtyText(i, t);
    else if (col == col_.price)
        e = doc_.SetPriceText(i, t);
    else if (col == 11 && doc_.DispType == 2)
        e = doc_.SetWeiSubText(i, t);
    else if (col == 12 && doc_.DispType == 2)
        e = doc_.SetPriceSubText(i, t);
    else if (col == 13 && doc_.DispType == 1)
        e = doc_.SetOrderQtyText(i, t);
    else
        return;
    if (!e.accepted) {
        // The cell goes on editing with what was typed.
        MsgBox::show(e.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Information, this);
        *cancel = true;
        // A refused subtotal still ran the sums: show them.
        if (col == 11 || col == 12) ShowGenka();
        return;
    }
    // An empty EditorText keeps the typed text; otherwise doc_'s text replaces it in the cell.
    if (!e.EditorText.isEmpty()) *text = e.EditorText;
}

// After an edit: the sums, the edited dish's rows, then one row down.
void frmMain::onGridEdit(int row, int col) {
    // Cells written by code are skipped. Example: with 4 lines (5 rows), an edit in row 3 moves to
    // row 4, and an edit in row 4 stays put.
    if (drawing_) return;
    const int i = row - 1;
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) return;
    doc_.UpdGrpSum();
    ShowOkazuWei();
    ShowGrp(i);
    if (row <= VSFlexGrid1->Rows() - 2) VSFlexGrid1->setRowCol(row + 1, col);
}

// The tooltip changes only when the mouse reaches another line cell.
void frmMain::onMouseMoveCell(int row, int col) {
    Grid* g = VSFlexGrid1;
    // The header row and cells outside the grid leave the tooltip as it is.
    if (row < 1 || col < 0 || row >= g->Rows() || col >= g->Cols()) return;
    if (row == tipRow_ && col == tipCol_) return;
    tipRow_ = row;
    tipCol_ = col;
    g->setToolTipText(CellTip(row, col));
}

void frmMain::onGridDblClick(int row, int col) {
    const int i = row - 1;
    // A double click in column 0 opens the dish master, on any row, when its button is enabled.
    if (col == 0) {
        if (cmdDishora->isEnabled()) DishMaster();
        return;
    }
    if (i < 0 || i >= static_cast<int>(doc_.RcpLines.size())) return;
    if (col == col_.ktani || col == col_.ktanka || col == col_.kikaku || col == col_.maker) {
        Grid* g = VSFlexGrid1;
        // Columns 2 up to the maker column, or up to the grade column when the layout has no
        // maker, are marked while the grade dialog is open; the colour read from column 2 is then
        // put back into all of them.
        const int last = col_.maker >= 0 ? col_.maker : col_.kikaku;
        const int keep = g->cellBackColor(row, 2);
        for (int c = 2; c <= last; ++c)
            g->setCellBackColor(row, c, kMarkColor);
        int left = 0, top = 0;
        // The current cell's screen position goes to EditKikaku to place the dialog.
        basSub::GetCellScreenPos(g, left, top);
        ZaiInfo z = doc_.RcpLines[i].Zai;
        bool ok = false;
        basSub::EditKikaku(z, ok, left, top, this);
        // When the dialog was confirmed, doc_ takes the four values and the shown cells are
        // rewritten; price and maker are skipped in layouts without those roles.
        if (ok) {
            doc_.SetKikaku(i, z.KIKAKU, z.KTANKA, z.KTANI, z.MAKER);
            Drawing dr(drawing_);
            if (col_.ktanka >= 0) g->setTextMatrix(row, col_.ktanka, z.KTANKA);
            g->setTextMatrix(row, col_.kikaku, z.KIKAKU);
            g->setTextMatrix(row, col_.ktani, z.KTANI);
            if (col_.maker >= 0) g->setTextMatrix(row, col_.maker, z.MAKER);
        }
        for (int c = 2; c <= last; ++c)
            g->setCellBackColor(row, c, keep);
        return;
    }
    if (col == 11 && doc_.DispType == 1) {
        const auto& link = WindowLinks::links().marketPrice;
        const ZaiInfo& z = doc_.RcpLines[i].Zai;
        // The market-price window opens only when the link is set and the ingredient's TGSKYU is
        // nonzero.
        if (!link || z.TGSKYU.isZero()) return;
        link(this, z.ZID, z.NAME);
    }
}

void frmMain::onCurrentCell(int row, int) {
    ShowDishEiyou(row);
}

// ---------------------------------------------------------------- icons

QImage frmMain::IconStrip() {
    // A 111×46 white image with three icons at IconRect's places: a page for flag 1, a picture for
    // flag 2, and both overlapping for flag 3.
    QImage img(111, 46, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    auto page = [&](QRect r) {
        p.setPen(QColor(64, 64, 64));
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QColor(0, 0, 160));
        // Text lines on the page, every 4 pixels, starting 5 pixels below its top.
        for (int y = r.top() + 5; y < r.bottom() - 3; y += 4)
            p.drawLine(r.left() + 4, y, r.right() - 4, y);
    };
    auto picture = [&](QRect r) {
        p.setPen(QColor(64, 64, 64));
        p.setBrush(QColor(255, 255, 230));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QRect f = r.adjusted(3, 4, -4, -r.height() / 3);
        p.setBrush(QColor(120, 190, 255));
        p.drawRect(f);
        p.setBrush(QColor(40, 150, 60));
        p.drawEllipse(QPoint(f.center().x(), f.bottom() - 2), f.width() / 3, f.height() / 4);
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(QPoint(f.right() - 4, f.top() + 4), 2, 2);
    };
    page(IconRect(1));
    picture(IconRect(2));
    const QRect both = IconRect(3);
    // The page takes 22×28 at the corner and the picture is offset by 9 and 8, so the pair spans
    // 31×36, the size of IconRect(3).
    page(QRect(both.left(), both.top(), 22, 28));
    picture(QRect(both.left() + 9, both.top() + 8, 22, 28));
    return img;
}

// Any flag other than 1, 2 or 3 gives an empty rectangle, which IconTarget turns into no drawing.
QRect frmMain::IconRect(int infoFlg) {
    switch (infoFlg) {
    case 1:
        return QRect(3, 4, 26, 30);
    case 2:
        return QRect(39, 4, 23, 29);
    case 3:
        return QRect(72, 3, 31, 36);
    default:
        return QRect();
    }
}

QRect frmMain::IconTarget(const QRect& cell, int infoFlg) {
    const QRect src = IconRect(infoFlg);
    if (src.isEmpty()) return QRect();
    // Scaled to fit the cell minus a 1-pixel margin and never enlarged; it is left aligned and
    // centred vertically. Example: a 20×20 cell and flag 1 (26×30) give rx 18/26 and ry 0.6, so s
    // is 0.6, the icon is 15×18, and v is 0.
    float rx = static_cast<float>(cell.width() - 2) / src.width();
    float ry = static_cast<float>(cell.height() - 2) / src.height();
    if (rx > 1) rx = 1;
    if (ry > 1) ry = 1;
    const float s = rx > ry ? ry : rx;
    const int dw = static_cast<int>(src.width() * s), dh = static_cast<int>(src.height() * s);
    int v = (cell.height() - 2 - dh) / 2;
    if (v < 0) v = 0;
    return QRect(cell.left() + 1, cell.top() + 1 + v, std::max(0, dw), std::max(0, dh));
}

// ---------------------------------------------------------------- close, register, delete

// 閉じる leaves the opener no recipe.
void frmMain::discarded() {
    // Marks the window as holding no recipe.
    doc_.CurCode = -1;
}

void frmMain::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A zero base height means the constructor has not recorded the sizes yet.
    if (baseHeight_ == 0 || isMinimized()) return;
    if (!isMaximized() && width() != baseWidth_) {
        // Any width change outside maximised state is put back to baseWidth_ from the event loop,
        // after this event.
        QTimer::singleShot(0, this, [this] {
            if (!isMaximized() && !isMinimized()) resize(baseWidth_, height());
        });
    }
    // The height difference goes to the grid: a window 50 px taller makes the grid 50 px taller
    // and moves Frame1 down 50 px, and the grid never drops below Px(1000).
    int h = height() - baseHeight_ + baseGridHeight_;
    if (h < Px(kMinGridTwips)) h = Px(kMinGridTwips);
    Frame1->move(Frame1->x(), h - baseGridHeight_ + baseFrameTop_);
    VSFlexGrid1->resize(VSFlexGrid1->width(), h);
}

void frmMain::Register() {
    if (doc_.RcpLines.empty()) {
        MsgBox::show(QStringLiteral("献立を追加してください。"), QStringLiteral("エラー"), QMessageBox::Ok,
                     QMessageBox::NoIcon, this);
        return;
    }
    // Each registered box is checked first, and a refused count stops the save.
    if (!ext_->CheckAll()) return;
    syncTexts();
    const DocResult res = doc_.SaveRecipe();
    if (res.status == DocResult::Refused) {
        // Nothing stored: the window stays with the recipe as edited.
        showRefusal(res);
        return;
    }
    // A DbFailed result ends here; any other failure shows its message and still reports 登録しました,
    // but leaves the modified flag set.
    if (!res.ok()) {
        MsgBox::show(res.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        if (res.status == DocResult::DbFailed) return;
    } else {
        ext_->ClrModiFlag();
    }
    MsgBox::show(QStringLiteral("登録しました。"), QStringLiteral("レシピデータ"), QMessageBox::Ok,
                 QMessageBox::NoIcon, this);
}

void frmMain::showRefusal(const DocResult& res) {
    MsgBox::show(res.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::NoIcon, this);
}

void frmMain::Delete() {
    // Only a loaded recipe, one whose CurCode is not -1, can be deleted, and only after Ok.
    if (doc_.CurCode == -1) return;
    if (MsgBox::show(QStringLiteral("このレシピを削除します。"), QStringLiteral("削除確認"),
                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, this) != QMessageBox::Ok)
        return;
    const DocResult res = doc_.DelRecipe();
    if (!res.ok()) {
        MsgBox::show(res.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        // Only DbFailed keeps the window as it is; after any other result the flag is cleared and
        // acceptSaved runs.
        if (res.status == DocResult::DbFailed) return;
    }
    ext_->ClrModiFlag();
    acceptSaved();
}

// ---------------------------------------------------------------- dish groups and lines

void frmMain::afterLinesChanged(bool cost) {
    ShowList();
    if (cost) {
        // The grid is redrawn before the cost is recomputed, and the cost table after it.
        doc_.CalcCost();
        ShowGenka();
    }
}

void frmMain::AddDishes() {
    const auto& link = WindowLinks::links().select;
    if (!link) return;
    // One selection window serves the whole loop: each chosen id is offered to AddDish until SelID
    // returns -1.
    std::unique_ptr<WindowLinks::SelectWindow> s = link();
    s->SetMode(1, 0);
    for (;;) {
        s->exec();
        const int id = s->SelID();
        if (id == -1) break;
        if (doc_.AddDish(id)) {
            ShowList();
            // The cursor goes to the last column of the current row after each added dish.
            VSFlexGrid1->setRowCol(VSFlexGrid1->Row(), VSFlexGrid1->Cols() - 1);
            doc_.CalcCost();
            ShowGenka();
        }
    }
}

void frmMain::DelDish() {
    if (doc_.DelDish(CurLine())) afterLinesChanged(true);
}

void frmMain::Move(bool up) {
    const int i = CurLine();
    if (i < 0) return;
    const int col = VSFlexGrid1->Col();
    // MovesGroup decides from the current column whether the whole dish or the single line moves;
    // a negative result means nothing moved, and otherwise the cursor follows the line to its new
    // row.
    const bool group = RecipeDoc::MovesGroup(col, col_.maker);
    const int to = group ? (up ? doc_.MoveGroupUp(i) : doc_.MoveGroupDown(i))
                         : (up ? doc_.MoveLineUp(i) : doc_.MoveLineDown(i));
    if (to < 0) return;
    ShowList();
    VSFlexGrid1->setRowCol(to + 1, col);
}

void frmMain::DishMaster() {
    const auto& link = WindowLinks::links().dishEditor;
    const int i = CurLine();
    if (!link || i < 0) return;
    // The dish is edited for the servings count: read through its box's
    // check, so that a refused count is said once and opens nothing.
    if (!qtText_->Accepted()) return;
    syncTexts();
    const DishHandOver h = doc_.DishEditArgs(i, comboRecipe->currentText());
    WindowLinks::Links::DishEditRequest r;
    r.mode = 2;
    r.curCode = h.CurCode;
    r.dish = h;
    WindowLinks::Links::DishEditResult res = link(this, r);
    // A closeMode below 1 takes nothing back; otherwise the returned code is put into the dish
    // before doc_ takes it.
    if (res.closeMode < 1) return;
    res.dish.CurCode = res.curCode;
    doc_.TakeDishBack(i, res.dish);
    ShowList();
    ShowGenka();
}

void frmMain::AddZai() {
    const auto& link = WindowLinks::links().select;
    if (!link) return;
    const int c = VSFlexGrid1->Col();
    // Only columns 0 and 2 can add an ingredient; any other column beeps.
    if (c != 0 && c != 2) {
        Beep::beep();
        return;
    }
    const int i = CurLine();
    if (i < 0) return;
    std::unique_ptr<WindowLinks::SelectWindow> s = link();
    s->SetMode(0, 0);
    s->setSelID(doc_.RcpLines[i].Zai.ZID);
    s->exec();
    const int id = s->SelID();
    // The selection window is destroyed before doc_ changes; the grid is redrawn even when nothing
    // was chosen.
    s.reset();
    if (id != -1) doc_.AddZai(i, id);
    ShowList();
}

void frmMain::ChgZai() {
    const auto& link = WindowLinks::links().select;
    if (!link) return;
    // Only the 食品名 column can change an ingredient; the selection opens on the line's
    // classification and ingredient.
    if (VSFlexGrid1->Col() != 2) {
        Beep::beep();
        return;
    }
    const int i = CurLine();
    if (i < 0) return;
    std::unique_ptr<WindowLinks::SelectWindow> s = link();
    s->SetMode(0, 0);
    s->SetBun(doc_.RcpLines[i].Zai.BUNRUI);
    s->setSelID(doc_.RcpLines[i].Zai.ZID);
    s->exec();
    const int id = s->SelID();
    s.reset();
    // A cancelled selection is passed on as an empty value, and doc_.ChgZai is called either way.
    doc_.ChgZai(i, id == -1 ? std::nullopt : std::optional<int>(id));
    ShowGenka();
    ShowList();
}

void frmMain::DelZai() {
    // Only the 食品名 column can delete an ingredient, and the grid and cost are redrawn only when
    // doc_ reports a deletion.
    if (VSFlexGrid1->Col() != 2) {
        Beep::beep();
        return;
    }
    if (doc_.DelZai(CurLine())) afterLinesChanged(true);
}

// ---------------------------------------------------------------- outputs

bool frmMain::askRegisterFirst() {
    // Returns false on No, on a refused box, on a refused save and on DbFailed; any other failed
    // save shows its message and still returns true, so the output goes on.
    if (MsgBox::show(doc_.RegisterFirstText(), QStringLiteral("登録確認"), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question, this) != QMessageBox::Yes)
        return false;
    if (!ext_->CheckAll()) return false;
    syncTexts();
    const DocResult res = doc_.SaveRecipe();
    if (res.status == DocResult::Refused) {
        showRefusal(res);
        return false;
    }
    if (res.status == DocResult::DbFailed) {
        MsgBox::show(res.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    if (!res.ok())
        MsgBox::show(res.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
    else
        ext_->ClrModiFlag();
    return true;
}

void frmMain::Print() {
    const auto& l = WindowLinks::links();
    if (doc_.RcpLines.empty()) return;
    // The sheets are made from the stored rows: a recipe never registered
    // is asked about too.
    if (doc_.NeedsRegisterFirst(ext_->ModiFlag()) && !askRegisterFirst()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Every layout but 発注表 prints the recipe sheet with the list of dishes; 発注表 opens the order
    // sheet for the recipe's date and the kind in the combo. The wait cursor is restored on every
    // path.
    if (doc_.DispType != 1) {
        if (l.recipeSheet) {
            QVector<QPair<QString, int>> dishes;
            for (const auto& d : doc_.DishList())
                dishes << qMakePair(d.first, d.second);
            QApplication::restoreOverrideCursor();
            l.recipeSheet(this, doc_.CurCode, dishes);
            return;
        }
    } else if (l.order) {
        QApplication::restoreOverrideCursor();
        l.order(this, doc_.RcpDate, 1, basSub::GetComboData(comboRecipe));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void frmMain::Sagyou() {
    const auto& link = WindowLinks::links().workSheet;
    if (!link || doc_.RcpLines.empty()) return;
    if (doc_.NeedsRegisterFirst(ext_->ModiFlag()) && !askRegisterFirst()) return;
    // Afterwards setCurCode loads the recipe again by its code, clearing the modified flag and
    // redrawing the window.
    link(this, doc_.CurCode);
    // The work-instruction editor may have written the lines.
    setCurCode(doc_.CurCode);
}

// The arrangement-instruction workbook of the kind and day, in the
// spreadsheet program.
void frmMain::Mori() {
    // Numbered recipes (gKndMode 1) have no workbook.
    if (gKndMode == 1) return;
    QString name;
    const QString path = doc_.MoriBookPath(&name);
    if (path.isEmpty()) {
        // A short name with a folder or a character no file name takes.
        MsgBox::show(QStringLiteral("ファイル ") + name + QStringLiteral(" を開けませんでした。\n") +
                         QStringLiteral("献立種類の略称がファイル名として使えません。"),
                     QString(), QMessageBox::Ok, QMessageBox::NoIcon, this);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DesktopOpen::Result r = DesktopOpen::openFile(path);
    QApplication::restoreOverrideCursor();
    // Failed and Missing each show their own message; any other result shows none.
    if (r == DesktopOpen::Result::Failed)
        MsgBox::show(QStringLiteral("Excel との交信に失敗しました。"), QStringLiteral("Excel エラー"),
                     QMessageBox::Ok, QMessageBox::Critical, this);
    else if (r == DesktopOpen::Result::Missing)
        MsgBox::show(QStringLiteral("ファイル ") + path + QStringLiteral(" を開けませんでした。\n") +
                         QStringLiteral("ファイルが見つかりません。"),
                     QString(), QMessageBox::Ok, QMessageBox::NoIcon, this);
}

// ---------------------------------------------------------------- picture, comment

void frmMain::PicImport() {
    // The holder keeps its picture unless a file really loaded.
    if (LEAD1->importPicture(this) == PictureHolder::Import::Loaded) doc_.SetPicture(LEAD1->image());
}

void frmMain::PicClear() {
    // The picture is cleared in doc_ and in the holder together.
    doc_.ClearPicture();
    LEAD1->clear();
}

void frmMain::PicZoom() {
    const auto& link = WindowLinks::links().picZoom;
    // The zoom window shows the holder's current image.
    if (link) link(this, LEAD1->image(), QStringLiteral("レシピイメージ"));
}

void frmMain::Memo() {
    frmKMemo d(this);
    d.setVV(doc_.MemoText);
    d.exec();
    // Tag "1" (決定) gives 1 and the comment is taken; "0" (取消) or an empty Tag gives 0 and doc_
    // keeps its text.
    if (d.Tag.toInt() != 0) doc_.SetMemo(d.VV());
}
