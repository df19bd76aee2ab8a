#include "app/FillLinks.h"

#include "app/frmMent.h"
#include "ui/common/WindowLinks.h"

namespace basMain {

void FillWindowLinks() {
    auto& l = WindowLinks::links();
    l.ment = [](QWidget* parent) {
        frmMent w(parent);
        w.exec();
    };
}

} // namespace basMain
