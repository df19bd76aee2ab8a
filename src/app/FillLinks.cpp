#include "app/FillLinks.h"

#include "app/frmMent.h"
#include "masters/frmSelect.h"
#include "ui/common/WindowLinks.h"

namespace basMain {

void FillWindowLinks() {
    auto& l = WindowLinks::links();
    l.ment = [](QWidget* parent) {
        frmMent w(parent);
        w.exec();
    };
    l.select = [] { return std::make_unique<frmSelect>(); };
}

} // namespace basMain
