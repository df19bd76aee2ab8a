#include "masters/frmTouroku.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/VbColor.h"
#include "ui/common/frmInput.h"

#include "ui/common/CostGrid.h"
#include "ui/common/frmGenka.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <limits>

namespace {
int px(int twips) {
    return (twips + 7) / 15;
}

// The reference cost dialog edits one kind's targets; nothing is written
// until the editor itself is registered.
bool editWithGenka(QWidget* parent, GenkaRec& rec) {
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
    static frmTouroku::CostEditor f = editWithGenka;
    return f;
}

const char* const kCaptions[] = {"材料種別",   "材料大分類", "献立種別", "献立大分類", "単位種別",
                                 "レシピ種別", "仕入先分類", "季節区分", "料理区分"};
} // namespace

void frmTouroku::SetCostEditor(CostEditor f) {
    costEditor() = f ? std::move(f) : CostEditor(editWithGenka);
}

int frmTouroku::KamaFromText(const QString& text, int current) {
    const double v = std::nearbyint(basSub::Val(text));
    if (!std::isfinite(v) || v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return current;
    return qBound(0, static_cast<int>(v), 100);
}

frmTouroku::frmTouroku(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTouroku"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(11.25);
    setFont(f);
    const int designW = px(4200), designH = px(6000);
    resize(designW, designH);

    cboBun = new QComboBox(this);
    cboBun->setObjectName(QStringLiteral("cboBun"));
    cboBun->setGeometry(px(120), px(120), px(2655), px(345));
    VSFlexGrid1 = new QTableWidget(0, 1, this);
    VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
    VSFlexGrid1->setGeometry(px(120), px(480), px(2655), px(5415));
    VSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    VSFlexGrid1->verticalHeader()->hide();
    VSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    VSFlexGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    VSFlexGrid1->verticalHeader()->setDefaultSectionSize(px(285));

    fraUpper = new QWidget(this);
    fraUpper->setObjectName(QStringLiteral("fraUpper"));
    fraUpper->setGeometry(px(2880), 0, px(1095), px(1095));
    cmdAdd = new QPushButton(QStringLiteral("追加"), fraUpper);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setGeometry(px(120), px(120), px(855), px(375));
    cmdDel = new QPushButton(QStringLiteral("削除"), fraUpper);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setGeometry(px(120), px(600), px(855), px(375));

    fraLower = new QWidget(this);
    fraLower->setObjectName(QStringLiteral("fraLower"));
    fraLower->setGeometry(px(2880), px(1500), px(1215), px(4395));
    chkBT = new QCheckBox(QStringLiteral("BT表示"), fraLower);
    chkBT->setObjectName(QStringLiteral("chkBT"));
    chkBT->setGeometry(0, px(180), px(1155), px(195) + 4);
    cmdAlias = new QPushButton(QStringLiteral("略称設定"), fraLower);
    cmdAlias->setObjectName(QStringLiteral("cmdAlias"));
    cmdAlias->setGeometry(0, px(540), px(1215), px(375));
    cmdRef = new QPushButton(QStringLiteral("参考価格"), fraLower);
    cmdRef->setObjectName(QStringLiteral("cmdRef"));
    cmdRef->setGeometry(0, px(1020), px(1215), px(375));
    cmdColor = new QPushButton(QStringLiteral("色設定"), fraLower);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    cmdColor->setGeometry(0, px(1500), px(1215), px(375));
    cmdLogo = new QPushButton(QStringLiteral("ロゴ設定"), fraLower);
    cmdLogo->setObjectName(QStringLiteral("cmdLogo"));
    cmdLogo->setGeometry(px(180), px(1620), px(1215), px(375));
    Label1 = new QLabel(QStringLiteral("順序"), fraLower);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(240), px(2100), px(495), px(255));
    cmdUp = new QPushButton(QStringLiteral("↑"), fraLower);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    cmdUp->setGeometry(px(120), px(2460), px(375), px(375));
    cmdDown = new QPushButton(QStringLiteral("↓"), fraLower);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    cmdDown->setGeometry(px(600), px(2460), px(375), px(375));
    cmdCancel = new QPushButton(QStringLiteral("取り消し"), fraLower);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(0, px(3180), px(1215), px(375));
    cmdOk = new QPushButton(QStringLiteral("登録"), fraLower);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(0, px(3660), px(1215), px(615));
    for (QPushButton* b : fraUpper->findChildren<QPushButton*>() + fraLower->findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Margins of the design layout, kept on every resize.
    marginRight_ = designW - (fraUpper->x() + fraUpper->width());
    marginBottom_ = designH - (fraLower->y() + fraLower->height());
    gridW_ = designW - VSFlexGrid1->width();
    gridH_ = designH - VSFlexGrid1->height();

    basSub::SetFont(this);
    for (QPushButton* b : {cmdCancel, cmdOk}) {
        QFont bf = b->font();
        bf.setPointSizeF(9);
        b->setFont(bf);
    }
    basSub::LoadWinPos(QStringLiteral("TOUROKU"), this);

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

frmTouroku::~frmTouroku() {
    basSub::SaveWinPos(QStringLiteral("TOUROKU"), this);
}

void frmTouroku::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int x = width() - marginRight_ - fraUpper->width();
    fraUpper->move(x, fraUpper->y());
    fraLower->move(x, height() - marginBottom_ - fraLower->height());
    VSFlexGrid1->resize(qMax(0, width() - gridW_), qMax(0, height() - gridH_));
}

void frmTouroku::SetMode(int md) {
    kind_ = md;
    const QString caption = md >= 0 && md <= 8 ? QString::fromUtf8(kCaptions[md]) : QString();
    setWindowTitle(caption);
    cboBun->setVisible(hasParentTable());
    fraUpper->setVisible(true);
    cmdAdd->setVisible(md != 5);
    cmdDel->setVisible(md != 5);
    chkBT->setVisible(md == 3);
    cmdAlias->setVisible(md == 3 || md == 5);
    cmdAlias->setText(md == 3 ? QStringLiteral("釜設定") : QStringLiteral("略称設定"));
    cmdRef->setVisible(md == 5);
    cmdRef->setText(QStringLiteral("目標価格"));
    cmdColor->setVisible(coloured());
    cmdLogo->setVisible(md == 5);
    cmdLogo->move(cmdColor->pos());

    if (hasParentTable()) {
        basFile::SetKindCombo(md == 0 ? 1 : 3, cboBun);
        cboBun->addItem(md == 0 ? QStringLiteral("削除された食品群") : QStringLiteral("削除された分類"), 0);
        orphan_ = false;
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

void frmTouroku::ShowGrid() {
    ClrGrid();
    if (items_.isEmpty()) return;
    QVector<int> parents;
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
    onCurrentChanged();
}

void frmTouroku::MergeGrid() {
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
    MergeGrid();
    selParent_ = index >= 0 ? cboBun->itemData(index).toInt() : 0;
    orphan_ = index >= 0 && index == cboBun->count() - 1;
    cmdAdd->setEnabled(!orphan_);
    ShowGrid();
}

void frmTouroku::onAdd() {
    if (hasParentTable() && cboBun->count() <= 1) {
        MsgBox::show(QStringLiteral("先に大分類を設定してください"), QStringLiteral("設定エラー"),
                     QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    KindGridItem g;
    g.ID = -1;
    g.COLOR = Schema::kColorWindow;
    g.Genka.Shoku = 1;
    const int keep = VSFlexGrid1->currentRow();
    view_.push_back(g);
    appendGridRow(QStringLiteral("<新規>"), g.COLOR);
    if (keep >= 0) VSFlexGrid1->setCurrentCell(keep, 0);
}

void frmTouroku::onDel() {
    const int r = currentViewRow();
    if (r < 0) return;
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
    view_[r].COLOR = basFile::RGB(c.red(), c.green(), c.blue());
    paintRow(r);
}

void frmTouroku::onAlias() {
    const int r = currentViewRow();
    if (r < 0) return;
    const QString cellText = VSFlexGrid1->item(r, 0) ? VSFlexGrid1->item(r, 0)->text() : QString();
    frmInput dlg(this);
    if (kind_ == 3) {
        dlg.setWindowTitle(QStringLiteral("釜設定"));
        dlg.Label1->setText(
            QStringLiteral("[") + cellText +
            QStringLiteral("]\n1釜で作れる量（割合）を入力してください\n0% - 100%  0の場合は印刷無し"));
        dlg.Text1->resize(px(1500), dlg.Text1->height());
        dlg.Text1->setAlignment(Qt::AlignRight);
        dlg.Text1->setText(QString::number(view_[r].KAMA) + QLatin1Char('%'));
        dlg.exec();
        if (dlg.Tag == QLatin1String("1")) view_[r].KAMA = KamaFromText(dlg.Text1->text(), view_[r].KAMA);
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
    QFileDialog dlg(this, QStringLiteral("ロゴファイル選択"));
    dlg.setObjectName(QStringLiteral("LEADDlg1"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!view_[r].PIC.isEmpty()) dlg.selectFile(view_[r].PIC);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    view_[r].PIC = dlg.selectedFiles().first();
}

void frmTouroku::onRef() {
    const int r = currentViewRow();
    if (r < 0 || !costEditor()) return;
    GenkaRec rec = view_[r].Genka;
    if (costEditor()(this, rec)) view_[r].Genka = rec;
}

void frmTouroku::onBT(bool on) {
    const int r = currentViewRow();
    if (r < 0) {
        chkBT->setChecked(false);
        return;
    }
    view_[r].FLG = on ? (view_[r].FLG | 1) : (view_[r].FLG & ~1);
}

void frmTouroku::onCurrentChanged() {
    const int r = currentViewRow();
    const QSignalBlocker b(chkBT);
    chkBT->setChecked(r >= 0 && (view_[r].FLG & 1));
}
