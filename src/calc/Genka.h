#pragma once
// Cost records of recipe kinds and recipes, the cost split of a recipe's
// lines by summary groups, cost totals and ratios, the cached cost-ratio text
// of a recipe, and the texts of the cost table's cells.
#include "data/Money.h"
#include "data/Records.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <vector>

class DbRow;

struct GenkaRec {
    int Shoku = 0;    // servings the money fields stand for
    Money FUKU;       // side-dish cost
    Money KOME;       // rice cost
    Money AGI;        // seasoning cost
    Money SHEET;      // sheet/cup cost
    Money TGENKA;     // target material cost ratio (fraction)
    Money URI;        // set price, tax included
    int TEKAZU = 0;   // handling count
    qint64 OKAZU = 0; // side-dish weight in grams (stored in 32 bits; a total for many servings exceeds them)
    Money YoukiRate;  // target container and packing ratio (fraction)
    Money KMFUE;      // rice cooking increase rate
    Money KMTAN;      // rice price per kilogram
    Money KMWEI;      // rice serving weight in grams
};

namespace basFile {

QString PctStr(int n);
// Reads a recipe kind's targets, short name and logo path. A missing kind
// changes nothing and returns false.
bool GetRKindGenka(int kindId, GenkaRec& rec, QString& shortName, QString& logoPath);
// Writes them back; a missing kind writes nothing (returns false).
bool SetRKindGenka(int kindId, const GenkaRec& rec, const QString& shortName, const QString& logoPath);
// From a RECIPE row (all columns): the targets and the actual price and
// handling count, then the split of the lines into the actual record.
void GetGenka(const std::vector<RecipeLine>& lines, GenkaRec& target, GenkaRec& actual,
              const QSqlRecord& recipe);
// Sets the target and actual columns of a RECIPE row being written and
// clears its cached cost-ratio text; the caller inserts or updates the row.
void SetGenka(const GenkaRec& target, const GenkaRec& actual, DbRow& recipe);
// The cost sums below throw DbError for a line or a total beyond the money
// range (the ingredient or the parts named), rather than saturate or wrap.
void CalcGenka(const std::vector<RecipeLine>& lines, GenkaRec& rec);
Money SumGenka(const std::vector<RecipeLine>& lines, int mode, const QVector<int>& classes);
void CalcGenkaSum(const GenkaRec& rec, Money& total, Money& totalTax, QString& ratioText);
void CalcGenkaRate(const GenkaRec& rec, QString& materialText, QString& containerText);

// Cost table: 18 rows, column 0 the captions.
inline constexpr int kGenkaRows = 18;
bool IsGenkaSeparator(int row);
QString GenkaCaption(int row);
QString FmtGenka(int row, const QString& text);

// One column of the cost table: the text of every row, and for the rows that
// are read back the exact value the text was made from (so that reading an
// unedited column back loses nothing to the display rounding).
struct GenkaColumn {
    std::array<QString, kGenkaRows> text;
    std::array<QVariant, kGenkaRows> exact;
};
// Builds the column of a record; mode 1 (targets) also sets rec.YoukiRate.
GenkaColumn MakeGenkaCol(GenkaRec& rec, int mode);
// Reads a column back; a row whose exact value is null is read from its text.
void ReadGenkaCol(const GenkaColumn& col, GenkaRec& rec);

// The three cost columns of a recipe: target, manufacturing cost and sales
// cost (rescaled with the pieces sold); without sales the third is empty.
struct GenkaTotal {
    static inline const QString kHeads[3] = {QStringLiteral("目標原価"), QStringLiteral("製造原価"),
                                             QStringLiteral("販売原価")};
    std::array<GenkaColumn, 3> col;
    bool hasSales = true;
};
GenkaTotal MakeGenkaTotal(const GenkaRec& target, const GenkaRec& actual, bool byCount, int made, int sold);

} // namespace basFile

namespace basGenka {

extern GenkaRec gGenkaTarget;
extern GenkaRec gGenkaActual;

// The lines of a stored recipe with what the cost split and the nutrition
// totals read: KID, KAKAKU, RGRP, CNT and the ingredient's ZID, WEI, WEI2,
// grade texts and class.
void LoadCostLines(int recipeId, std::vector<RecipeLine>& lines);
// Loads a recipe's records into gGenkaTarget and gGenkaActual; recipeId
// becomes -1 when there is no such recipe.
void LoadGenka(int& recipeId);
// The recipe's cost-ratio text, computed and kept in RECIPE.MGENKAR on first
// demand; "---" for a missing recipe.
QString GetGenkaR(int recipeId);

} // namespace basGenka
