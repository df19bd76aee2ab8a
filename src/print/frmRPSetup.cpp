/*
 * A print setup dialog offering four paper choices. Only the fourth enables the checklist of
 * entries that SetList adds and SetID clears. On print, a frmRPrev is created and given the paper
 * type; for the fourth choice it also gets the ids of the ticked entries. It is then run with the
 * stored id, and either a no-paper message or the preview is shown. After printing, the preview is
 * destroyed and the dialog is accepted, except when no entry is ticked, in which case the dialog
 * stays open.
 */
#include "print/frmRPSetup.h"

#include "print/Printers.h"
#include "print/frmRPrev.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using basSub::Px;
using basSub::PxRect;

frmRPSetup::frmRPSetup(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmRPSetup"), QStringLiteral("レシピ印刷"),
                        // The design's height leaves "中止" only just inside: the
                        // client area takes the whole of it less the borders.
                        QSize(Px(8055 - 90), Px(4920 - 90)));
    // The dialog object outlives its closing, so the caller keeps ownership of it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Frame1 =
        basSub::NewCtl<QGroupBox>(this, "Frame1", PxRect(120, 180, 2475, 1755), QStringLiteral("用紙選択"));
    const QString caps[4] = {QStringLiteral("A3"), QStringLiteral("B4"), QStringLiteral("A4"),
                             QStringLiteral("A4横(出力選択)")};
    for (int i = 0; i < 4; ++i) {
        auto* o = new QRadioButton(caps[i], Frame1);
        o->setObjectName(QStringLiteral("optPaper_%1").arg(i));
        o->setGeometry(PxRect(240, 360 + 300 * i, 1875, 225));
        connect(o, &QRadioButton::clicked, this, [this, i] { optPaper_Click(i); });
        optPaper << o;
    }
    basSub::SetWhiteBack(Frame1);
    // A3 is the default, so the list and "全選択" start disabled.
    optPaper[0]->setChecked(true);
    List1 = basSub::NewCtl<QListWidget>(this, "List1", PxRect(2760, 360, 3915, 4140));
    List1->setEnabled(false);
    cmdSelAll = basSub::NewButton(this, "cmdSelAll", QStringLiteral("全選択"), PxRect(6960, 600, 855, 375));
    cmdSelAll->setEnabled(false);
    cmdPrint = basSub::NewButton(this, "cmdPrint", QStringLiteral("印刷"), PxRect(6900, 3660, 1035, 495));
    cmdCancel = basSub::NewButton(this, "cmdCancel", QStringLiteral("中止"), PxRect(6900, 4320, 1035, 435));
    connect(cmdSelAll, &QPushButton::clicked, this, [this] { cmdSelAll_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRPSetup::SetID(int id) {
    id_ = id;
    List1->clear();
}

void frmRPSetup::SetList(const QString& ss, int id) {
    auto* item = new QListWidgetItem(ss, List1);
    // The id stored under Qt::UserRole is what cmdPrint_Click passes on for each ticked row.
    item->setData(Qt::UserRole, id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void frmRPSetup::optPaper_Click(int index) {
    // Ticks stay while the list is disabled.
    List1->setEnabled(index == 3);
    cmdSelAll->setEnabled(index == 3);
}

void frmRPSetup::cmdSelAll_Click() {
    // The current row is kept, so ticking everything does not move the selection.
    const int cur = List1->currentRow();
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(Qt::Checked);
    List1->setCurrentRow(cur);
}

void frmRPSetup::cmdPrint_Click() {
    auto prev = std::make_unique<frmRPrev>(this);
    // The index of the checked paper button, from 0 for A3 to 3 for the A4 landscape choice.
    const int ptype = basSub::GetOptIndex(optPaper);
    prev->SetPtype(ptype);
    if (ptype == 3) {
        QVector<int> groups;
        for (int i = 0; i < List1->count(); ++i)
            if (List1->item(i)->checkState() == Qt::Checked)
                groups << List1->item(i)->data(Qt::UserRole).toInt();
        // With nothing ticked, the method returns before accept, so the user can choose and print
        // again.
        if (groups.isEmpty()) {
            MsgBox::show(QStringLiteral("印刷する献立を選んでください"), QStringLiteral("未選択"),
                         QMessageBox::Ok, QMessageBox::NoIcon, this);
            return;
        }
        prev->SetRejList(static_cast<int>(groups.size()), groups);
    }
    int status = 0;
    // status is written by SetID; a non-zero value leads to the no-paper message instead of the
    // preview.
    prev->SetID(id_, 0, status);
    if (status != 0) {
        MsgBox::show(Printers::kNoPaperText, QString(), QMessageBox::Ok,
                     QMessageBox::NoIcon, this);
    } else {
        prev->ShowDoc();
        prev->exec();
    }
    // The preview is destroyed before the dialog is accepted, whether or not it was shown.
    prev.reset();
    accept();
}
