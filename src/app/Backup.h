#pragma once
// Backup and restore of the database file. The backup is a consistent copy
// taken through the database engine and renamed into place; the restore
// checks its source, makes a copy beside the database, brings that copy to
// the current layout and checks it whole, and only then replaces the
// database: the previous file is kept under a second name and the new one
// takes its place in one rename, so that "RECIPE.MDB" is never missing. A
// failure at any point leaves the previous database in use; what an
// interrupted run leaves behind is cleared at the next start.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace basBackup {

struct Result {
    enum Kind { Ok, InUse, Failed };
    Kind kind = Ok;
    QString error; // description of a failure, for the user
    bool ok() const { return kind == Ok; }
};

// True when another process holds the lock file beside the database. The
// lock this process holds itself (the running program's) does not count.
bool DbInUseElsewhere(const QString& ldbPath);
// True when an open file of some process holds the lock file's native lock,
// as a running program does for its whole run. A lock file that nobody holds
// is stale, whatever it contains (empty, binary, an older program's).
bool LockHeld(const QString& ldbPath);
// Removes a lock file that nobody holds. False when it is held or stays.
bool RemoveStaleLock(const QString& ldbPath);

// Empty when db looks like a database of this system: no trigger and no
// view, and every base table (with complete: every table of the current
// layout) present as a real table; with complete also every column of the
// table description. Otherwise what is wrong, for the user.
QString LayoutFault(const QSqlDatabase& db, bool complete);

// Start-up housekeeping, done while the lock is held. Copies of dbPath that
// a restore kept aside and did not get to remove:
QStringList KeptCopies(const QString& dbPath);
// When dbPath is missing and exactly one kept copy exists, renames it back.
// True when it did.
bool BringBackKeptCopy(const QString& dbPath);
// Removes the copies an interrupted restore left beside dbPath, and the
// temporary file of an interrupted backup. Only when dbPath exists.
void RemoveLeftovers(const QString& dbPath);

// The last backup path used successfully (section "SYS", value "SQLBKP").
QString BackupPath();
void SetBackupPath(const QString& path);

// Copies the database gDBPath to target (replacing a file there). The shared
// connection stays usable throughout.
Result Backup(const QString& target);
// Replaces the database gDBPath with the database at source. On success the
// shared connection is open on the restored file, brought to the current
// layout, and the unit cache, calendar message and summary groups are
// reloaded; on failure the previous database is open as before. A source
// with triggers or views, or that lacks a table or column of the current
// layout after its upgrade, is refused.
Result Restore(const QString& source);

// Step that brings a database file (not open on the shared connection) to
// the current layout; replaced in tests.
using UpgradeHook = std::function<void(const QString& dbPath)>;
void SetUpgradeHook(UpgradeHook hook);
void ResetUpgradeHook();

// The file steps of a restore, for tests: the hook runs before each. A
// DbError thrown there fails the step (the restore then takes its failure
// path); anything else leaves the files as a killed program would.
enum class Step { Keep, Swap, Reopen };
using StepHook = std::function<void(Step)>;
void SetStepHook(StepHook hook);
void ResetStepHook();

// The buttons of the settings window: messages, pointer and registry value.
// Restore asks first. Returns true when the copy was made.
bool RunBackup(QWidget* parent, const QString& path);
bool RunRestore(QWidget* parent, const QString& path);

} // namespace basBackup
