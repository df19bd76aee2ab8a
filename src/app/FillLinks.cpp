#include "app/FillLinks.h"

#include "app/frmMent.h"
#include "masters/frmSelect.h"
#include "masters/frmSrcRef.h"
#include "print/frmRPSetup.h"
#include "recipe/frmMain.h"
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
    // The recipe editor's entry: an existing recipe by id, else a new one of
    // that day, kind and number; CurCode is read once it has hidden itself.
    l.recipe = [](QWidget* parent, const WindowLinks::RecipeRequest& r) {
        auto w = std::make_unique<frmMain>(parent);
        if (r.id != -1) {
            w->setCurCode(r.id);
        } else {
            w->setCurCode(-1);
            w->SetDef(r.date, r.kind, r.number);
        }
        w->exec();
        return w->CurCode();
    };
    l.recipeSheet = [](QWidget* parent, int recipeId, const QVector<QPair<QString, int>>& dishes) {
        frmRPSetup w(parent);
        w.SetID(recipeId);
        for (const auto& d : dishes)
            w.SetList(d.first, d.second);
        w.exec();
    };
}

} // namespace basMain
