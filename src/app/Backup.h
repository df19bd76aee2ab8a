#pragma once
// Backup and restore of the database file. The backup is a consistent copy
// taken through the database engine and renamed into place; the restore
// checks its source, puts a copy beside the database, keeps the previous
// file until the new one is open, then brings it to the current layout and
// reloads the caches. A failure at any point leaves the previous database in
// use.
#include <QString>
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

// The last backup path used successfully (section "SYS", value "SQLBKP").
QString BackupPath();
void SetBackupPath(const QString& path);

// Copies the database gDBPath to target (replacing a file there). The shared
// connection stays usable throughout.
Result Backup(const QString& target);
// Replaces the database gDBPath with the database at source. On success the
// shared connection is open on the restored file, brought to the current
// layout, and the unit cache, calendar message and summary groups are
// reloaded; on failure the previous database is open as before.
Result Restore(const QString& source);

// Step that brings a database file (not open on the shared connection) to
// the current layout; replaced in tests.
using UpgradeHook = std::function<void(const QString& dbPath)>;
void SetUpgradeHook(UpgradeHook hook);
void ResetUpgradeHook();

// The buttons of the settings window: messages, pointer and registry value.
// Restore asks first. Returns true when the copy was made.
bool RunBackup(QWidget* parent, const QString& path);
bool RunRestore(QWidget* parent, const QString& path);

} // namespace basBackup
