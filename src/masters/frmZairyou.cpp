#include "masters/frmZairyou.h"

frmZairyou::frmZairyou(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZairyou"));
}

void frmZairyou::setBunrui(int) {}

void frmZairyou::setCurCode(int id) {
    curCode_ = id;
}

int frmZairyou::CurCode() const {
    return curCode_;
}
