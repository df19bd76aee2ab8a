#include "ui/common/PlacedDialog.h"

#include "ui/common/FormHelpers.h"

PlacedDialog::PlacedDialog(const QString& placeKey, QWidget* parent) : QDialog(parent), placeKey_(placeKey) {}

PlacedDialog::~PlacedDialog() {
    if (isVisible()) basSub::SaveWinPos(placeKey_, this);
}

void PlacedDialog::setVisible(bool visible) {
    if (!visible && isVisible()) {
        basSub::SaveWinPos(placeKey_, this);
        left_ = geometry();
    } else if (visible && !isVisible() && left_.isValid() &&
               !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // Shown again (a window its opener keeps): where it was left. A
        // dialog that Qt centred over its owner is centred again on every
        // show, the second time with its frame known: off by the frame.
        setGeometry(left_);
    }
    QDialog::setVisible(visible);
}

void PlacedDialog::loadPlacement() {
    basSub::LoadWinPos(placeKey_, this);
}
