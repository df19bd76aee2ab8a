/*
 * Hands a file to the desktop, or, while a script is on, records the path and answers from the
 * queue of pushed results, falling back to a check of the file. One function-local Script holds
 * that state for every call; startScript, stopScript and clearScript each replace it whole,
 * clearScript keeping only whether scripting is on.
 */
#include "ui/common/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QQueue>
#include <QUrl>

namespace DesktopOpen {
namespace {
struct Script {
    bool on = false;
    QQueue<Result> answers;
    QStringList paths;
};
Script& script() {
    static Script s;
    return s;
}

bool readableFile(const QString& path) {
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.isFile() && fi.isReadable();
}
} // namespace

Result openFile(const QString& path) {
    Script& s = script();
    if (s.on) {
        s.paths << path;
        if (!s.answers.isEmpty()) return s.answers.dequeue();
        return readableFile(path) ? Result::Opened : Result::Missing;
    }
    // A missing or unreadable file never reaches the desktop, so Missing stays apart from Failed.
    if (!readableFile(path)) return Result::Missing;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))
               ? Result::Opened
               : Result::Failed;
}

void startScript() {
    script() = Script();
    script().on = true;
}

void stopScript() {
    script() = Script();
}

void pushResult(Result r) {
    script().answers.enqueue(r);
}

const QStringList& openedPaths() {
    return script().paths;
}

void clearScript() {
    const bool on = script().on;
    script() = Script();
    script().on = on;
}

} // namespace DesktopOpen
