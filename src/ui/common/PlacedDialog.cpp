#include "ui/common/PlacedDialog.h"

#include "ui/common/FormHelpers.h"

PlacedDialog::PlacedDialog(const QString& placeKey, QWidget* parent) : QDialog(parent), placeKey_(placeKey) {}

PlacedDialog::~PlacedDialog() {
    if (isVisible()) basSub::SaveWinPos(placeKey_, this);
}

void PlacedDialog::setVisible(bool visible) {
    if (!visible && isVisible()) basSub::SaveWinPos(placeKey_, this);
    QDialog::setVisible(visible);
}

void PlacedDialog::loadPlacement() {
    basSub::LoadWinPos(placeKey_, this);
}
