#include "masters/frmSiire.h"

frmSiire::frmSiire(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSiire"));
}

void frmSiire::setBunrui(int) {}

void frmSiire::setCurCode(int id) {
    curCode_ = id;
}

int frmSiire::CurCode() const {
    return curCode_;
}
