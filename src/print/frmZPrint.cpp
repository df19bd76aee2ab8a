/*
 * A dialog that lists food groups (ingredient list) or main dish classes (dish list) with check
 * boxes and prints the checked ones. Mode fills the list and fixes which preview makePreview will
 * build. Printing checks that something is ticked and calls Setup on the preview, which stops the
 * run when it fails. Each checked item then goes in list order to DrawTbl with its id, Commit
 * follows, and the preview opens modally. The preview is made on first use and kept until unload,
 * which runs once, from done or from the destructor, and saves the window placement.
 */
#include "print/frmZPrint.h"

#include "print/LayoutGrid.h"
#include "print/frmKLPrev.h"
#include "print/frmZPrev.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using basSub::Px;
using basSub::PxRect;

namespace {
constexpr TblKind kFoodGroups = 1; // ZKIND2
constexpr TblKind kMainClasses = 3; // KKIND2
} // namespace

frmZPrint::frmZPrint(QWidget* parent) : QDialog(parent) {
    // The design's width less the border; tall enough for lblWork below
    // the buttons (the design's frame was thinner than ours).
    basSub::SetupDialog(this, QStringLiteral("frmZPrint"), QStringLiteral("材料マスター印刷"),
                        QSize(Px(5145 - 90), Px(5400 + 255 + 90)));
    lblList = basSub::NewCtl<QLabel>(this, "lblList", PxRect(120, 240, 975, 255), QStringLiteral("食品群"));
    lblList->setAttribute(Qt::WA_TranslucentBackground);
    QFont f = lblList->font();
    f.setPointSizeF(12);
    lblList->setFont(f);
    lstGun = basSub::NewCtl<QListWidget>(this, "lstGun", PxRect(120, 600, 3135, 4650));
    cmdSelAll = basSub::NewButton(this, "cmdSelAll", QStringLiteral("すべて選択"), PxRect(3480, 720, 1455, 375));
    cmdFreeAll = basSub::NewButton(this, "cmdFreeAll", QStringLiteral("すべて解除"), PxRect(3480, 1200, 1455, 375));
    const QString caps[2] = {QStringLiteral("基本"), QStringLiteral("栄養")};
    // Index 0 is the master-data list and index 1 the nutrient list; cmdPrint_Click reads the
    // second button to choose.
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(caps[i], this);
        o->setObjectName(QStringLiteral("optType_%1").arg(i));
        o->setGeometry(PxRect(3480, 1920 + 300 * i, 1335, 255));
        optType << o;
    }
    // The master-data list is the default choice.
    optType[0]->setChecked(true);
    cmdSetup = basSub::NewButton(this, "cmdSetup", QStringLiteral("プリンタ設定"), PxRect(3480, 3480, 1575, 375));
    cmdPrint = basSub::NewButton(this, "cmdPrint", QStringLiteral("印刷"), PxRect(3480, 4080, 1575, 615));
    cmdEnd = basSub::NewButton(this, "cmdEnd", QStringLiteral("閉じる"), PxRect(3480, 4920, 1575, 375));
    lblWork = basSub::NewCtl<QLabel>(this, "lblWork", PxRect(120, 5400, 4695, 255));
    lblWork->setAlignment(Qt::AlignCenter);
    lblWork->setAutoFillBackground(true);
    QPalette pal = lblWork->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    lblWork->setPalette(pal);
    // Shown only while a print is being built, showing each group's name as it is drawn.
    lblWork->hide();
    connect(cmdSelAll, &QPushButton::clicked, this, [this] { cmdSelAll_Click(); });
    connect(cmdFreeAll, &QPushButton::clicked, this, [this] { cmdFreeAll_Click(); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
    OneClick::DoubleIsOne(cmdPrint);
    // The print runs only when the guard does not refuse the click; otherwise the click does
    // nothing.
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        const OneClick::RunGuard run(cmdPrint);
        if (!run.refused()) cmdPrint_Click();
    });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Mode 0 gets the ingredient list preview; any other mode gets the dish list preview.
    makePreview = [](int md, QWidget* owner) -> std::unique_ptr<ListPrev> {
        if (md == 0) return std::make_unique<frmZPrev>(owner);
        return std::make_unique<frmKLPrev>(owner);
    };
    basSub::SetFont(this);
}

frmZPrint::~frmZPrint() {
    unload();
}

void frmZPrint::Mode(int md) {
    // Any value other than 1 becomes 0. The mode should be set before the first print or printer
    // setup: the preview made then is kept, and a later Mode call does not replace it.
    mode_ = md == 1 ? 1 : 0;
    basSub::LoadWinPos(mode_ == 0 ? QStringLiteral("ZPRINT") : QStringLiteral("KPRINT"), this);
    basFile::SetKindList(mode_ == 0 ? kFoodGroups : kMainClasses, lstGun);
    for (int i = 0; i < lstGun->count(); ++i) {
        QListWidgetItem* it = lstGun->item(i);
        // Every item becomes checkable and starts unchecked, whatever SetKindList left.
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    setWindowTitle(mode_ == 0 ? QStringLiteral("材料マスター印刷") : QStringLiteral("献立マスター印刷"));
    lblList->setText(mode_ == 0 ? QStringLiteral("食品群") : QStringLiteral("大分類"));
    // The master-data/nutrient choice exists only for the ingredient list.
    for (QRadioButton* o : optType)
        o->setVisible(mode_ == 0);
}

ListPrev* frmZPrint::preview() {
    if (!prev_) prev_ = makePreview(mode_, this);
    return prev_.get();
}

void frmZPrint::cmdSelAll_Click() {
    const int cur = lstGun->currentRow();
    for (int i = 0; i < lstGun->count(); ++i)
        lstGun->item(i)->setCheckState(Qt::Checked);
    lstGun->setCurrentRow(cur);
}

void frmZPrint::cmdFreeAll_Click() {
    for (int i = 0; i < lstGun->count(); ++i)
        lstGun->item(i)->setCheckState(Qt::Unchecked);
}

void frmZPrint::cmdSetup_Click() {
    preview()->SetupPrinter();
}

void frmZPrint::cmdPrint_Click() {
    bool any = false;
    // The loop stops at the first checked item.
    for (int i = 0; i < lstGun->count() && !any; ++i)
        any = lstGun->item(i)->checkState() == Qt::Checked;
    if (!any) {
        MsgBox::show(mode_ == 0 ? QStringLiteral("印刷する食品群が選択されていません。")
                                : QStringLiteral("印刷する大分類が選択されていません。"),
                     QStringLiteral("選択"), QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    ListPrev* p = preview();
    const bool eiyou = mode_ == 0 && optType[1]->isChecked();
    // The dish list always sets up with 0; only the ingredient list with its second button chosen
    // asks for the nutrient layout.
    if (!p->Setup(eiyou ? 1 : 0)) {
        // Nothing is drawn and no preview opens on a broken layout file.
        MsgBox::error(Print::LayoutErrorText(p->LayoutFile()), QStringLiteral("エラー"), this);
        return;
    }
    lblWork->show();
    bool first = true;
    for (int i = 0; i < lstGun->count(); ++i) {
        QListWidgetItem* it = lstGun->item(i);
        if (it->checkState() != Qt::Checked) continue;
        lblWork->setText(it->text());
        // Repainted at once, because the drawing loop does not return to the event loop between
        // groups.
        lblWork->repaint();
        // The master-data list and the dish list put each group after the first on a new page; the
        // nutrient list runs every group into one table.
        if (!first && !eiyou) p->NewPage();
        first = false;
        // The item's UserRole data is the id DrawTbl queries by.
        p->DrawTbl(it->data(Qt::UserRole).toInt());
    }
    // Commit comes only after every group is drawn and before the preview is shown.
    p->Commit();
    lblWork->hide();
    p->ShowModal(this);
}

void frmZPrint::unload() {
    // done and the destructor both call this; the flag makes the placement save and the preview
    // release happen once.
    if (unloaded_) return;
    unloaded_ = true;
    basSub::SaveWinPos(mode_ == 0 ? QStringLiteral("ZPRINT") : QStringLiteral("KPRINT"), this);
    prev_.reset(); // the preview saves its own placement
}

void frmZPrint::done(int r) {
    unload();
    QDialog::done(r);
}
