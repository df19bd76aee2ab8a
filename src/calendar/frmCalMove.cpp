/*
 * A modal dialog that asks for a destination recipe kind and day. It fills the kind combo from
 * code table 5 and shows a month view. Move and Copy first refuse a Sunday with a message and stay
 * open; otherwise they store "0" or "1" in Tag. Cancel, Escape and the close box all store "-1".
 * Every ending hides the dialog instead of destroying it, so the opener can still read Tag, MDate
 * and kind afterwards.
 */
#include "calendar/frmCalMove.h"

#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using basSub::NewButton;
using basSub::PxRect;

frmCalMove::frmCalMove(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmCalMove"), QStringLiteral("移動/コピー先の指定"),
                        QSize(basSub::Px(5595), basSub::Px(4635)));

    const char* captions[2] = {"移動先レシピ種別", "移動先日付"};
    // Tops are in twips and go through basSub::Px like the other positions.
    const int tops[2] = {180, 840};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1"));
        Label1[i]->setProperty("Index", i);
        Label1[i]->move(basSub::Px(240), basSub::Px(tops[i]));
    }
    comboRecipe = basSub::NewCtl<QComboBox>(this, "comboRecipe", PxRect(2160, 120, 3255, 345));

    MonthView1 = basSub::NewMonthView(this, "MonthView1", PxRect(240, 1200, 3090, 3270));

    cmdMove = NewButton(this, "cmdMove", QStringLiteral("移動"), PxRect(3840, 3000, 1335, 375));
    cmdCopy = NewButton(this, "cmdCopy", QStringLiteral("コピー"), PxRect(3840, 3480, 1335, 375));
    cmdClose = NewButton(this, "cmdClose", QStringLiteral("取り消し"), PxRect(3840, 4080, 1335, 375));

    connect(cmdMove, &QPushButton::clicked, this, [this] {
        // On a Sunday the dialog stays open with its choices kept, so another day can be picked.
        if (!CheckSunday()) finish(QStringLiteral("0"));
    });
    connect(cmdCopy, &QPushButton::clicked, this, [this] {
        if (!CheckSunday()) finish(QStringLiteral("1"));
    });
    // Cancel takes the same path as Escape and the close box.
    connect(cmdClose, &QPushButton::clicked, this, [this] { finish(QStringLiteral("-1")); });

    basFile::SetKindCombo(TblKind(5), comboRecipe);
    basSub::SetFont(this);
    // Sizes the labels to their captions after SetFont has set the final font.
    for (QLabel* l : Label1)
        l->adjustSize();
}

int frmCalMove::kind() const {
    return basSub::GetComboData(comboRecipe);
}

void frmCalMove::setKind(int id) {
    basSub::SetComboByData(comboRecipe, id);
}

QDate frmCalMove::MDate() const {
    return MonthView1->selectedDate();
}

void frmCalMove::setMDate(const QDate& d) {
    basSub::ShowDay(MonthView1, d);
}

bool frmCalMove::CheckSunday() {
    // Only the selected day counts, so a month view with nothing selected passes the check.
    if (MDate().dayOfWeek() != Qt::Sunday) return false;
    MsgBox::show(QStringLiteral("日曜日には移動／コピーできません"), QStringLiteral("移動／コピー先エラー"),
                 QMessageBox::Ok, QMessageBox::Critical, this);
    return true;
}

void frmCalMove::finish(const QString& tag) {
    Tag = tag;
    hide();
}

// Escape calls reject, which ends here, so it also leaves Tag at "-1" and only hides.
void frmCalMove::reject() {
    finish(QStringLiteral("-1"));
}

// The close box cancels and only hides, so the opener can still read Tag.
void frmCalMove::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window from closing through QWidget's path, and finish then
    // hides it.
    e->ignore();
    finish(QStringLiteral("-1"));
}
