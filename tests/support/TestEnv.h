#pragma once
// Per-test environment: a fresh program folder (DISHORA_HOME) with a database
// of the current layout, path globals pointing into it, and the shared
// connection open. Nothing touches a real user's files.
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <memory>
#include <stdexcept>

struct FatalCalled : std::runtime_error {
    using std::runtime_error::runtime_error;
    QString text;
};

namespace TestEnv {
// How long a test waits on a child process (a tool it runs, a server
// coming up, a conversion): without a limit of its own. ctest ends a test at
// its timeout, set once for the whole run; a shorter fixed wait here failed
// sound tests on a loaded machine.
constexpr int kChildWaitMs = -1;
// Points XDG_CONFIG_HOME/HOME at a temporary folder for the whole test program.
void isolateUserConfig();
// Makes Fatal::fail throw FatalCalled instead of ending the process.
void installFatalThrow();
// Source folder of the project (for test data files).
QString sourceDir();
// The recipe kinds' IDs in their list order, from the shared connection.
QVector<int> recipeKinds();
// The first ingredient class in no summary group (summary groups loaded);
// 0 when there is none.
int ordinaryZaiClass();
} // namespace TestEnv

// A fresh program folder with globals set; optionally a database in it.
class ProgDir {
  public:
    enum class Db { None, Empty, Fixture };
    explicit ProgDir(Db db = Db::Empty, bool openShared = true);
    ~ProgDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;
    // Copies the shipped files (res/ of the sources, or from) into the program
    // folder, replacing older copies. Returns the number copied, -1 on failure.
    int copyRes(const QString& from = QString()) const;

  private:
    QTemporaryDir dir_;
};
