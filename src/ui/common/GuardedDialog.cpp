#include "ui/common/GuardedDialog.h"

#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"

#include <QCloseEvent>

GuardedDialog::GuardedDialog(const QString& placeKey, QWidget* parent) : PlacedDialog(placeKey, parent) {}

bool GuardedDialog::confirmDiscard() {
    if (!isModified() && !cellTyped()) return true;
    return MsgBox::askYesNo(QStringLiteral("データが変更されています。破棄しますか？"),
                            QStringLiteral("破棄確認"), this);
}

// 閉じる takes the focus without ending a cell's edit: what is typed there is
// a change too.
bool GuardedDialog::cellTyped() const {
    for (const Grid* g : findChildren<Grid*>())
        if (g->window() == this && g->editChanged()) return true;
    return false;
}

void GuardedDialog::onCancel() {
    if (!confirmDiscard()) return;
    discarded();
    closing_ = true;
    QDialog::reject();
}

void GuardedDialog::acceptSaved() {
    closing_ = true;
    accept();
}

void GuardedDialog::reject() {
    if (closing_) {
        QDialog::reject();
        return;
    }
    onCancel();
}

void GuardedDialog::closeEvent(QCloseEvent* e) {
    // The close box acts as 閉じる; the window is only hidden.
    e->ignore();
    if (isVisible()) onCancel();
}

void GuardedDialog::done(int r) {
    closing_ = false;
    QDialog::done(r);
}
