#pragma once
// Program entry: settings, paths, folders, schema, shared connection, caches,
// then the start window; the shared connection is closed when it closes.
#include <QString>

namespace basMain {
int Main(int argc, char** argv);

// The start-up steps before the start window, on the program folder given.
// Throws DbError (with a message for the user) when start-up cannot go on.
void StartUp(const QString& progDir);
// Step 12: closes the shared connection.
void ShutDown();
} // namespace basMain
