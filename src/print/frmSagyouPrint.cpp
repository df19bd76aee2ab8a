#include "print/frmSagyouPrint.h"

frmSagyouPrint::frmSagyouPrint(QWidget* parent) : PreviewWindow(Print::Designs::SagyouPrint(), parent) {}

void frmSagyouPrint::SetID(int /*recipeId*/) {
    ShowDoc();
}
