#pragma once
// The summary workbook's sheet, cell by cell, from a day table: day rows
// 5 to n + 4, totals in row n + 5, averages in row n + 6. Every formula
// carries the result the spreadsheet would compute as its cached value.
#include "reports/SumData.h"
#include "xlsx/Sheet.h"

namespace SumXL {

// Month, day and the one-letter weekday: 3月19日(月).
inline const QString kDayFormat = QStringLiteral("[$-411]m\"月\"d\"日(\"aaa\")\"");

Xlsx::Sheet BuildCostSheet(const QVector<CostRow>& rows, const Period& p, const QString& kindName);
Xlsx::Sheet BuildNutrientSheet(const QVector<NutrientRow>& rows, const Period& p, const QString& kindName);

// Builds the day table of the kind over the period (costs, or nutrients) and
// writes the workbook to path; gathering calls progress with each recipe's
// day, the transfer into the sheet calls transfer with each row's day.
// Returns "" or the reason it failed; a failed file is removed.
QString WriteSummary(const QString& path, int kind, const QString& kindName, const Period& p, bool nutrients,
                     const Progress& progress = {}, const Progress& transfer = {});

// Column headers of row 4 from column C.
QStringList CostHeaders();
QStringList NutrientHeaders();

} // namespace SumXL
