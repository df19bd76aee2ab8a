#pragma once
// The names the windows show beside the boxes and grid columns a user types
// into, by the table and column the value is stored in: a value the row
// writer refuses names the box ("材料名"), never the table and column.
#include <QString>
#include <vector>

namespace Captions {

struct Entry {
    const char* table;
    const char* column;
    const char* caption;
};

// The caption of table.column as its window shows it; empty when no window
// lets the user type into the column.
QString of(const QString& table, const QString& column);
// Every entry, in table order.
const std::vector<Entry>& all();

} // namespace Captions
