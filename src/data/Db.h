#pragma once
// Access to SQLite databases through Qt Sql. One shared connection (gConn)
// carries all work on "RECIPE.MDB"; other connections (schema upgrade,
// transfer databases) are opened by name. Every failure throws DbError.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

class DbError : public std::runtime_error {
  public:
    explicit DbError(const QString& msg) : std::runtime_error(msg.toStdString()), msg_(msg) {}
    // A value the row writer refuses: msg names the box in the user's words;
    // the table, column and the writer's own text stay for logs and tests.
    DbError(const QString& msg, const QString& table, const QString& column, const QString& detail)
        : std::runtime_error(msg.toStdString()), msg_(msg), table_(table), column_(column), detail_(detail) {}
    // The text for the user's box.
    QString message() const { return msg_; }
    // The refused value's table and column; empty for other failures.
    QString table() const { return table_; }
    QString column() const { return column_; }
    // The internal text ("TABLE.COLUMN ..."), or the message for other failures.
    QString detail() const { return detail_.isEmpty() ? msg_ : detail_; }

  private:
    QString msg_;
    QString table_;
    QString column_;
    QString detail_;
};

namespace Db {

inline const QString kSharedName = QStringLiteral("gConn");

// Opens an existing database file under a connection name. Never creates a
// file: a missing file, a folder, or a file that is not a database throws.
QSqlDatabase openFile(const QString& connName, const QString& path);
// Creates a new, empty database file (only for generators and tests).
QSqlDatabase createFile(const QString& connName, const QString& path);
// Closes and removes a named connection (no error when it is not open).
void closeConn(const QString& connName);

// The shared connection gConn.
QSqlDatabase conn();
void openShared(const QString& path);
void closeShared();
bool sharedOpen();

// The error of a failed statement: the database's reason in words for the
// user's box; the statement itself goes to standard error, for the log.
DbError statementError(const QSqlError& e, const QString& sql);

// Prepares, binds every value positionally and executes. Forward-only.
QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// First column of the first row, or an invalid QVariant without a row.
QVariant scalar(const QString& sql, const QVariantList& binds = {});
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// Key of the row added last on this connection.
qint64 lastInsertId(const QSqlDatabase& db);
qint64 lastInsertId();

// Catalog probes.
bool tableExists(const QSqlDatabase& db, const QString& table);
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
bool indexExists(const QSqlDatabase& db, const QString& index);
QStringList columnNames(const QSqlDatabase& db, const QString& table);

// Another database file reached as "alias.TABLE". The alias must be a plain
// identifier of the caller's own; the path is bound.
void attach(const QSqlDatabase& db, const QString& path, const QString& alias);
void detach(const QSqlDatabase& db, const QString& alias);

// Quotes an identifier that comes from a fixed list (table or column names).
QString ident(const QString& name);

} // namespace Db

// Holds one transaction (a savepoint, so guards nest) and rolls it back when
// it goes out of scope without commit().
class TransGuard {
  public:
    explicit TransGuard(const QSqlDatabase& db = Db::conn());
    ~TransGuard();
    void commit();
    TransGuard(const TransGuard&) = delete;
    TransGuard& operator=(const TransGuard&) = delete;

  private:
    QSqlDatabase db_;
    QString name_;
    bool done_ = false;
};
