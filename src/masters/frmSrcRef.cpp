/*
 * Shows where an ingredient or dish is used. SetID fixes the id and mode and runs the first
 * search, and the two target buttons rerun the ingredient search. RefZai and RefDish ask SrcRef
 * for lines, and fill puts them in List1, with a notice when there are none. A database error is
 * shown and leaves the list empty. The window placement is kept under one settings key from one
 * opening to the next.
 */
#include "masters/frmSrcRef.h"

#include "data/Db.h"
#include "masters/SrcRef.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using basSub::Px;
using basSub::PxRect;

namespace {
// Settings key under which LoadWinPos and SaveWinPos keep this window's placement.
const QString kKey = QStringLiteral("SRCREF");
}

frmSrcRef::frmSrcRef(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmSrcRef"), QStringLiteral("参照検索"),
                        QSize(Px(8880), Px(5775)));

    lblTitle = basSub::NewCtl<QLabel>(this, "lblTitle", PxRect(360, 120, 3195, 315));
    lblTitle->setFrameStyle(QFrame::Box | QFrame::Plain);
    basSub::SetWhiteBack(lblTitle);
    lblTitle->setAutoFillBackground(true);
    Frame1 =
        basSub::NewCtl<QGroupBox>(this, "Frame1", PxRect(360, 540, 4815, 555), QStringLiteral("検索対象"));
    basSub::SetWhiteBack(Frame1);
    optKnd0 = basSub::NewCtl<QRadioButton>(Frame1, "optKnd0", PxRect(300, 240, 1455, 255),
                                           QStringLiteral("レシピ"));
    optKnd1 = basSub::NewCtl<QRadioButton>(Frame1, "optKnd1", PxRect(1860, 240, 1815, 255),
                                           QStringLiteral("献立マスター"));
    // Checked before the toggled connections exist, so building the window runs no search.
    optKnd0->setChecked(true);
    cmdClose = basSub::NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(7440, 360, 1155, 375));
    List1 = basSub::NewCtl<QListWidget>(this, "List1", PxRect(300, 1200, 8535, 4335));

    basSub::SetFont(this);
    basSub::LoadWinPos(kKey, this);

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // A click on either target searches again; toggled fires for both, so
    // only the one now chosen runs the search.
    connect(optKnd0, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RefZai();
    });
    connect(optKnd1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RefZai();
    });
}

void frmSrcRef::SetID(int md, int id, const QString& nm) {
    lblTitle->setText(nm);
    id_ = id;
    // Only the ingredient search has two targets, so the target box is hidden for a dish.
    if (md == 0) {
        Frame1->show();
        RefZai();
    } else {
        Frame1->hide();
        RefDish();
    }
}

void frmSrcRef::fill(const QStringList& lines) {
    List1->clear();
    List1->addItems(lines);
    if (lines.isEmpty())
        MsgBox::show(QStringLiteral("使用されていません"), QStringLiteral("検索結果"), QMessageBox::Ok,
                     QMessageBox::NoIcon, this);
}

void frmSrcRef::RefZai() {
    // Cleared before the query, so a failing search leaves no lines from the previous one.
    List1->clear();
    try {
        fill(optKnd1->isChecked() ? SrcRef::RefZaiDishes(id_) : SrcRef::RefZaiRecipes(id_));
    } catch (const DbError& e) {
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
    }
}

void frmSrcRef::RefDish() {
    List1->clear();
    try {
        fill(SrcRef::RefDish(id_));
    } catch (const DbError& e) {
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
    }
}

// Accept, reject and the close box all end here through QDialog, so the placement is saved on
// every close.
void frmSrcRef::done(int r) {
    basSub::SaveWinPos(kKey, this);
    QDialog::done(r);
}
