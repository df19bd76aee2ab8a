#pragma once
// Writes the sample kitchen of SampleTable into an empty database of the
// current layout on the shared connection: code tables, suppliers, the
// ingredients and dishes of the table, three bento kinds with their targets,
// and their recipes for every working day of `days` days from firstDay.
// Recipe lines are priced by the program's own recipe loader and line-amount
// function, so that the recipe editor, the dish editor and the sheets agree.
#include <QDate>

namespace SampleWriter {

// The consumption-tax rate of the sample kitchen: what a bento take-out
// business charges. The recipes are planned with it and the sample's
// settings file holds it.
inline constexpr double kTaxRate = 0.08;

// Also writes a few special orders, filed by number. Returns the number of
// recipes written.
int write(const QDate& firstDay, int days);

} // namespace SampleWriter
