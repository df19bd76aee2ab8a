#pragma once
// Where a recipe stands: a kind holds one recipe a day and one a
// special-order number. The calendar shows and opens only one of a kind's
// recipes on a day (or under a number), while the order sheets and the
// summary count them all, so a second one would be hidden and counted twice.
// Every local writer that gives a recipe its kind, day or number asks here
// inside its transaction before it writes. Rows stored before are left as
// they are: a place two recipes already share stays shared.
#include "data/Db.h"

#include <QDate>
#include <QString>
#include <optional>

namespace basFile {

struct RecipePlace {
    int kind = 0;
    QDate day;    // invalid: none (a special order)
    int spno = 0; // special-order number; 0: none
};

// The place of stored recipe id; nullopt when there is no such recipe.
std::optional<RecipePlace> GetRecipePlace(int id);

// A write refused because another recipe holds the kind on that day or
// under that number; message() names the kind and the day or number.
class RecipePlaceTaken : public DbError {
  public:
    RecipePlaceTaken(const QString& msg, int otherId) : DbError(msg), otherId_(otherId) {}
    int otherId() const { return otherId_; }

  private:
    int otherId_;
};

// Call inside the write's transaction, before recipe self (-1 or 0 for a new
// one) is written to place to. Throws RecipePlaceTaken when another recipe
// holds to's kind on its day or under its number, unless self stands there
// already; DbError when the database fails.
void ClaimRecipePlace(int self, const RecipePlace& to);

} // namespace basFile
