/*
 * Builds the work-instruction editor from design coordinates in twips and keeps a merged grid in
 * step with SagyouData. SetID loads the data, fills the labels, text boxes and grid, then clears
 * the modified flags. Each cell edit goes to data_.SetCell, and the whole group of that line is
 * rewritten from the data. Print and Close both save through SaveData first. done stores the
 * window position and the frame option, and resizeEvent keeps the grid and both frames at their
 * design distances from the window's edges.
 */
#include "print/frmSagyou.h"

#include "print/frmSagyouPrint.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;
using namespace Sagyou;

namespace {

// Registry place and section under which the window position and the frame option are stored.
const QString kPlaceKey = QStringLiteral("SAGYOU");
const QString kSection = QStringLiteral("SGYO");
const QString kWakuKey = QStringLiteral("WAKUF");
// Design size in twips, applied before the gaps are measured.
constexpr int kDesignW = 15075, kDesignH = 9480;

struct ColDesign {
    const char* caption;
    int width; // twips
    Qt::Alignment align;
};
// One entry per grid column, in column-index order: header caption, width in twips and the
// alignment of the data rows.
const ColDesign kCols[ColCount] = {
    {"献 立 名", 1680, Qt::AlignLeft}, {"BT", 795, Qt::AlignRight},      {"盛付量", 795, Qt::AlignRight},
    {"材 料 名", 1995, Qt::AlignLeft}, {"業 者", 1005, Qt::AlignLeft},   {"価格", 750, Qt::AlignLeft},
    {"規 格", 1905, Qt::AlignLeft},    {"使用量", 1140, Qt::AlignRight}, {"発注量", 1140, Qt::AlignRight},
    {"仕込指示", 1800, Qt::AlignLeft}, {"冷蔵", 600, Qt::AlignHCenter},  {"冷凍", 600, Qt::AlignHCenter},
    {"常温", 600, Qt::AlignHCenter},   {"仕込", 900, Qt::AlignHCenter},  {"在庫数", 705, Qt::AlignRight},
};

} // namespace

frmSagyou::frmSagyou(QWidget* parent) : QDialog(parent) {
    basSub::SetupWindow(this, QStringLiteral("frmSagyou"), QStringLiteral("作業指示表"),
                        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The design size comes first, so the gaps below are measured on the design layout before the
    // window is maximized or set to 1024 by 740.
    resize(Px(kDesignW), Px(kDesignH));
    buildControls();
    setupGrid();
    gridRightGap_ = width() - VSFlexGrid1->geometry().right() - 1;
    gridBottomGap_ = height() - VSFlexGrid1->geometry().bottom() - 1;
    frame1RightGap_ = width() - Frame1->x();
    frame2BottomGap_ = height() - Frame2->y();

    // Only a screen of exactly 1024 by 768 gets a maximized window; LoadWinPos may still move or
    // size it below.
    if (basSub::ScreenSize() == QSize(1024, 768)) {
        move(0, 0);
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(1024, 740);
    }
    // Tracks edits in the four text boxes so that SaveData can pass whether they changed.
    ext_ = std::make_unique<clsExtTexts>();
    ext_->Add(txtTantou, 0);
    ext_->Add(txtMori, 1);
    ext_->Add(txtTitle1, 0);
    ext_->Add(txtTitle2, 0);
    basSub::SetFont(this);
    basSub::LoadWinPos(kPlaceKey, this);
    // A missing setting reads as "1", so the frame box starts checked.
    chkWaku->setChecked(basSub::GetSetting(kSection, kWakuKey, QStringLiteral("1")).toInt() != 0);
}

frmSagyou::~frmSagyou() = default;

void frmSagyou::buildControls() {
    auto boxLabel = [this](const char* name, QRect r, Qt::Alignment a) {
        // A boxed label, vertically centred with the given horizontal alignment.
        auto* l = NewCtl<QLabel>(this, name, r);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(a | Qt::AlignVCenter);
        return l;
    };
    lblDate = boxLabel("lblDate", PxRect(120, 120, 2175, 375), Qt::AlignHCenter);
    lblKind = boxLabel("lblKind", PxRect(2400, 120, 3495, 375), Qt::AlignLeft);
    lblSyoku = boxLabel("lblSyoku", PxRect(6000, 120, 2175, 375), Qt::AlignLeft);

    Frame1 = NewCtl<QFrame>(this, "Frame1", PxRect(8160, 0, 6795, 855));
    chkWaku =
        NewCtl<QCheckBox>(Frame1, "chkWaku", PxRect(120, 60, 2400, 300), QStringLiteral("下の枠を描く"));
    chkWaku->setChecked(true);
    lblTantou = NewCtl<QLabel>(Frame1, "lblTantou", PxRect(120, 480, 495, 270), QStringLiteral("担当"));
    txtTantou = NewCtl<QLineEdit>(Frame1, "txtTantou", PxRect(660, 450, 2940, 330));
    // The length limit comes from the TANTOU column of RECIPE.
    basSub::SetMaxLen(txtTantou, QStringLiteral("RECIPE"), QStringLiteral("TANTOU"));
    cmdPrint = NewButton(Frame1, "cmdPrint", QStringLiteral("印刷"), PxRect(3840, 180, 1335, 495));
    cmdClose = NewButton(Frame1, "cmdClose", QStringLiteral("閉じる"), PxRect(5340, 180, 1335, 495));

    VSFlexGrid1 = NewCtl<Grid>(this, "VSFlexGrid1", PxRect(120, 960, 14835, 6240));

    Frame2 = NewCtl<QFrame>(this, "Frame2", PxRect(120, 7320, 14835, 2040));
    lblMori = NewCtl<QLabel>(Frame2, "lblMori", PxRect(0, 0, 300, 1800), QStringLiteral("盛付手順"));
    lblMori->setWordWrap(true);
    lblMori->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    txtMori = NewCtl<QPlainTextEdit>(Frame2, "txtMori", PxRect(360, 0, 9375, 2040));
    txtMori->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMori->setTabChangesFocus(true);
    cmdAjiNull = NewButton(Frame2, "cmdAjiNull", QStringLiteral("調味料の発注量を空白にする"),
                           PxRect(9960, 0, 3735, 495));
    // Kept for the sheet's titles: loaded and written back, never shown.
    lblTitle1 =
        NewCtl<QLabel>(Frame2, "lblTitle1", PxRect(9960, 720, 1095, 270), QStringLiteral("タイトル 1"));
    txtTitle1 = NewCtl<QLineEdit>(Frame2, "txtTitle1", PxRect(11100, 690, 2595, 330));
    lblTitle2 =
        NewCtl<QLabel>(Frame2, "lblTitle2", PxRect(9960, 1140, 1095, 270), QStringLiteral("タイトル 2"));
    txtTitle2 = NewCtl<QLineEdit>(Frame2, "txtTitle2", PxRect(11100, 1110, 2595, 330));
    basSub::SetMaxLen(txtTitle1, QStringLiteral("RECIPE"), QStringLiteral("FTTL1"));
    basSub::SetMaxLen(txtTitle2, QStringLiteral("RECIPE"), QStringLiteral("FTTL2"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblTitle1, txtTitle1, lblTitle2, txtTitle2})
        w->hide();

    connect(cmdPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { Close(); });
    connect(cmdAjiNull, &QPushButton::clicked, this, [this] { AjiNull(); });
}

void frmSagyou::setupGrid() {
    Grid* g = VSFlexGrid1;
    g->setCols(ColCount);
    // Only the header row exists until SetGrid sizes the grid to the lines.
    g->setRows(1);
    g->setFixedRows(1);
    for (int c = 0; c < ColCount; ++c) {
        g->setColWidthTwips(c, kCols[c].width);
        g->setTextMatrix(0, c, QString::fromUtf8(kCols[c].caption));
        g->setCellAlignment(0, c, Qt::AlignCenter);
    }
    // The dish name, batch count and serving weight stand once beside the
    // lines of a dish.
    g->setMergeCol(ColBT, true);
    g->setMergeCol(ColMori, true);
    g->setMergeCol(ColName, true);
    g->setMergeCells(true);

    connect(g, &Grid::beforeEdit, this, [](int, int c, bool* cancel) {
        // Columns that are not editable never open an editor.
        if (!Editable(c)) *cancel = true;
    });
    connect(g, &Grid::startEdit, this, [this](int r, int c, QString* text) {
        // Grid row r is line r-1, since row 0 holds the captions. A name edit starts from the
        // data's name text rather than from the merged cell's text.
        if (QLineEdit* ed = VSFlexGrid1->cellEditor()) basSub::SetMaxLen(ed, ColWidth(c));
        if (c == ColName) *text = data_.NameText(r - 1);
    });
    connect(g, &Grid::afterEdit, this, [this](int r, int c) { onAfterEdit(r, c); });
    connect(g, &Grid::rowColChange, this, [this] { basSub::SetIme(VSFlexGrid1, 1); });
    connect(g, &Grid::mouseMoveCell, this, [this](int r, int c) {
        // Data rows show their full text as a tooltip.
        if (r >= 1 && c >= 0) VSFlexGrid1->setToolTipText(VSFlexGrid1->TextMatrix(r, c));
    });
}

void frmSagyou::SetID(int id) {
    data_.Load(id);
    lblDate->setText(data_.DateText());
    lblKind->setText(data_.KindName);
    lblSyoku->setText(data_.SyokuText());
    txtTantou->setText(data_.Loaded.Tantou);
    // The box breaks lines at LF; the column keeps CR LF.
    QString mori = data_.Loaded.Tejun;
    mori.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mori.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    txtMori->setPlainText(mori);
    txtTitle1->setText(data_.Loaded.Title1);
    txtTitle2->setText(data_.Loaded.Title2);
    SetGrid();
    // Cleared last, so filling the boxes does not count as an edit.
    ext_->ClrModiFlag();
}

void frmSagyou::SetGrid() {
    Grid* g = VSFlexGrid1;
    // Redraw is off while every row is rewritten, and merges are recomputed once at the end.
    g->setRedraw(false);
    g->setRows(static_cast<int>(data_.Lines.size()) + 1);
    for (int c = 0; c < ColCount; ++c)
        g->setColAlignment(c, kCols[c].align | Qt::AlignVCenter, 1);
    // Rows are written group by group, since each row's cells depend on its group.
    for (const Group& grp : data_.Groups())
        for (int i = grp.first; i < grp.first + grp.count; ++i)
            SetRow(i, grp);
    g->updateMerges();
    g->setRedraw(true);
}

void frmSagyou::SetGroup(int line) {
    // Only the rows of the edited line's group are rewritten.
    const Group grp = data_.GroupOf(line);
    for (int i = grp.first; i < grp.first + grp.count; ++i)
        SetRow(i, grp);
    VSFlexGrid1->updateMerges();
}

void frmSagyou::SetRow(int line, const Group& grp) {
    Grid* g = VSFlexGrid1;
    const int r = line + 1;
    const RowCells cells = data_.Row(line, grp);
    for (int c = 0; c < ColCount; ++c) {
        g->setTextMatrix(r, c, cells.text[c]);
        g->setCellEditable(r, c, Editable(c));
    }
    // The ingredient cell's colour comes from the row data.
    g->setCellForeColor(r, ColZai, cells.zaiColor);
}

void frmSagyou::onAfterEdit(int r, int c) {
    Grid* g = VSFlexGrid1;
    const int line = r - 1;
    // The cell's text goes to the data first; the rows shown are then rebuilt from the data.
    data_.SetCell(line, c, g->TextMatrix(r, c));
    // The group shows what the lines now hold: a name for all its rows, the
    // computed quantity again for an emptied cell.
    SetGroup(line);
    // After an edit in the order to Skm columns, the cursor moves one row down unless it is on the
    // last row.
    if (c >= ColOrder && c <= ColSkm && r < g->Rows() - 1) g->setRowCol(r + 1, c);
}

void frmSagyou::AjiNull() {
    // The seasonings' order quantities are cleared in the data, then the whole grid is refilled.
    data_.ClearAgiOrders();
    SetGrid();
}

Texts frmSagyou::texts() const {
    Texts t;
    t.Tantou = txtTantou->text();
    t.Tejun = txtMori->toPlainText();
    // Turns LF back into CR LF, the reverse of SetID.
    t.Tejun.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    t.Title1 = txtTitle1->text();
    t.Title2 = txtTitle2->text();
    return t;
}

bool frmSagyou::SaveData() {
    // A cell still being typed in belongs to the edits.
    VSFlexGrid1->commitEdit();
    // Save receives the texts and whether they were modified.
    const SaveResult res = data_.Save(texts(), ext_->ModiFlag());
    if (!res.ok) {
        MsgBox::show(res.Message, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    // The flags are cleared only when something was written, so a later save still sees unsaved
    // text.
    if (res.wrote) ext_->ClrModiFlag();
    return true;
}

void frmSagyou::Print() {
    // The sheet reads the recipe from the database: it must hold the edits.
    if (!SaveData()) return;
    // The sheet opens modally with the frame option.
    frmSagyouPrint w(this);
    w.SetWaku(chkWaku->isChecked());
    w.SetID(data_.RecipeId);
    w.exec();
}

void frmSagyou::Close() {
    // When saving failed, only Yes to the discard question closes the window.
    if (!SaveData() &&
        MsgBox::show(QStringLiteral("データが変更されています。破棄しますか？"), QStringLiteral("破棄確認"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this) != QMessageBox::Yes)
        return;
    done(QDialog::Rejected);
}

void frmSagyou::reject() {
    // Esc and the close box take the same save-and-ask path.
    Close();
}

void frmSagyou::done(int r) {
    // Position and frame option are stored on every way out.
    basSub::SaveWinPos(kPlaceKey, this);
    basSub::SaveSetting(kSection, kWakuKey, chkWaku->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::done(r);
}

void frmSagyou::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (gridRightGap_ == 0 && gridBottomGap_ == 0) return; // still being built
    // Each part that no longer fits is left where it is.
    const int gw = width() - gridRightGap_ - VSFlexGrid1->x();
    if (gw > 0) VSFlexGrid1->resize(gw, VSFlexGrid1->height());
    const int gh = height() - gridBottomGap_ - VSFlexGrid1->y();
    if (gh > 0) VSFlexGrid1->resize(VSFlexGrid1->width(), gh);
    // Frame1 keeps its distance from the right edge and Frame2 its distance from the bottom edge.
    const int f1 = width() - frame1RightGap_;
    if (f1 >= 0) Frame1->move(f1, Frame1->y());
    const int f2 = height() - frame2BottomGap_;
    if (f2 >= 0) Frame2->move(Frame2->x(), f2);
}
