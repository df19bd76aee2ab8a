#include "ui/common/GuardedDialog.h"

#include "ui/common/MsgBox.h"

#include <QCloseEvent>

GuardedDialog::GuardedDialog(const QString& placeKey, QWidget* parent) : PlacedDialog(placeKey, parent) {}

bool GuardedDialog::confirmDiscard() {
    if (!isModified()) return true;
    return MsgBox::askYesNo(QStringLiteral("データが変更されています。破棄しますか？"),
                            QStringLiteral("破棄確認"), this);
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
