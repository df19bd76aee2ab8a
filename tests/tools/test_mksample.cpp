// The sample program folder that scripts/run.sh starts the program on.
#include "app/basMain.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/RecipeLines.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The tool beside the tests in the build folder (tests/ and tools/).
QString toolPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/mksample"));
}

int runTool(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(toolPath(), args);
    if (!p.waitForFinished(120000)) {
        if (out) *out = p.errorString();
        return -1;
    }
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct ShutDownAtEnd {
    ~ShutDownAtEnd() { basMain::ShutDown(); }
};

} // namespace

TEST(Sample, FolderOpensWithKindsRecipesAroundTheDayAndPictures) {
    ProgDir pd(ProgDir::Db::None, false);
    const QString folder = pd.file(QStringLiteral("sample"));
    QString out;
    ASSERT_EQ(runTool({folder, QStringLiteral("2026-03-18")}, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("RECIPE.MDB.part"))));

    // The program's own start-up takes it as it is: no upgrade, no refusal.
    ShutDownAtEnd sd;
    basMain::StartUp(folder);
    ASSERT_TRUE(Db::sharedOpen());

    QSqlQuery k = Db::exec(QStringLiteral("SELECT ID, DTV, URI, TGENKA FROM RKIND ORDER BY ODR"));
    QVector<int> kinds;
    while (k.next()) {
        kinds << k.value(0).toInt();
        EXPECT_FALSE(k.value(1).toString().isEmpty());
        EXPECT_GT(k.value(2).toDouble(), 0) << "a selling price";
        EXPECT_GT(k.value(3).toDouble(), 0) << "a target cost ratio";
    }
    k.finish();
    ASSERT_GE(kinds.size(), 2);
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        // Every working day of the weeks a month either side of the day.
        const int before = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE >= "
                                                     "'2026-02-18' AND DATE < '2026-03-18'"),
                                      {kind})
                               .toInt();
        const int after = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE >= "
                                                    "'2026-03-18' AND DATE < '2026-04-18'"),
                                     {kind})
                              .toInt();
        EXPECT_GE(before, 20);
        EXPECT_GE(after, 20);
        EXPECT_EQ(
            Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE = '2026-03-18'"),
                       {kind})
                .toInt(),
            1);
    }
    EXPECT_GT(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE CAL IS NOT NULL AND KAKAKU > 0"))
                  .toInt(),
              100);
    EXPECT_GT(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER")).toInt(), 50);
    EXPECT_EQ(
        Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU WHERE ZID NOT IN (SELECT ID FROM ZMASTER)"))
            .toInt(),
        0)
        << "no lines of deleted ingredients in a sample";

    // Every picture a recipe names is a JPEG in Rpic that loads; the days
    // around the one given have them, far days name none.
    QSqlQuery p = Db::exec(QStringLiteral("SELECT PIC, DATE FROM RECIPE WHERE PIC <> ''"));
    int pictures = 0;
    while (p.next()) {
        const QString path = basFile::PictureIn(gRpicDir, p.value(0).toString());
        ASSERT_FALSE(path.isEmpty()) << p.value(0).toString().toStdString();
        QImageReader r(path);
        EXPECT_EQ(r.format(), QByteArray("jpeg"));
        const QImage img = r.read();
        EXPECT_FALSE(img.isNull()) << path.toStdString();
        EXPECT_GE(img.width(), 320);
        const QString date = p.value(1).toString();
        EXPECT_TRUE(date >= QLatin1String("2026-03-11") && date <= QLatin1String("2026-03-25"))
            << date.toStdString();
        ++pictures;
    }
    p.finish();
    EXPECT_GE(pictures, kinds.size() * 10);
    EXPECT_EQ(QDir(gRpicDir).entryList(QDir::Files).size(), pictures) << "no picture without its recipe";
    EXPECT_EQ(
        Db::scalar(QStringLiteral("SELECT PIC FROM RECIPE WHERE DATE = '2026-03-18' AND KIND = ?"),
                   {kinds.first()})
            .toString(),
        Db::scalar(QStringLiteral("SELECT 'R' || ID || '.jpg' FROM RECIPE WHERE DATE = '2026-03-18' AND "
                                  "KIND = ?"),
                   {kinds.first()})
            .toString());
}

TEST(Sample, ExistingFolderIsNeverOverwritten) {
    ProgDir pd(ProgDir::Db::None, false);
    const QString folder = pd.file(QStringLiteral("sample"));
    ASSERT_EQ(runTool({folder, QStringLiteral("2026-03-18")}), 0);
    const QString db = QDir(folder).filePath(QStringLiteral("RECIPE.MDB"));
    {
        QSqlDatabase c = Db::openFile(QStringLiteral("sample-edit"), db);
        Db::exec(c, QStringLiteral("UPDATE RKIND SET DTV = '使用中の種別'"));
    }
    Db::closeConn(QStringLiteral("sample-edit"));
    const QString pic = QDir(folder).filePath(QStringLiteral("Rpic/keep.jpg"));
    ASSERT_TRUE(
        QDir(folder).rename(QStringLiteral("Rpic/") + QDir(folder + "/Rpic").entryList(QDir::Files).first(),
                            QStringLiteral("Rpic/keep.jpg")));

    QString out;
    EXPECT_EQ(runTool({folder, QStringLiteral("2027-01-01")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("kept"))) << out.toStdString();
    {
        QSqlDatabase c = Db::openFile(QStringLiteral("sample-edit"), db);
        EXPECT_EQ(
            Db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM RKIND WHERE DTV <> '使用中の種別'")).toInt(),
            0);
        EXPECT_EQ(
            Db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE DATE >= '2026-12-01'")).toInt(),
            0);
    }
    Db::closeConn(QStringLiteral("sample-edit"));
    EXPECT_TRUE(QFileInfo::exists(pic));

    EXPECT_EQ(runTool({pd.file(QStringLiteral("other")), QStringLiteral("2026-02-30")}), 2) << "a bad date";
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("other/RECIPE.MDB"))));
}
