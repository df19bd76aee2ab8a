/*
 * Edits one code table, chosen by SetMode's kind 0 to 8. items_ holds the whole table, and view_
 * holds the grid's rows, parallel to them. For kinds 0 and 2 the grid shows only the rows of the
 * class picked in cboBun, and MergeGrid folds the grid back into items_ before the class changes
 * or the table is stored. The buttons edit the current view_ row in place: colour, kettle share,
 * short name, logo, reference cost and the BT flag, each shown or hidden per kind. 登録 writes
 * items_ in one transaction and accepts; an error keeps the window open.
 */
#include "masters/frmTouroku.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FileDialog.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/frmInput.h"

#include "ui/common/CostGrid.h"
#include "ui/common/frmGenka.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <limits>

namespace {
using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

// The reference cost dialog edits one kind's targets; nothing is written
// until the editor itself is registered.
bool editWithGenka(QWidget* parent, GenkaRec& rec) {
    // Loads the kind's cost record into the dialog's grid and fields. On exit, Tag "0" means
    // cancelled and rec stays untouched; otherwise the grid and fields are read back into rec.
    frmGenka dlg(parent);
    basFile::SetGenkaCol(*dlg.VSFlexGrid1, rec, 1, 1);
    dlg.setKMFUE(rec.KMFUE);
    dlg.setKMTAN(rec.KMTAN);
    dlg.setKMWEI(rec.KMWEI);
    dlg.exec();
    if (dlg.Tag == QStringLiteral("0")) return false;
    basFile::GetGenkaCol(*dlg.VSFlexGrid1, rec, 1);
    rec.KMFUE = dlg.KMFUE();
    rec.KMTAN = dlg.KMTAN();
    rec.KMWEI = dlg.KMWEI();
    return true;
}

frmTouroku::CostEditor& costEditor() {
    // One replaceable editor, kept for the program's lifetime; onRef calls it through this
    // reference.
    static frmTouroku::CostEditor f = editWithGenka;
    return f;
}

// Window and grid titles, indexed by kind 0 to 8.
const char* const kCaptions[] = {"材料種別",   "材料大分類", "献立種別", "献立大分類", "単位種別",
                                 "レシピ種別", "仕入先分類", "季節区分", "料理区分"};
} // namespace

void frmTouroku::SetCostEditor(CostEditor f) {
    // An empty function puts the reference cost dialog back, so the stored editor is never left
    // empty.
    costEditor() = f ? std::move(f) : CostEditor(editWithGenka);
}

std::optional<int> frmTouroku::KamaEntry(const QString& text, QString* why) {
    // ReadEntry checks the text against 0 to 100 and accepts a trailing %. Under the default
    // rounding mode, 62.5 gives 62 and 63.5 gives 64.
    const std::optional<double> v = basSub::ReadEntry(text, 0, 100, why, {QStringLiteral("%")});
    if (!v) return std::nullopt;
    return static_cast<int>(std::nearbyint(*v)); // halves to even
}

frmTouroku::frmTouroku(QWidget* parent) : PlacedDialog(QStringLiteral("TOUROKU"), parent) {
    basSub::SetupWindow(this, QStringLiteral("frmTouroku"), QString(),
                        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    const int designW = Px(4200), designH = Px(6000);
    resize(designW, designH);

    cboBun = NewCtl<QComboBox>(this, "cboBun", PxRect(120, 120, 2655, 345));
    VSFlexGrid1 = NewCtl<QTableWidget>(this, "VSFlexGrid1", PxRect(120, 480, 2655, 5415), 0, 1);
    VSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    VSFlexGrid1->verticalHeader()->hide();
    VSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    VSFlexGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    VSFlexGrid1->verticalHeader()->setDefaultSectionSize(Px(285));

    fraUpper = NewCtl<QWidget>(this, "fraUpper", PxRect(2880, 0, 1095, 1095));
    cmdAdd = NewButton(fraUpper, "cmdAdd", QStringLiteral("追加"), PxRect(120, 120, 855, 375));
    cmdDel = NewButton(fraUpper, "cmdDel", QStringLiteral("削除"), PxRect(120, 600, 855, 375));

    fraLower = NewCtl<QWidget>(this, "fraLower", PxRect(2880, 1500, 1215, 4395));
    chkBT = NewCtl<QCheckBox>(fraLower, "chkBT", QRect(0, Px(180), Px(1155), Px(195) + 4),
                              QStringLiteral("BT表示"));
    cmdAlias = NewButton(fraLower, "cmdAlias", QStringLiteral("略称設定"), PxRect(0, 540, 1215, 375));
    cmdRef = NewButton(fraLower, "cmdRef", QStringLiteral("参考価格"), PxRect(0, 1020, 1215, 375));
    cmdColor = NewButton(fraLower, "cmdColor", QStringLiteral("色設定"), PxRect(0, 1500, 1215, 375));
    cmdLogo = NewButton(fraLower, "cmdLogo", QStringLiteral("ロゴ設定"), PxRect(180, 1620, 1215, 375));
    Label1 = NewCtl<QLabel>(fraLower, "Label1", PxRect(240, 2100, 495, 255), QStringLiteral("順序"));
    cmdUp = NewButton(fraLower, "cmdUp", QStringLiteral("↑"), PxRect(120, 2460, 375, 375));
    cmdDown = NewButton(fraLower, "cmdDown", QStringLiteral("↓"), PxRect(600, 2460, 375, 375));
    cmdCancel = NewButton(fraLower, "cmdCancel", QStringLiteral("取り消し"), PxRect(0, 3180, 1215, 375));
    cmdOk = NewButton(fraLower, "cmdOk", QStringLiteral("登録"), PxRect(0, 3660, 1215, 615));

    // Margins of the design layout, kept on every resize.
    marginRight_ = designW - (fraUpper->x() + fraUpper->width());
    marginBottom_ = designH - (fraLower->y() + fraLower->height());
    gridW_ = designW - VSFlexGrid1->width();
    gridH_ = designH - VSFlexGrid1->height();

    basSub::SetFont(this);
    // Only the two bottom buttons get a 9-point font, set after SetFont has set the rest.
    for (QPushButton* b : {cmdCancel, cmdOk}) {
        QFont bf = b->font();
        bf.setPointSizeF(9);
        b->setFont(bf);
    }
    loadPlacement();

    connect(cboBun, &QComboBox::activated, this, &frmTouroku::onBunChosen);
    connect(cmdAdd, &QPushButton::clicked, this, &frmTouroku::onAdd);
    connect(cmdDel, &QPushButton::clicked, this, &frmTouroku::onDel);
    connect(cmdUp, &QPushButton::clicked, this, [this] { onMove(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { onMove(1); });
    connect(cmdOk, &QPushButton::clicked, this, &frmTouroku::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdColor, &QPushButton::clicked, this, &frmTouroku::onColor);
    connect(cmdAlias, &QPushButton::clicked, this, &frmTouroku::onAlias);
    connect(cmdLogo, &QPushButton::clicked, this, &frmTouroku::onLogo);
    connect(cmdRef, &QPushButton::clicked, this, &frmTouroku::onRef);
    connect(chkBT, &QCheckBox::clicked, this, &frmTouroku::onBT);
    connect(VSFlexGrid1, &QTableWidget::currentCellChanged, this, &frmTouroku::onCurrentChanged);
}

void frmTouroku::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int x = width() - marginRight_ - fraUpper->width();
    fraUpper->move(x, fraUpper->y());
    fraLower->move(x, height() - marginBottom_ - fraLower->height());
    // The button frames keep their distance from the right and bottom edges, and the grid takes
    // the rest, never below zero size.
    VSFlexGrid1->resize(qMax(0, width() - gridW_), qMax(0, height() - gridH_));
}

void frmTouroku::SetMode(int md) {
    kind_ = md;
    const QString caption = md >= 0 && md <= 8 ? QString::fromUtf8(kCaptions[md]) : QString();
    setWindowTitle(caption);
    // Only kinds 0 and 2 have a parent class, and so the class combo.
    cboBun->setVisible(hasParentTable());
    fraUpper->setVisible(true);
    cmdAdd->setVisible(md != 5);
    cmdDel->setVisible(md != 5);
    chkBT->setVisible(md == 3);
    // Kind 3 uses this button for the kettle share and kind 5 for the short name. Kind 5 is not
    // coloured, so its logo button takes the colour button's place.
    cmdAlias->setVisible(md == 3 || md == 5);
    cmdAlias->setText(md == 3 ? QStringLiteral("釜設定") : QStringLiteral("略称設定"));
    cmdRef->setVisible(md == 5);
    cmdRef->setText(QStringLiteral("目標価格"));
    cmdColor->setVisible(coloured());
    cmdLogo->setVisible(md == 5);
    cmdLogo->move(cmdColor->pos());

    if (hasParentTable()) {
        basFile::SetKindCombo(md == 0 ? 1 : 3, cboBun);
        // The last combo item stands for rows whose class no longer exists. Its data 0 is the BUN
        // those rows get once merged.
        cboBun->addItem(md == 0 ? QStringLiteral("削除された食品群") : QStringLiteral("削除された分類"), 0);
        orphan_ = false;
        // With a real class, the first one is shown. With only the extra item, the view starts on
        // BUN 0 with no item chosen.
        if (cboBun->count() > 1) {
            cboBun->setCurrentIndex(0);
            selParent_ = cboBun->itemData(0).toInt();
        } else {
            // No parent class yet: the rows without one, and nothing to add to.
            cboBun->setCurrentIndex(-1);
            selParent_ = 0;
        }
        cmdAdd->setEnabled(true);
    }
    VSFlexGrid1->setHorizontalHeaderLabels({caption});

    CodeList l;
    basFile::GetKindData(md, 1, l);
    items_.clear();
    for (int i = 0; i < l.count(); ++i) {
        KindItem it;
        it.Text = l.names[i];
        it.ID = l.ids[i];
        it.BUN = l.bun.value(i);
        it.COLOR = l.colors.value(i);
        it.KAMA = l.kama.value(i);
        it.FLG = l.flg.value(i);
        items_.push_back(it);
    }
    // Only kind 5 carries a cost record, short name and logo, read for each row by its ID.
    if (md == 5)
        for (KindItem& it : items_)
            basFile::GetRKindGenka(it.ID, it.Genka, it.NAME2, it.PIC);
    ShowGrid();
}

void frmTouroku::ClrGrid() {
    VSFlexGrid1->setRowCount(0);
    view_.clear();
}

void frmTouroku::appendGridRow(const QString& text, int color) {
    const int r = VSFlexGrid1->rowCount();
    VSFlexGrid1->insertRow(r);
    VSFlexGrid1->setItem(r, 0, new QTableWidgetItem(text));
    Q_UNUSED(color);
    paintRow(r);
}

void frmTouroku::paintRow(int r) {
    QTableWidgetItem* it = VSFlexGrid1->item(r, 0);
    if (!it || r >= view_.size()) return;
    if (coloured()) it->setBackground(basSub::ToQColor(view_[r].COLOR));
}

// Rebuilds view_ and the grid from items_, in items_ order. With a parent table, a row is shown
// when its BUN is the chosen class, or, in the orphan view, when its BUN matches none of the
// combo's classes.
void frmTouroku::ShowGrid() {
    ClrGrid();
    if (items_.isEmpty()) return;
    QVector<int> parents;
    // i + 1 stops before the last item, which is the orphan entry and not a class.
    for (int i = 0; i + 1 < cboBun->count(); ++i)
        parents << cboBun->itemData(i).toInt();
    for (const KindItem& it : items_) {
        if (hasParentTable()) {
            const bool shown = orphan_ ? !parents.contains(it.BUN) : it.BUN == selParent_;
            if (!shown) continue;
        }
        KindGridItem g;
        g.ID = it.ID;
        g.COLOR = it.COLOR;
        g.KAMA = it.KAMA;
        g.FLG = it.FLG;
        if (kind_ == 5) {
            g.Genka = it.Genka;
            g.NAME2 = it.NAME2;
            g.PIC = it.PIC;
        }
        view_.push_back(g);
        appendGridRow(it.Text, g.COLOR);
    }
    // Resyncs the BT box to whatever row is current after the rebuild.
    onCurrentChanged();
}

void frmTouroku::MergeGrid() {
    // Rows hidden by the class filter come first, then the grid rows in grid order, so the grid's
    // order is kept within its class. Grid rows take selParent_ as BUN; e.g. rows shown in the
    // orphan view get 0.
    QVector<KindItem> merged;
    if (hasParentTable()) {
        QVector<int> parents;
        for (int i = 0; i + 1 < cboBun->count(); ++i)
            parents << cboBun->itemData(i).toInt();
        for (const KindItem& it : items_) {
            const bool shown = orphan_ ? !parents.contains(it.BUN) : it.BUN == selParent_;
            if (!shown) merged.push_back(it);
        }
    }
    for (int r = 0; r < view_.size(); ++r) {
        const KindGridItem& g = view_[r];
        KindItem it;
        const QTableWidgetItem* cell = VSFlexGrid1->item(r, 0);
        it.Text = cell ? cell->text() : QString();
        it.ID = g.ID;
        it.BUN = hasParentTable() ? selParent_ : 0;
        it.COLOR = g.COLOR;
        it.KAMA = g.KAMA;
        it.FLG = g.FLG;
        if (kind_ == 5) {
            it.Genka = g.Genka;
            it.NAME2 = g.NAME2;
            it.PIC = g.PIC;
        }
        merged.push_back(it);
    }
    items_ = merged;
}

int frmTouroku::currentViewRow() const {
    const int r = VSFlexGrid1->currentRow();
    return r >= 0 && r < view_.size() ? r : -1;
}

void frmTouroku::onBunChosen(int index) {
    // Merged under the class still in selParent_; merging after the change would move the shown
    // rows to the new class.
    MergeGrid();
    selParent_ = index >= 0 ? cboBun->itemData(index).toInt() : 0;
    orphan_ = index >= 0 && index == cboBun->count() - 1;
    // Nothing can be added under the orphan entry.
    cmdAdd->setEnabled(!orphan_);
    ShowGrid();
}

void frmTouroku::onAdd() {
    // With only the orphan entry there is no class to give a new row.
    if (hasParentTable() && cboBun->count() <= 1) {
        MsgBox::show(QStringLiteral("先に大分類を設定してください"), QStringLiteral("設定エラー"),
                     QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    KindGridItem g;
    // The new row carries ID -1, the window colour and a cost record with Shoku 1, under a
    // placeholder name to be typed over.
    g.ID = -1;
    g.COLOR = Schema::kColorWindow;
    g.Genka.Shoku = 1;
    const int keep = VSFlexGrid1->currentRow();
    view_.push_back(g);
    appendGridRow(QStringLiteral("<新規>"), g.COLOR);
    // The current cell goes back to the row chosen before the append.
    if (keep >= 0) VSFlexGrid1->setCurrentCell(keep, 0);
}

void frmTouroku::onDel() {
    const int r = currentViewRow();
    if (r < 0) return;
    // The last row goes by clearing the grid, after which the BT box is resynced with no current
    // row.
    if (view_.size() == 1) {
        ClrGrid();
        onCurrentChanged();
        return;
    }
    view_.remove(r);
    VSFlexGrid1->removeRow(r);
}

void frmTouroku::onMove(int delta) {
    const int r = currentViewRow();
    const int to = r + delta;
    if (r < 0 || to < 0 || to >= view_.size()) return;
    std::swap(view_[r], view_[to]);
    // The cell items themselves are taken and swapped, so the texts travel with their view_
    // entries, and the current cell follows the moved row.
    QTableWidgetItem* a = VSFlexGrid1->takeItem(r, 0);
    QTableWidgetItem* b = VSFlexGrid1->takeItem(to, 0);
    VSFlexGrid1->setItem(r, 0, b);
    VSFlexGrid1->setItem(to, 0, a);
    VSFlexGrid1->setCurrentCell(to, 0);
}

void frmTouroku::onOk() {
    // Leaving the current cell commits a name still being typed.
    VSFlexGrid1->setCurrentIndex(QModelIndex());
    MergeGrid();
    CodeList l;
    // CodeList holds parallel arrays, one slot for each entry of items_, in items_ order.
    l.resize(items_.size());
    for (int i = 0; i < items_.size(); ++i) {
        l.names[i] = items_[i].Text;
        l.ids[i] = items_[i].ID;
        l.bun[i] = items_[i].BUN;
        l.colors[i] = items_[i].COLOR;
        l.kama[i] = items_[i].KAMA;
        l.flg[i] = items_[i].FLG;
    }
    // Everything or nothing: a text too long for its column stops the
    // whole store.
    try {
        TransGuard g;
        basFile::SetKindData(kind_, l);
        if (kind_ == 5)
            for (const KindItem& it : items_)
                basFile::SetRKindGenka(it.ID, it.Genka, it.NAME2, it.PIC);
        g.commit();
    } catch (const DbError& e) {
        MsgBox::show(e.message(), QStringLiteral("入力エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        // The grid is rebuilt from the merged items_, so the edits stay on screen for another try.
        ShowGrid();
        return;
    }
    accept();
}

void frmTouroku::onColor() {
    const int r = currentViewRow();
    if (r < 0) return;
    QColorDialog dlg(basSub::ToQColor(view_[r].COLOR), this);
    dlg.setObjectName(QStringLiteral("CommonDialog1"));
    if (dlg.exec() != QDialog::Accepted) return;
    const QColor c = dlg.currentColor();
    // Kept as the integer basFile::RGB builds; paintRow shows it at once when the kind is
    // coloured.
    view_[r].COLOR = basFile::RGB(c.red(), c.green(), c.blue());
    paintRow(r);
}

void frmTouroku::onAlias() {
    const int r = currentViewRow();
    if (r < 0) return;
    // The row's current name heads the prompt.
    const QString cellText = VSFlexGrid1->item(r, 0) ? VSFlexGrid1->item(r, 0)->text() : QString();
    frmInput dlg(this);
    if (kind_ == 3) {
        dlg.setWindowTitle(QStringLiteral("釜設定"));
        dlg.Label1->setText(
            QStringLiteral("[") + cellText +
            QStringLiteral("]\n1釜で作れる量（割合）を入力してください\n0% - 100%  0の場合は印刷無し"));
        dlg.Text1->resize(Px(1500), dlg.Text1->height());
        dlg.Text1->setAlignment(Qt::AlignRight);
        // Shown with a % sign, which KamaEntry accepts back.
        dlg.Text1->setText(QString::number(view_[r].KAMA) + QLatin1Char('%'));
        // A share that is no number or beyond 0 to 100 is refused in the
        // dialog, not stored as 0 (which drops the kettle line) or cut.
        dlg.Check = [](const QString& t) {
            QString why;
            KamaEntry(t, &why);
            return why;
        };
        dlg.exec();
        // Tag "1" means the prompt was confirmed. The text is read again through KamaEntry and
        // kept only when it parses.
        if (dlg.Tag == QLatin1String("1"))
            if (const std::optional<int> k = KamaEntry(dlg.Text1->text(), nullptr)) view_[r].KAMA = *k;
    } else if (kind_ == 5) {
        dlg.setWindowTitle(QStringLiteral("略称入力"));
        dlg.Label1->setText(QStringLiteral("[") + cellText + QStringLiteral("]\n略称を入力してください"));
        dlg.Text1->setText(view_[r].NAME2);
        dlg.exec();
        if (dlg.Tag == QLatin1String("1")) view_[r].NAME2 = dlg.Text1->text();
    }
}

void frmTouroku::onLogo() {
    const int r = currentViewRow();
    if (r < 0) return;
    FileDialog::pickLogo(this, Schema::table(QStringLiteral("RKIND"))->col(QStringLiteral("PIC"))->width,
                         view_[r].PIC);
}

void frmTouroku::onRef() {
    const int r = currentViewRow();
    if (r < 0 || !costEditor()) return;
    // The editor works on a copy, and the row's record is replaced only when it returns true.
    GenkaRec rec = view_[r].Genka;
    if (costEditor()(this, rec)) view_[r].Genka = rec;
}

void frmTouroku::onBT(bool on) {
    const int r = currentViewRow();
    // With no current row there is nothing to flag, so the tick is taken back.
    if (r < 0) {
        chkBT->setChecked(false);
        return;
    }
    // Only the lowest bit is set or cleared: FLG 6 becomes 7 when ticked, and 7 becomes 6 when
    // cleared.
    view_[r].FLG = on ? (view_[r].FLG | 1) : (view_[r].FLG & ~1);
}

void frmTouroku::onCurrentChanged() {
    const int r = currentViewRow();
    // The box's signals are blocked while it mirrors the row's flag.
    const QSignalBlocker b(chkBT);
    chkBT->setChecked(r >= 0 && (view_[r].FLG & 1));
}
