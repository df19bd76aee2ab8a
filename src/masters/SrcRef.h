#pragma once
// The where-used search without its window: one text line per place of use.
#include <QStringList>

namespace SrcRef {

// Recipes that hold the dish, one line per dish row: date or
// "[特注] " number, " : ", recipe kind.
QStringList RefDish(int kid);
// Recipe lines that use the ingredient: date part, " : ", kind, ": ", dish.
QStringList RefZaiRecipes(int zid);
// Dish-master lines that use it: main class, " : ", class, " : ", the dish's
// number label and name.
QStringList RefZaiDishes(int zid);

} // namespace SrcRef
