#pragma once
// Every finished file the program hands to the desktop (workbooks, for the
// spreadsheet application) goes through here, so that tests can record the
// paths and choose the outcome without starting a program.
#include <QStringList>

namespace DesktopOpen {

enum class Result {
    Opened,  // the desktop started a program for the file
    Missing, // no readable file at the path
    Failed,  // the desktop could not start a program for it
};

// Opens the file with the program the desktop associates with it.
Result openFile(const QString& path);

// Test seam: while scripting, nothing is started; every call is recorded
// and answered with the next pushed result, or without one with Missing when
// the file is not there, else Opened.
void startScript();
void stopScript();
void pushResult(Result r);
const QStringList& openedPaths();
void clearScript();

} // namespace DesktopOpen
