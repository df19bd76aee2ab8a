/*
 * Prepares the test process and each test's program folder. ProgDir makes a temporary folder and
 * points DISHORA_HOME and the path globals at it. It can create a database of the current schema
 * there, with small fixture rows for Db::Fixture, and then open the shared connection. Its
 * destructor closes that connection, stops any MsgBox script and unsets DISHORA_HOME. The TestEnv
 * queries read through the shared connection.
 */
#include "support/TestEnv.h"

#include "data/Db.h"
#include "data/Fatal.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/FixtureBuilder.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace TestEnv {

void isolateUserConfig() {
    // Static, so the folder exists until the program exits and both variables keep naming it for
    // every test.
    static QTemporaryDir cfg;
    cfg.setAutoRemove(true);
    qputenv("XDG_CONFIG_HOME", cfg.path().toLocal8Bit());
    qputenv("HOME", cfg.path().toLocal8Bit());
}

void installFatalThrow() {
    // The handler throws, so a fatal error unwinds into the test as a FatalCalled that carries the
    // message both as what() and as the QString text.
    Fatal::setHandler([](const QString& text) {
        FatalCalled e(text.toStdString());
        e.text = text;
        throw e;
    });
}

QString sourceDir() {
    const QString s = qEnvironmentVariable("DISHORA_SOURCE_DIR");
    return s.isEmpty() ? QStringLiteral(DISHORA_SOURCE_DIR_BUILT) : s;
}

QVector<int> recipeKinds() {
    QVector<int> ids;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

int ordinaryZaiClass() {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM ZKIND ORDER BY ID"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        // Returns the first ID, in ID order, that none of the four basFile checks claims.
        if (!basFile::IsAgi(id) && !basFile::IsGohan(id) && !basFile::IsSheet(id) && !basFile::IsMiso(id))
            return id;
    }
    return 0;
}

} // namespace TestEnv

ProgDir::ProgDir(Db db, bool openShared) {
    qputenv("DISHORA_HOME", dir_.path().toLocal8Bit());
    Globals::resetSettings();
    Globals::setPaths(dir_.path());
    if (db != Db::None) {
        {
            QSqlDatabase c = ::Db::createFile(QStringLiteral("progdir-create"), gDBPath);
            Schema::createCurrent(c);
            if (db == Db::Fixture) FixtureBuilder(c).build(FixtureBuilder::Size::Small);
        }
        ::Db::closeConn(QStringLiteral("progdir-create"));
        if (openShared) ::Db::openShared(gDBPath);
    }
}

ProgDir::~ProgDir() {
    ::Db::closeShared();
    MsgBox::stopScript();
    qunsetenv("DISHORA_HOME");
}

QString ProgDir::file(const QString& name) const {
    return QDir(dir_.path()).filePath(name);
}

int ProgDir::copyRes(const QString& from) const {
    // The sources' res/. Not found from __FILE__: a compiler cache with a
    // base folder makes that path relative to the build folder, and the tests
    // run elsewhere.
    QString res = from;
    if (res.isEmpty()) res = QDir(TestEnv::sourceDir()).filePath(QStringLiteral("res"));
    const QDir src(res);
    if (!src.exists()) return -1;
    int n = 0;
    for (const QFileInfo& fi : src.entryInfoList(QDir::Files, QDir::Name)) {
        const QString to = file(fi.fileName());
        // QFile::copy does not overwrite an existing file, so the older copy is removed first.
        QFile::remove(to);
        // Returns -1 at the first failed copy; files copied before it stay.
        if (!QFile::copy(fi.absoluteFilePath(), to)) return -1;
        ++n;
    }
    return n;
}
