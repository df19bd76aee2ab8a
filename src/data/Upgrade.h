#pragma once
// Brings a database written by an older release up to the current layout at
// start-up. Each numbered step runs in its own savepoint of the run's one
// transaction and every statement first asks the catalog, so a step that
// failed half way is rolled back whole (the steps before it are kept) and
// runs again at the next start; a run that is cut off leaves the file as it
// was before the run.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Upgrade {

// The busy window is shown once the gate finds work to do and hidden when
// the upgrade ends, also when it fails. The app routes these to its window.
void setBusyHooks(std::function<void()> show, std::function<void()> hide);
// Messages for the user (duplicate keys that cannot be repaired). Without a
// hook they are collected and can be read with collectedMessages().
void setMessageHook(std::function<void(const QString&)> hook);
QStringList collectedMessages();
void clearCollectedMessages();

// One planned statement of a step (for checks against the current layout).
struct Action {
    enum Kind { AddColumn, DropColumn, DropColumnIgnore, CreateTable, CreateIndex, CopyColumn, Migrate } kind;
    QString table;
    QString column; // column, index name, or the migration's name
    QString type;   // AddColumn: the older engine's type text ("INT", "VARCHAR(50)", ...)
    QString from;   // CopyColumn: source column
};
struct Step {
    int no;
    // IndexMissing: any index the step creates is not in the file.
    enum Probe { ColumnMissing, TableMissing, ColumnPresent, Always, IndexMissing } probe;
    QString table;
    QString column;
    std::vector<Action> actions;
};
const std::vector<Step>& steps();
// The step that creates the marker table IDXWORK. A file that has the marker
// runs only the steps after it (indexes added for speed), each when its probe
// fires.
constexpr int kMarkerStep = 65;

// Page cache of the upgrade's connection, in KiB.
constexpr int kCacheKiB = 16384;

} // namespace Upgrade

namespace basFile {

// Upgrades the file at gDBPath on a connection of its own; once the marker
// table IDXWORK exists only the steps after it can fire, and nothing happens
// (no busy window) when none does. Throws DbError naming the step that
// failed; that step leaves the file as it was before it.
void UpdateTables();
// Removes second copies of ZMASTER keys (the copy without a supplier goes);
// reports a pair where both have a supplier.
void DelDupZMaster(const QSqlDatabase& conn);
// Old one-field grade texts: the leading number word to KTANKA.
void ConvKtanka(const QSqlDatabase& conn);
// A price mark to KTANI, anything else back to KIKAKU.
void ConvKtani(const QSqlDatabase& conn);

} // namespace basFile
