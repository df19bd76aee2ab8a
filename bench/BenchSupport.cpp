#include "BenchSupport.h"

#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "support/FixtureBuilder.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace Bench {

void buildLarge(const QString& path, const QString& conn, const std::function<void(QSqlDatabase&)>& more) {
    {
        QSqlDatabase db = Db::createFile(conn, path);
        Schema::createCurrent(db);
        FixtureBuilder(db).build(FixtureBuilder::Size::Large);
        if (more) more(db);
    }
    Db::closeConn(conn);
}

void openSharedLarge() {
    const bool have =
        Db::sharedOpen() && Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER")).toInt() >=
                                FixtureBuilder::counts(FixtureBuilder::Size::Large).ingredients;
    if (have) return;
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    Globals::setPaths(dirs.back()->path());
    buildLarge(gDBPath, QStringLiteral("bench-create"));
    Db::openShared(gDBPath);
}

int recipeOf40Lines() {
    QVariant v =
        Db::scalar(QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID HAVING COUNT(*) = 40 LIMIT 1"));
    if (!v.isValid())
        v = Db::scalar(
            QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID ORDER BY ABS(COUNT(*) - 40) LIMIT 1"));
    return v.toInt();
}

SwapShared::SwapShared(const QString& path) {
    if (Db::sharedOpen()) {
        prevDir_ = gProgDir;
        prevDb_ = gDBPath;
    }
    Db::openShared(path);
}

SwapShared::~SwapShared() {
    Db::closeShared();
    if (!prevDb_.isEmpty()) {
        Globals::setPaths(prevDir_);
        Db::openShared(prevDb_);
    }
}

std::pair<double, double> medians(const std::function<void()>& a, const std::function<void()>& b, int n) {
    for (int i = 0; i < 5; ++i) {
        a();
        b();
    }
    std::vector<double> ta, tb;
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        a();
        ta.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        b();
        tb.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[n / 2], tb[n / 2]};
}

void printRatio(const QString& what, double a, const QString& bare, double b, const char* tail) {
    std::printf("%s %.1f us, %s %.1f us, ratio %.2f%s\n", what.toUtf8().constData(), a,
                bare.toUtf8().constData(), b, a / b, tail);
}

} // namespace Bench
