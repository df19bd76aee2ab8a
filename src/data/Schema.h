#pragma once
// The current database layout: every table, column (with its type and the
// upgrade step that added it; 0 = present in the oldest files), index and
// default row. The DDL, the typed writer and the fixture builders all work
// from this one description.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

enum class ColType {
    AutoId,   // Long AutoIncrement key
    Long,     // signed 32-bit
    Integer,  // signed 16-bit
    Currency, // Money, four decimals
    Single,   // 32-bit float
    Double,   // 64-bit float
    Date,     // 'YYYY-MM-DD'
    Text,     // Text(width)
    Memo,     // long text
};

struct ColDef {
    QString name;
    ColType type;
    int width = 0; // Text only
    int step = 0;  // upgrade step that adds it; 0 = base column
};

struct TableDef {
    QString name;
    std::vector<ColDef> cols;
    int step = 0; // upgrade step that creates the table; 0 = base table

    const ColDef* col(const QString& name) const;
};

struct IndexDef {
    QString name;
    QString table;
    QString columns; // "RID, KID"
    bool unique = false;
    int step = 0;
};

namespace Schema {

const std::vector<TableDef>& tables();
const std::vector<IndexDef>& indexes();
// nullptr when the table is not part of the schema (work tables).
const TableDef* table(const QString& name);

// SQL type text of a column, in the spelling of the older engine where SQLite
// gives it the right affinity (INT, SMALLINT, MONEY, REAL, DOUBLE, DATETIME,
// VARCHAR(n), LONGTEXT).
QString sqlType(const ColDef& c);
QString createTableSql(const TableDef& t);
QString createIndexSql(const IndexDef& i);

// Creates every table and index of the current layout with the default rows,
// in one transaction. The database must be empty.
void createCurrent(const QSqlDatabase& db);
// The default rows alone (seasons, cuisines, calendar message).
void insertDefaultRows(const QSqlDatabase& db);

// The default calendar message, five lines joined by CR LF.
QString defaultMemo();

// Colour of window backgrounds as stored (0x80000005 as signed 32 bits).
constexpr int kColorWindow = static_cast<int>(0x80000005u);
constexpr int kColorWindowText = static_cast<int>(0x80000008u);

} // namespace Schema

// Converts a value for a column: range checks for Long and Integer, Single
// through float, Currency to four decimals (halves to even), Date to ISO text,
// text widths (in UTF-16 units), no half of a character in a text. Throws
// DbError when the value does not fit: its message names the box by its
// caption (Captions.h), table() and column() name the column.
QVariant toDbValue(const TableDef& t, const ColDef& c, const QVariant& v);

// Builds INSERT and UPDATE statements for one row of a schema table; every
// value is typed by its column and bound.
class DbRow {
  public:
    explicit DbRow(const QString& table);
    DbRow& set(const QString& column, const QVariant& value);
    // Inserts the row and returns its new key (0 for tables without ID).
    qint64 insert(const QSqlDatabase& db) const;
    qint64 insert() const;
    // Updates rows matching where (bound with whereBinds). Returns rows changed.
    int update(const QSqlDatabase& db, const QString& where, const QVariantList& whereBinds) const;
    int update(const QString& where, const QVariantList& whereBinds) const;

  private:
    const TableDef* t_;
    std::vector<std::pair<const ColDef*, QVariant>> vals_;
};
