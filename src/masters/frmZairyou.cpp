/*
 * Edits one ZMASTER ingredient row in a dialog. The constructor lays out the widgets, registers
 * the text boxes with a clsExtTexts set and fills the lists. The opener then calls setBunrui for a
 * new row or setCurCode for an existing one, and LoadZairyou copies the row into the widgets,
 * keeping it in stored_ and its head-office values in held_. While applying_ is raised, handlers
 * do not count combo or option changes as the user's; other edits set changed_ and the touched
 * flags. 新規登録 and 上書登録 run CheckInput, then SaveZairyou, which builds the row with rowFromWindow,
 * and then acceptSaved.
 */
#include "masters/frmZairyou.h"

#include "calc/Eiyou.h"
#include "data/Captions.h"
#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "data/ZaiLoaders.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ShapeBox.h"
#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {

// Title of every input-refusal box, shared by CheckInput's refusals and the nutrient cell check.
const QString kInputErr = QStringLiteral("入力エラー");
// Colour given to basSub::ToQColor in showPriceKind for the specified-amount box while it is
// disabled.
constexpr int kButtonFace = static_cast<int>(0x8000000Fu);

// Caption label owned by parent, placed at a fixed rectangle; left-aligned and vertically centred
// unless told otherwise.
QLabel* Caption(QWidget* parent, const QString& text, QRect r,
                Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setAlignment(a);
    return l;
}

// Captions of the columns for the message about a value that does not fit.
QString ColumnCaption(const QString& column) {
    // The same captions as every refusal of the row writer.
    return Captions::of(QStringLiteral("ZMASTER"), column);
}

// Indexed like eiyou_: entries 0–7 head the first grid's columns and 8–16 the second's, the same
// split that gridOf and onEiyouEdit use.
const char* const kHeaders[kEiyouCount] = {
    "カロリー", "蛋白質", "脂質", "炭水化物", "ナトリウム", "カリウム",       "カルシウム", "リン", "鉄",
    "V.A",      "V.D",    "V.B1", "V.B2",     "V.C",        "コレステロール", "食物繊維",   "食塩"};

} // namespace

// Order matters: the widgets are built first, then limits, text entries and lists are set with
// applying_ raised, and finally every change flag is cleared so that a fresh window reports
// unmodified.
frmZairyou::frmZairyou(QWidget* parent) : GuardedDialog(QStringLiteral("ZMASTER"), parent) {
    basSub::SetupDialog(this, QStringLiteral("frmZairyou"), QStringLiteral("材料"),
                        QSize(Px(9675), Px(9120)));
    buildControls();

    // Load.
    ++applying_;
    // With cascade_ set, any index change made while comboKind2 is filled below reaches
    // onKind2Chosen and refills comboKind.
    cascade_ = true;
    texts_ = std::make_unique<clsExtTexts>();
    // Each box is limited to the width of its ZMASTER column, so typing cannot exceed what
    // basZMaster::Check accepts for that column.
    const std::pair<QLineEdit*, const char*> widths[] = {
        {txtName, "NAME"},   {txtPname, "PNAME"},  {txtKikaku, "KIKAKU"}, {txtKtanka, "KTANKA"},
        {txtKtani, "KTANI"}, {txtKmaker, "MAKER"}, {txtSZcode, "CODE"},   {txtScode, "SCODE"}};
    for (const auto& [box, col] : widths)
        basSub::SetMaxLen(box, QStringLiteral("ZMASTER"), QString::fromLatin1(col));
    // Registers each box with the set that CheckAll, Cano, ModiFlag and ClrModiFlag act on as a
    // whole; boxes given bounds (廃棄率 0–99, 単位重量 0–99999, both prices 0–100000) are refused by
    // CheckAll when out of range.
    texts_->Add(txtName, 0);
    texts_->Add(txtPname, 0);
    texts_->Add(txtHakiR, 12, Money::fromInt(0), Money::fromInt(99));
    texts_->Add(txtKikaku, 0);
    texts_->Add(txtKtanka, 0);
    texts_->Add(txtKtani, 0);
    texts_->Add(txtKmaker, 0);
    texts_->Add(txtSZcode, 0);
    texts_->Add(txtTw, 2, Money::fromInt(0), Money::fromInt(99999));
    texts_->Add(txtKakaku, 13, Money::fromInt(0), Money::fromInt(100000));
    texts_->Add(txtKakakuW, 2);
    texts_->Add(txtScode, 0);
    texts_->Add(txtSikyou, 13, Money::fromInt(0), Money::fromInt(100000));
    texts_->Add(txtHan, 2);
    texts_->Add(txtIri, 2);
    texts_->Add(txtNaiyou, 2);
    texts_->Add(txtSouryou, 2);
    texts_->Add(txtFue, 3);
    texts_->Add(txtBudom, 3);
    // Shown but not typeable; LoadZairyou still fills it and rowFromWindow still writes it back as
    // KTANI.
    txtKtani->setReadOnly(true);

    basFile::SetKindCombo(1, comboKind2);
    basFile::SetKindCombo(4, comboTani);
    basFile::SetKindCombo(4, comboSTani);
    // -1 means no supplier: the label stays empty and chooseSupplier opens the selector without a
    // preselection.
    shiire_ = -1;
    setNameColor(Schema::kColorWindow);
    // Clears the modified marks left by the presets above, so isModified starts false.
    texts_->ClrModiFlag();
    changed_ = false;
    bunTouched_ = taniTouched_ = staniTouched_ = false;

    basSub::SetFont(this);
    // The price kinds' rows are lower than a line of the window's font:
    // each grows about its middle so that no text is cut (the ㍑ of
    // "Kg/㍑あたり" reaches the top of the line).
    for (QRadioButton* o : optKakaku) {
        // Worked case: a 15-pixel row whose font needs 19 moves up (19-15)/2 = 2 pixels and
        // becomes 19 tall, keeping its centre.
        const int need = o->fontMetrics().height();
        if (need > o->height()) o->setGeometry(o->x(), o->y() - (need - o->height()) / 2, o->width(), need);
    }
    loadPlacement();
    // buildControls checked the first kind with signals blocked, so its effects on the amount box
    // and the guide text are applied here.
    showPriceKind(0);
    // From here on, combo and option changes count as the user's.
    --applying_;
}

frmZairyou::~frmZairyou() = default;

void frmZairyou::buildControls() {
    // Makes one line edit with the given alignment, IME setting and initial text.
    auto line = [this](QWidget* parent, const char* name, QRect r, Qt::Alignment a, int ime,
                       const QString& text = QString()) {
        auto* t = NewCtl<QLineEdit>(parent, name, r);
        t->setAlignment(a | Qt::AlignVCenter);
        t->setText(text);
        // ime 1 on, 0 off, -1 off and not offered at all (numbers and codes).
        basSub::SetIme(t, ime > 0 ? 1 : 0);
        if (ime < 0) t->setAttribute(Qt::WA_InputMethodEnabled, false);
        return t;
    };
    const auto L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;

    // Coordinates are in design twips, turned into pixels by PxRect.
    Caption(this, QStringLiteral("材料名"), PxRect(120, 165, 1140, 270));
    txtName = line(this, "txtName", PxRect(1320, 120, 6615, 375), L, 1);
    txtName->setAutoFillBackground(true);
    Caption(this, QStringLiteral("印刷材料名"), PxRect(120, 645, 1140, 270));
    txtPname = line(this, "txtPname", PxRect(1320, 600, 6615, 375), L, 1);
    Caption(this, QStringLiteral("食品群"), PxRect(120, 1110, 1140, 270));
    comboKind2 = NewCtl<QComboBox>(this, "comboKind2", PxRect(1320, 1080, 2895, 345));
    Caption(this, QStringLiteral("分類"), PxRect(120, 1590, 1140, 270));
    comboKind = NewCtl<QComboBox>(this, "comboKind", PxRect(1320, 1560, 2895, 345));
    Caption(this, QStringLiteral("廃棄率"), PxRect(120, 2190, 1140, 270));
    // Starts as "0%"; Cano and CheckAll on the registered entry decide how it reads back.
    txtHakiR = line(this, "txtHakiR", PxRect(1320, 2160, 735, 330), R, 0, QStringLiteral("0%"));
    Caption(this, QStringLiteral("歩留り"), PxRect(2580, 2190, 780, 270));
    txtBudom = line(this, "txtBudom", PxRect(3420, 2160, 735, 330), R, 0, QStringLiteral("0"));

    // Grade-text row: small captions above the four boxes.
    Caption(this, QStringLiteral("規格"), PxRect(120, 3000, 1140, 270));
    QFont small = basSub::DesignFont(9);
    // Small captions at y 2700 sit above the four grade boxes at y 2940, with the same x and
    // width.
    for (auto [text, x, w] : {std::tuple{"単位", 1320, 735}, std::tuple{"価格", 2100, 1155},
                              std::tuple{"規格", 3360, 2535}, std::tuple{"メーカー", 6000, 2115}}) {
        QLabel* l = Caption(this, QString::fromUtf8(text), PxRect(x, 2700, w, 225));
        l->setFont(small);
    }
    txtKtani = line(this, "txtKtani", PxRect(1320, 2940, 735, 330), L, 0);
    txtKtanka = line(this, "txtKtanka", PxRect(2100, 2940, 1155, 330), L, 0);
    txtKikaku = line(this, "txtKikaku", PxRect(3360, 2940, 2535, 330), L, 1);
    txtKmaker = line(this, "txtKmaker", PxRect(6000, 2940, 2115, 330), L, 1);

    Caption(this, QStringLiteral("単位"), PxRect(120, 3450, 1140, 270));
    comboTani = NewCtl<QComboBox>(this, "comboTani", PxRect(1320, 3420, 2535, 345));
    Caption(this, QStringLiteral("内容量"), PxRect(120, 3870, 1140, 270));
    txtNaiyou = line(this, "txtNaiyou", PxRect(1320, 3840, 1095, 330), R, 0);
    Caption(this, QStringLiteral("/ 総量"), PxRect(2760, 3900, 780, 270));
    txtSouryou = line(this, "txtSouryou", PxRect(3600, 3840, 1095, 330), R, 0);
    Caption(this, QStringLiteral("増え率"), PxRect(120, 4290, 1140, 270));
    txtFue = line(this, "txtFue", PxRect(1320, 4260, 1095, 330), R, 0);
    Caption(this, QStringLiteral("倍"), PxRect(2520, 4320, 300, 270));
    Caption(this, QStringLiteral("食品コード"), PxRect(120, 4890, 1140, 270));
    txtSZcode = line(this, "txtSZcode", PxRect(1320, 4860, 1095, 330), C, 0);
    Caption(this, QStringLiteral("改訂"), PxRect(2640, 4890, 540, 270));
    txtHan = line(this, "txtHan", PxRect(3240, 4860, 495, 330), C, -1);
    Caption(this, QStringLiteral("発注単位"), PxRect(120, 5370, 1140, 270));
    comboSTani = NewCtl<QComboBox>(this, "comboSTani", PxRect(1320, 5340, 2535, 345));
    Caption(this, QStringLiteral("入り数"), PxRect(4200, 5370, 780, 270));
    txtIri = line(this, "txtIri", PxRect(5040, 5340, 1215, 330), C, 0);
    Caption(this, QStringLiteral("仕入先"), PxRect(120, 5990, 1140, 270));
    // Read-only display; it changes only in LoadZairyou and chooseSupplier, while the id itself
    // lives in shiire_.
    lblShiire = NewCtl<QLabel>(this, "lblShiire", PxRect(1320, 5940, 3615, 375));
    lblShiire->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblShiire->setAutoFillBackground(true);
    {
        QPalette p = lblShiire->palette();
        p.setColor(QPalette::Window, basSub::ToQColor(Schema::kColorWindow));
        lblShiire->setPalette(p);
    }
    cmdSiire = NewButton(this, "cmdSiire", QStringLiteral("仕入先選択"), PxRect(5040, 5940, 1455, 375));

    // Market price.
    auto* fraShikyou =
        NewCtl<QGroupBox>(this, "fraShikyou", PxRect(5400, 1140, 2655, 1395), QStringLiteral("市況"));
    Caption(fraShikyou, QStringLiteral("コード"), PxRect(120, 330, 840, 270));
    txtScode = line(fraShikyou, "txtScode", PxRect(960, 300, 1455, 330), C, -1);
    Caption(fraShikyou, QStringLiteral("価格"), PxRect(120, 690, 840, 270));
    txtSikyou = line(fraShikyou, "txtSikyou", PxRect(960, 660, 1455, 330), R, -1);
    Caption(fraShikyou, QStringLiteral("更新日"), PxRect(120, 1050, 840, 270));
    // Display only; rowFromWindow parses it back with the same yyyy/MM/dd format, so an empty
    // label gives an invalid date.
    lblSdate = NewCtl<QLabel>(fraShikyou, "lblSdate", PxRect(960, 1020, 1455, 330));
    lblSdate->setAlignment(Qt::AlignCenter);
    lblSdate->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblSdate->setAutoFillBackground(true);
    // Shares the supplier label's palette, so both read-only fields get the window colour.
    lblSdate->setPalette(lblShiire->palette());

    // Price.
    auto* fraKakaku =
        NewCtl<QGroupBox>(this, "fraKakaku", PxRect(6720, 3480, 2775, 2415), QStringLiteral("価格"));
    // The index of each kind is the stored KTYPE: LoadZairyou checks optKakaku[KTYPE] and
    // rowFromWindow reads the index back.
    const char* const kinds[] = {"Kg/㍑あたり", "1ヶあたり", "指定量あたり"};
    for (int i = 0; i < 3; ++i) {
        auto* o = NewCtl<QRadioButton>(fraKakaku, "optKakaku", PxRect(120, 300 + 300 * i, 1815, 225),
                                       QString::fromUtf8(kinds[i]));
        optKakaku << o;
        // Only the button being turned on acts; the one turned off also emits toggled(false) and
        // is ignored.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on) return;
            showPriceKind(i);
            // A price kind chosen by the user counts as a change.
            if (applying_ == 0) changed_ = true;
        });
    }
    Caption(fraKakaku, QStringLiteral("単価"), PxRect(360, 1350, 600, 270));
    txtKakaku = line(fraKakaku, "txtKakaku", PxRect(960, 1320, 1455, 330), R, -1);
    // lblKKG and txtKakakuW are enabled only for kind 2 (指定量あたり), by showPriceKind.
    lblKKG = Caption(fraKakaku, QStringLiteral("指定量"), PxRect(240, 1830, 720, 270));
    lblKKG->setObjectName(QStringLiteral("lblKKG"));
    txtKakakuW = line(fraKakaku, "txtKakakuW", PxRect(960, 1800, 1455, 330), R, -1);

    {
        // Blocked so that showPriceKind does not run now: lblEiyouGuide, which it writes to, is
        // created only further below.
        const QSignalBlocker b(optKakaku[0]);
        optKakaku[0]->setChecked(true);
    }
    chkTrans = NewCtl<QCheckBox>(this, "chkTrans", PxRect(7740, 6120, 1575, 255), QStringLiteral("常時公開"));

    // Nutrients.
    auto* fraEiyou =
        NewCtl<QGroupBox>(this, "fraEiyou", PxRect(120, 6540, 9375, 2535), QStringLiteral("栄養データ"));
    Caption(fraEiyou, QStringLiteral("単位重量"), PxRect(240, 360, 960, 270));
    // Starts at 1, the usual unit weight named in the guide caption next to it.
    txtTw = line(fraEiyou, "txtTw", PxRect(1200, 300, 1095, 330), R, -1, QStringLiteral("1"));
    lblEiyouGuide = Caption(fraEiyou, QStringLiteral("(通常は1、単位が個などの場合その重量g)"),
                            PxRect(2400, 360, 5400, 270));
    lblEiyouGuide->setObjectName(QStringLiteral("lblEiyouGuide"));
    Caption(fraEiyou, QStringLiteral("※数値は100gあたり"), PxRect(5280, 2160, 2400, 270));
    // The first grid holds nutrients 0–7 in 8 columns and the second holds 8–16 in 9 columns.
    for (int g = 0; g < 2; ++g) {
        auto* grid = NewCtl<Grid>(fraEiyou, g == 0 ? "VSFlexGrid1" : "VSFlexGrid2",
                                  PxRect(240, g == 0 ? 840 : 1500, 8775, 555));
        const int cols = g == 0 ? 8 : 9;
        grid->setRows(2);
        grid->setCols(cols);
        grid->setFixedRows(1);
        grid->setRowHeightTwips(0, 255);
        grid->setRowHeightTwips(1, 270);
        grid->setFont(basSub::DesignFont(9));
        grid->setTextElideMode(Qt::ElideNone);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The strip keeps to its frame: a value that needs more room than
        // its column takes it from the columns whose texts need less, so that
        // the largest values the cells take show whole.
        grid->setKeepWidth(true);
        for (int c = 0; c < cols; ++c) {
            // Worked: g 1, c 6 gives idx 14, whose column is widened to 1320; idx 15 gets 960, and
            // the rest get 1080 in the first grid and 900 in the second.
            const int idx = g * 8 + c;
            int w = g == 0 ? 1080 : 900;
            if (idx == 14) w = 1320;
            if (idx == 15) w = 960;
            grid->setColWidthTwips(c, w);
            grid->setTextMatrix(0, c, QString::fromUtf8(kHeaders[idx]));
            grid->setCellAlignment(0, c, Qt::AlignCenter);
            grid->setCellAlignment(1, c, Qt::AlignRight | Qt::AlignVCenter);
            // Only the value row is editable; row 0 is the fixed header.
            grid->setCellEditable(1, c, true);
        }
        // Lets onEiyouEdit refuse the typed text or rewrite it before it lands in the cell.
        connect(grid, &Grid::validateEdit, this, [this, grid](int, int col, QString* text, bool* cancel) {
            onEiyouEdit(grid, col, text, cancel);
        });
        // After an accepted edit, all cells are redrawn from eiyou_, so what they show always
        // comes from the kept value.
        connect(grid, &Grid::afterEdit, this, [this](int, int) {
            changed_ = true;
            CanoEiyou();
        });
        connect(grid, &QTableWidget::currentCellChanged, this, [grid](int row, int col) {
            // Tab walks the value cells; from the last one it leaves the grid.
            grid->setTabKeyNavigation(!(row == grid->Rows() - 1 && col == grid->Cols() - 1));
        });
        (g == 0 ? VSFlexGrid1 : VSFlexGrid2) = grid;
    }

    cmdColor = NewButton(this, "cmdColor", QStringLiteral("色設定"), PxRect(8400, 120, 1215, 375));
    cmdAddNew = NewButton(this, "cmdAddNew", QStringLiteral("新規登録"), PxRect(8400, 720, 1215, 615));
    cmdRegist = NewButton(this, "cmdRegist", QStringLiteral("上書登録"), PxRect(8400, 1440, 1215, 615));
    // 上書登録 stays disabled until setCurCode loads an existing row, so without one the window can
    // only add.
    cmdRegist->setEnabled(false);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("閉じる"), PxRect(8400, 2280, 1215, 375));

    // Frames drawn behind the grade row, the price group and the order-unit and supplier rows;
    // lower() keeps them under the controls they surround.
    const QRect shapes[] = {PxRect(2040, 2640, 6195, 735), PxRect(6660, 3420, 2895, 2535),
                            PxRect(1260, 5280, 5115, 495), PxRect(1260, 5880, 3735, 555)};
    for (int i = 0; i < 4; ++i) {
        auto* s = new ShapeBox(this);
        s->setObjectName(QStringLiteral("shpKM%1").arg(i + 1));
        s->setGeometry(shapes[i]);
        s->lower();
    }

    // A grid the focus comes to starts at its first value cell; the focus
    // coming back from the grid's own cell editor is no arrival (Tab walks on
    // from the edited cell).
    for (Grid* g : {VSFlexGrid1, VSFlexGrid2})
        connect(qApp, &QApplication::focusChanged, g, [g](QWidget* old, QWidget* now) {
            // Worked: Tab from txtTw into VSFlexGrid1 selects row 1, column 0; focus returning
            // from that grid's editor has old inside the grid, so nothing moves.
            if (now == g && !(old && g->isAncestorOf(old))) g->setRowCol(1, 0);
        });

    // Tab order of the design.
    QWidget* order[] = {txtName,      txtPname,     comboKind2,   comboKind,   txtHakiR,   txtBudom,
                        txtKtani,     txtKtanka,    txtKikaku,    txtKmaker,   comboTani,  txtNaiyou,
                        txtSouryou,   txtSZcode,    txtHan,       comboSTani,  txtIri,     cmdSiire,
                        optKakaku[0], optKakaku[1], optKakaku[2], txtKakaku,   txtKakakuW, txtScode,
                        txtSikyou,    txtTw,        VSFlexGrid1,  VSFlexGrid2, cmdColor,   cmdAddNew,
                        cmdRegist,    cmdCancel,    txtFue,       chkTrans};
    // Chains each widget to the next; txtFue and chkTrans come after the buttons.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(comboKind2, &QComboBox::currentIndexChanged, this, &frmZairyou::onKind2Chosen);
    // Every index change sets changed_, loads included, but LoadZairyou and setBunrui clear it
    // afterwards; the touched flag records only the user's choices, which rowFromWindow and
    // CheckInput rely on.
    connect(comboKind, &QComboBox::currentIndexChanged, this, [this](int) {
        changed_ = true;
        if (applying_ == 0) bunTouched_ = true;
    });
    connect(comboTani, &QComboBox::currentIndexChanged, this, [this](int) {
        changed_ = true;
        if (applying_ == 0) taniTouched_ = true;
    });
    connect(comboSTani, &QComboBox::currentIndexChanged, this, [this](int) {
        changed_ = true;
        if (applying_ == 0) staniTouched_ = true;
    });
    connect(chkTrans, &QCheckBox::toggled, this, [this](bool) {
        if (applying_ == 0) changed_ = true;
    });
    // Lets eventFilter copy the name into an empty print name when the name box loses focus.
    txtName->installEventFilter(this);
    connect(cmdColor, &QPushButton::clicked, this, &frmZairyou::chooseColor);
    connect(cmdSiire, &QPushButton::clicked, this, &frmZairyou::chooseSupplier);
    connect(cmdAddNew, &QPushButton::clicked, this, &frmZairyou::onAddNew);
    connect(cmdRegist, &QPushButton::clicked, this, &frmZairyou::onRegist);
    // 閉じる keeps nothing, so a price it leaves behind is not checked.
    Etext::SetCausesValidation(cmdCancel, false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmZairyou::onCancel);
    // Enabled only when a selection window factory is registered; chooseSupplier checks the same
    // factory again.
    cmdSiire->setEnabled(static_cast<bool>(WindowLinks::links().select));
}

// A user change of food group counts as touching the class, because the refill can change
// comboKind. During setBunrui and LoadZairyou cascade_ is off, since SetBunCombo fills both lists
// itself; index -1 (an emptied list) refills nothing.
void frmZairyou::onKind2Chosen(int index) {
    if (applying_ == 0) bunTouched_ = true;
    if (!cascade_ || index < 0) return;
    basFile::SetSubKindCombo(0, comboKind, comboKind2->itemData(index).toInt());
}

bool frmZairyou::eventFilter(QObject* o, QEvent* e) {
    // Only an empty print name is filled, so one already typed is kept; the event still goes on to
    // the base filter.
    if (o == txtName && e->type() == QEvent::FocusOut && txtPname->text().isEmpty())
        txtPname->setText(txtName->text());
    return QDialog::eventFilter(o, e);
}

// bcolor_ is what rowFromWindow stores as BCOLOR; the palette only shows it.
void frmZairyou::setNameColor(int color) {
    bcolor_ = color;
    QPalette p = txtName->palette();
    p.setColor(QPalette::Base, basSub::ToQColor(color));
    txtName->setPalette(p);
}

// Kind 2 enables the amount entry, and kind 1 changes the guide to ask for the weight of one
// piece.
void frmZairyou::showPriceKind(int kind) {
    const bool w = kind == 2;
    lblKKG->setEnabled(w);
    txtKakakuW->setEnabled(w);
    QPalette p = txtKakakuW->palette();
    p.setColor(QPalette::Base, basSub::ToQColor(w ? Schema::kColorWindow : kButtonFace));
    txtKakakuW->setPalette(p);
    lblEiyouGuide->setText(kind == 1 ? QStringLiteral("(1ヶあたりの重量を入力します)")
                                     : QStringLiteral("(通常1を指定します)"));
}

// Presets the class of a new ingredient with applying_ raised and cascade_ off, so no flag is
// touched and no refill runs; changed_ is cleared because a preset is no edit.
void frmZairyou::setBunrui(int classId) {
    ++applying_;
    cascade_ = false;
    basFile::SetBunCombo(comboKind2, 1, comboKind, 0, classId);
    cascade_ = true;
    --applying_;
    changed_ = false;
}

void frmZairyou::setCurCode(int id) {
    cmdRegist->setEnabled(true);
    LoadZairyou(id);
}

void frmZairyou::LoadZairyou(int id) {
    // When no row comes back, the widgets keep their content and curCode_ is unchanged, but every
    // change flag below is still cleared.
    const std::optional<ZMasterRow> row = basZMaster::Load(id);
    ++applying_;
    if (row) {
        const ZMasterRow& r = *row;
        stored_ = r;
        txtName->setText(r.NAME);
        txtPname->setText(r.PNAME);
        txtKikaku->setText(r.KIKAKU);
        txtKtanka->setText(r.KTANKA);
        txtKtani->setText(r.KTANI);
        txtKmaker->setText(r.MAKER);
        txtSZcode->setText(r.CODE);
        txtScode->setText(r.SCODE);
        cascade_ = false;
        basFile::SetBunCombo(comboKind2, 1, comboKind, 0, r.BUNRUI.value_or(0));
        cascade_ = true;
        // 15 significant digits keep short values short: 0.1 shows as "0.1" rather than the
        // 17-digit expansion.
        auto num = [](double v) { return QString::number(v, 'g', 15); };
        txtHakiR->setText(num(r.HAKI));
        txtHan->setText(num(r.TBL));
        txtTw->setText(r.TW.toString());
        txtKakaku->setText(r.KAKAKU.toString());
        txtKakakuW->setText(num(r.KAKAKUW));
        txtSikyou->setText(r.SIKYOU.toString());
        txtIri->setText(num(r.IRI));
        txtNaiyou->setText(num(r.NAIYOU));
        txtSouryou->setText(num(r.SOURYOU));
        txtFue->setText(r.FUE.toString());
        txtBudom->setText(QString::number(static_cast<double>(r.BUDOM), 'g', 7));
        // An absent code leaves the list as it is; rowFromWindow then keeps the stored nullopt
        // unless the user picks one.
        if (r.TANI) basSub::SetComboByData(comboTani, *r.TANI);
        if (r.STANI) basSub::SetComboByData(comboSTani, *r.STANI);
        lblSdate->setText(r.SKDATE.isValid() ? r.SKDATE.toString(QStringLiteral("yyyy/MM/dd")) : QString());
        // A KTYPE outside 0–2 leaves the current kind checked.
        if (r.KTYPE >= 0 && r.KTYPE < optKakaku.size()) {
            optKakaku[r.KTYPE]->setChecked(true);
            // Called directly because checking a button that is already checked emits no toggle.
            showPriceKind(r.KTYPE);
        }
        shiire_ = r.SHIIRE;
        lblShiire->setText(r.SHIIRE == -1 ? QString() : basFile::GetSMasterName(r.SHIIRE));
        chkTrans->setChecked(r.NETP);
        eiyou_ = r.eiyou;
        CanoEiyou();
        // A stored 0 is shown as basFile::RGB(255,255,255), which also becomes bcolor_ and so is
        // what the next save writes.
        setNameColor(r.BCOLOR == 0 ? basFile::RGB(255, 255, 255) : r.BCOLOR);
        // Values not shown in any widget; rowFromWindow carries them through unchanged on an
        // overwrite.
        held_.HKAKAKU = r.HKAKAKU;
        held_.HKTANKA = r.HKTANKA;
        held_.HKIKAKU = r.HKIKAKU;
        held_.HMAKER = r.HMAKER;
        held_.HID2 = r.HID2;
        texts_->Cano();
        curCode_ = id;
    }
    --applying_;
    changed_ = false;
    bunTouched_ = taniTouched_ = staniTouched_ = false;
    texts_->ClrModiFlag();
}

Grid* frmZairyou::gridOf(int index, int& col) const {
    // Worked: index 10 gives column 2 of VSFlexGrid2; index 7 gives column 7 of VSFlexGrid1.
    col = index < 8 ? index : index - 8;
    return index < 8 ? VSFlexGrid1 : VSFlexGrid2;
}

void frmZairyou::CanoEiyou() {
    for (int i = 0; i < kEiyouCount; ++i) {
        int col = 0;
        Grid* g = gridOf(i, col);
        const auto& v = eiyou_[static_cast<size_t>(i)];
        // A nutrient without a value shows an empty cell rather than 0.
        g->setTextMatrix(1, col, v ? basSub::EiyouText(*v, i) : QString());
    }
}

void frmZairyou::onEiyouEdit(Grid* g, int col, QString* text, bool* cancel) {
    // Maps the column back to the nutrient index, the inverse of gridOf.
    const int i = g == VSFlexGrid1 ? col : col + 8;
    if (i < 0 || i >= kEiyouCount) return;
    // The cell confirmed as shown keeps the value it stands for (0.3μg shows
    // as 0μg).
    if (*text == g->TextMatrix(1, col)) return;
    std::optional<double> v;
    QString why;
    // A refused entry shows its reason and cancels the edit, so the cell stays in editing with the
    // typed text.
    if (!basSub::ReadEiyouEntry(*text, i, &v, &why)) {
        MsgBox::show(why, kInputErr, QMessageBox::Ok, QMessageBox::Information, this);
        *cancel = true;
        return;
    }
    // Keeps the exact value in eiyou_ and puts its rounded display text in the cell; an entry read
    // as no value gives nullopt and an empty cell.
    eiyou_[static_cast<size_t>(i)] = v;
    *text = v ? basSub::EiyouText(*v, i) : QString();
}

void frmZairyou::chooseColor() {
    QColorDialog dlg(basSub::ToQColor(bcolor_), this);
    dlg.setObjectName(QStringLiteral("CommonDialog1"));
    // Cancelling the dialog leaves the colour and changed_ as they were.
    if (dlg.exec() != QDialog::Accepted) return;
    const QColor c = dlg.currentColor();
    setNameColor(basFile::RGB(c.red(), c.green(), c.blue()));
    changed_ = true;
}

void frmZairyou::chooseSupplier() {
    const auto& open = WindowLinks::links().select;
    if (!open) return;
    int sel = -1;
    {
        // The selection window is destroyed at the end of this block, before the label is updated.
        std::unique_ptr<WindowLinks::SelectWindow> w = open();
        w->SetMode(2, 0);
        if (shiire_ != -1) w->setSelID(shiire_);
        w->exec();
        sel = w->SelID();
    }
    // -1 from SelID means nothing was chosen, so the current supplier stays.
    if (sel == -1) return;
    // Choosing the supplier already set is not counted as a change.
    if (sel != shiire_) changed_ = true;
    shiire_ = sel;
    lblShiire->setText(basFile::GetSMasterName(sel));
}

bool frmZairyou::isModified() const {
    // Combines flags set by handlers (lists, options, grids, colour, supplier) with the text set's
    // own modified marks.
    return changed_ || texts_->ModiFlag();
}

ZMasterRow frmZairyou::rowFromWindow() const {
    ZMasterRow r;
    r.NAME = txtName->text();
    r.PNAME = txtPname->text();
    // Worked: a loaded row with TANI 7 that comboTani no longer lists, left untouched, still
    // writes 7; a new row with an empty list writes nullopt, which CheckInput then refuses.
    auto chosen = [](QComboBox* c, bool touched, const std::optional<int>& stored, bool loaded) {
        // A stored code that the list no longer offers stays unless the user chose another.
        if (loaded && !touched) return stored;
        return c->count() > 0 ? std::optional<int>(basSub::GetComboData(c)) : std::nullopt;
    };
    const bool loaded = stored_.has_value();
    r.BUNRUI = chosen(comboKind, bunTouched_, loaded ? stored_->BUNRUI : std::nullopt, loaded);
    r.TANI = chosen(comboTani, taniTouched_, loaded ? stored_->TANI : std::nullopt, loaded);
    r.STANI = chosen(comboSTani, staniTouched_, loaded ? stored_->STANI : std::nullopt, loaded);
    r.HAKI = basSub::NzZero(txtHakiR->text());
    r.KIKAKU = txtKikaku->text();
    r.MAKER = txtKmaker->text();
    r.KTANKA = txtKtanka->text();
    r.KTANI = txtKtani->text();
    r.CODE = txtSZcode->text();
    r.TBL = basSub::NzZero(txtHan->text());
    r.TW = basSub::ValCy(txtTw->text());
    r.KAKAKU = basSub::ValCy(txtKakaku->text());
    r.KAKAKUW = basSub::NzZero(txtKakakuW->text());
    // GetOptIndex's result is clamped so that no checked button still yields kind 0.
    r.KTYPE = std::max(0, basSub::GetOptIndex(optKakaku));
    r.SHIIRE = shiire_;
    r.SCODE = txtScode->text();
    r.SIKYOU = basSub::ValCy(txtSikyou->text());
    r.SKDATE = QDate::fromString(lblSdate->text(), QStringLiteral("yyyy/MM/dd"));
    r.IRI = basSub::NzZero(txtIri->text());
    r.NAIYOU = basSub::NzZero(txtNaiyou->text());
    r.SOURYOU = basSub::NzZero(txtSouryou->text());
    r.FUE = basSub::ValCy(txtFue->text());
    r.BUDOM = static_cast<float>(basSub::NzZero(txtBudom->text()));
    r.NETP = chkTrans->isChecked();
    // The exact values, not the rounded cell texts.
    r.eiyou = eiyou_;
    r.BCOLOR = bcolor_;
    r.HKAKAKU = held_.HKAKAKU;
    r.HKTANKA = held_.HKTANKA;
    r.HKIKAKU = held_.HKIKAKU;
    r.HMAKER = held_.HMAKER;
    r.HID2 = held_.HID2;
    return r;
}

bool frmZairyou::CheckInput(bool addNew) {
    auto refuse = [this](const QString& text) {
        MsgBox::show(text, kInputErr, QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    };
    // Every box checked and made canonical first (full-width digits read as
    // ASCII); one out of its range keeps the focus and nothing is stored.
    if (!texts_->CheckAll()) return false;
    // A nutrient still being typed belongs to the entries; one refused keeps
    // its cell in editing and nothing is stored.
    for (Grid* g : {VSFlexGrid1, VSFlexGrid2})
        if (!g->commitEdit()) return false;
    if (txtName->text().isEmpty()) return refuse(QStringLiteral("材料名を入力してください。"));
    if (txtPname->text().isEmpty()) return refuse(QStringLiteral("印刷材料名を入力してください。"));
    const ZMasterRow r = rowFromWindow();
    // A missing choice is refused unless it is a loaded value left untouched, which may
    // legitimately be empty.
    if (!r.BUNRUI && !(stored_ && !bunTouched_)) return refuse(QStringLiteral("分類を選択してください。"));
    if (!r.TANI && !(stored_ && !taniTouched_)) return refuse(QStringLiteral("単位を選択してください。"));
    if (!r.STANI && !(stored_ && !staniTouched_))
        return refuse(QStringLiteral("発注単位を選択してください。"));
    // A problem from basZMaster::Check is reported by its column caption: as too long with its
    // width, as a number out of range, or else with its own message.
    if (const auto p = basZMaster::Check(r)) {
        const QString cap = ColumnCaption(p->column);
        if (p->tooLong)
            return refuse(QStringLiteral("%1は%2文字以内で入力してください。").arg(cap).arg(p->width));
        if (p->number) return refuse(QStringLiteral("%1の値が範囲を超えています。").arg(cap));
        return refuse(p->message);
    }
    // Only a new registration checks for a duplicate name; an overwrite may keep its own name.
    if (!addNew) return true;
    const std::optional<int> other = basFile::GetZMasterID(txtName->text());
    if (!other) return true;
    // The message names the class of the row that already has the name.
    return refuse(QStringLiteral("同じ名前のデータがすでに登録されています。\r\n分類[%1]")
                      .arg(basFile::GetZKindText(*other)));
}

bool frmZairyou::SaveZairyou(int target) {
    ZMasterRow r = rowFromWindow();
    // -1 asks basZMaster::Save for a new row; any other id overwrites that row.
    if (target == -1) {
        // A new row starts without head-office values.
        const ZMasterRow fresh;
        r.HKAKAKU = fresh.HKAKAKU;
        r.HKTANKA = fresh.HKTANKA;
        r.HKIKAKU = fresh.HKIKAKU;
        r.HMAKER = fresh.HMAKER;
        r.HID2 = fresh.HID2;
    }
    try {
        // Save returns the row's id, which the opener reads through CurCode; on a DbError the
        // error is shown and curCode_ keeps its old value.
        curCode_ = basZMaster::Save(r, target);
    } catch (const DbError& e) {
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
        return false;
    }
    // After a new row is saved, held_ is emptied so that later saves from this window carry no
    // head-office values either.
    if (target == -1) held_ = ZMasterRow{};
    changed_ = false;
    texts_->ClrModiFlag();
    return true;
}

void frmZairyou::onAddNew() {
    // acceptSaved runs only after both the check and the save succeed; any refusal keeps the
    // dialog open with the input intact.
    if (CheckInput(true) && SaveZairyou(-1)) {
        acceptSaved();
    }
}

void frmZairyou::onRegist() {
    // Overwrites the row loaded by setCurCode, whose id is in curCode_.
    if (CheckInput(false) && SaveZairyou(curCode_)) {
        acceptSaved();
    }
}

void frmZairyou::discarded() {
    // Makes CurCode report -1, the opener's sign that nothing was saved.
    curCode_ = -1;
}
