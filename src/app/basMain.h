#pragma once
// Program entry: settings, paths, folders, schema, shared connection, caches,
// then the start window; the shared connection is closed when it closes.
#include <QString>
#include <functional>

namespace basMain {

inline const QString kVersion = QStringLiteral("2.1.18");

int Main(int argc, char** argv);

// The start-up steps before the start window, on the program folder given.
// Takes the lock "Recipe.ldb" beside the database for the whole run (a lock
// file nobody holds is stale), brings back a database that an interrupted
// restore left aside and removes the copies it left. Throws DbError (with a
// message for the user) when start-up cannot go on: the database missing,
// write-protected, not ours (tables or columns missing, triggers, views) or
// damaged; then nothing is created beside it and the lock is released again.
void StartUp(const QString& progDir);
// StartUp, reporting a failure in a message box ("...プログラムを終了します。").
// False when the program has to end.
bool TryStartUp(const QString& progDir);
// Closes the shared connection and releases the lock.
void ShutDown();

// Delivers one event; a DbError that no window handled is shown to the user
// (its transaction is already rolled back) instead of ending the program.
bool GuardedNotify(const std::function<bool()>& deliver);
} // namespace basMain
