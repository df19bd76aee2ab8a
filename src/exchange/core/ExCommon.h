#pragma once
// What the exchange's file work (transfer database, store upload file, merge)
// shares: results as values for the windows to show, progress texts, and the
// checks of names that come from another installation.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace Exchange {

struct Result {
    enum Kind { Ok, Refused, Failed };
    Kind kind = Ok;
    QString text; // for the user; empty when Ok
    bool ok() const { return kind == Ok; }
    static Result refused(const QString& t) { return {Refused, t}; }
    static Result failed(const QString& t) { return {Failed, t}; }
};

// Receives the progress texts ("転送データの準備中", "データの格納中", ...).
using Progress = std::function<void(const QString&)>;

// A bare file name: no folder separator, no "..", no leading ".", and one of
// the given extensions (".jpg", ".xls"; letter case ignored). Names read from
// another installation's rows are used only when this holds, so that a
// joined path stays inside its folder.
bool IsBareName(const QString& name, const QStringList& exts);

// A value typed for a schema column as every writer stores it (money to
// four decimals, ...).
QVariant DbValue(const QString& table, const QString& column, const QVariant& v);

// Column names of a table in an attached schema ("main", "hq", ...).
QStringList Columns(const QSqlDatabase& db, const QString& schema, const QString& table);
bool HasTable(const QSqlDatabase& db, const QString& schema, const QString& table);

// Detaches alias when attached; errors ignored (used on failure paths).
void DetachQuietly(const QSqlDatabase& db, const QString& alias);

} // namespace Exchange
