#include "app/FillLinks.h"

#include "app/frmMent.h"
#include "masters/frmSelect.h"
#include "masters/frmSrcRef.h"
#include "ui/common/WindowLinks.h"

namespace basMain {

void FillWindowLinks() {
    auto& l = WindowLinks::links();
    l.ment = [](QWidget* parent) {
        frmMent w(parent);
        w.exec();
    };
    l.select = [] { return std::make_unique<frmSelect>(); };
    l.srcRef = [](QWidget* parent, int md, int id, const QString& name) {
        frmSrcRef w(parent);
        w.SetID(md, id, name);
        w.exec();
    };
}

} // namespace basMain
