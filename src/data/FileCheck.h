#pragma once
// Checks of a database file that comes from outside (a restored backup, a
// received transfer database) before anything reads or copies it.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace DbCheck {

// A table the caller relies on, with the columns it reads.
struct TableNeed {
    QString name;
    QStringList cols;
    bool optional = false; // may be missing; when present its columns are checked
};

// Empty when the file holds no trigger and no view, and every needed table is
// a real table (not virtual) with the listed columns (names matched without
// case). Otherwise what is wrong, for the user.
QString LayoutFault(const QSqlDatabase& db, const std::vector<TableNeed>& need);
// True when "PRAGMA quick_check" finds the file undamaged.
bool Undamaged(const QSqlDatabase& db);
// Opens a database file read-only under a connection name (never creates
// or changes it). Throws DbError when it cannot be opened.
QSqlDatabase OpenReadOnly(const QString& connName, const QString& path);
// True when the file begins with the SQLite header.
bool HasSqliteHeader(const QString& path);

} // namespace DbCheck
