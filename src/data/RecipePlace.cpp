#include "data/RecipePlace.h"

#include "data/DayRange.h"
#include "data/Fields.h"
#include "data/RecipeKinds.h"

namespace basFile {

namespace {

QString kindText(int kind) {
    const QString name = GetRKindName(kind);
    return name.isEmpty() ? QStringLiteral("レシピ種別 %1").arg(kind) : name;
}

} // namespace

std::optional<RecipePlace> GetRecipePlace(int id) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT KIND, DATE, SPNO FROM RECIPE WHERE ID = ?"), {id});
    if (!q.next()) return std::nullopt;
    return RecipePlace{readLong(q.value(0)), readDate(q.value(1)), readLong(q.value(2))};
}

void ClaimRecipePlace(int self, const RecipePlace& to) {
    const std::optional<RecipePlace> from = self > 0 ? GetRecipePlace(self) : std::nullopt;
    const bool sameKind = from && from->kind == to.kind;
    // A day or number the recipe holds already is not asked about: saving
    // one of two recipes stored before on one day still works. A day the
    // program cannot store has no ISO text to look for (the row writer
    // refuses it).
    if (DayRange::contains(to.day) && !(sameKind && from->day == to.day)) {
        const int other = readLong(
            Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ? AND ID <> ? "
                                      "ORDER BY ID LIMIT 1"),
                       {to.kind, basSub::DateLit(to.day), self}));
        if (other != 0)
            throw RecipePlaceTaken(QStringLiteral("%1の%2にはすでにレシピがあります。\r\n"
                                                  "同じ日に同じレシピ種別のレシピは登録できません。")
                                       .arg(kindText(to.kind), basSub::DayWithWeekday(to.day)),
                                   other);
    }
    // Numbers start at 1.
    if (to.spno > 0 && !(sameKind && from->spno == to.spno)) {
        const int other = readLong(
            Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND SPNO = ? AND ID <> ? "
                                      "ORDER BY ID LIMIT 1"),
                       {to.kind, to.spno, self}));
        if (other != 0)
            throw RecipePlaceTaken(QStringLiteral("%1のNo.%2にはすでにレシピがあります。\r\n"
                                                  "同じ番号に同じレシピ種別のレシピは登録できません。")
                                       .arg(kindText(to.kind), QString::number(to.spno)),
                                   other);
    }
}

} // namespace basFile
