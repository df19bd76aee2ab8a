// The files shipped in res/: every layout file parses pair by pair, is CP932
// with CR LF line ends, and the build's program folder holds the same bytes.
#include "data/Codec.h"
#include "print/LayoutGrid.h"
#include "support/Files.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

using namespace Print;

namespace {

QDir resDir() {
    if (qEnvironmentVariableIsSet("DISHORA_SOURCE_DIR"))
        return QDir(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("res")));
    return QDir(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../res")));
}

// The build's program folder: build/prog beside build/tests.
QDir progDir() {
    const QString build = qEnvironmentVariable("DISHORA_BUILD_DIR");
    if (!build.isEmpty()) return QDir(QDir(build).filePath(QStringLiteral("prog")));
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../prog"));
}

QStringList shippedFiles() {
    return resDir().entryList(QDir::Files, QDir::Name); // hidden files are not shipped
}

// Entry counts a sheet addresses, by file and pair; the sheets add theirs.
struct Need {
    const char* file;
    int pairs;
    int needX, needY;
};
// No layout file is shipped yet; the sheets list theirs here.
const std::vector<Need> kNeeds = {};

} // namespace

TEST(ResFiles, EveryLayoutFileParses) {
    for (const QString& name : shippedFiles()) {
        if (!name.endsWith(QLatin1String(".fmt"), Qt::CaseInsensitive)) continue;
        const QByteArray bytes = readFile(resDir().filePath(name));
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        // CR LF only, and CP932 both ways.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << name.toStdString();
        EXPECT_EQ(Codec::toCp932(Codec::fromCp932(bytes)), bytes) << name.toStdString();
        const int lines = static_cast<int>(
            Codec::fromCp932(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size());
        EXPECT_EQ(lines % 2, 0) << name.toStdString() << ": X and Y lines in pairs";
        ProgDir dir(ProgDir::Db::None);
        ASSERT_GT(dir.copyRes(), 0);
        for (int k = 0; k < lines / 2; ++k) {
            LayoutGrid g;
            EXPECT_TRUE(g.LoadGrid(name, k)) << name.toStdString() << " pair " << k;
        }
        for (const Need& n : kNeeds) {
            if (name != QLatin1String(n.file)) continue;
            EXPECT_EQ(lines / 2, n.pairs) << n.file;
            for (int k = 0; k < n.pairs; ++k) {
                LayoutGrid g;
                EXPECT_TRUE(g.LoadGrid(name, k, n.needX, n.needY)) << n.file << " pair " << k;
            }
        }
    }
    for (const Need& n : kNeeds) {
        EXPECT_TRUE(shippedFiles().contains(QLatin1String(n.file))) << n.file;
    }
}

TEST(ResFiles, BuildCopiesThemBesideTheProgram) {
    ASSERT_TRUE(resDir().exists()) << resDir().path().toStdString();
    const QDir prog = progDir();
    ASSERT_TRUE(prog.exists(QStringLiteral("RECIPE.MDB"))) << prog.path().toStdString();
    for (const QString& name : shippedFiles())
        EXPECT_EQ(readFile(prog.filePath(name)), readFile(resDir().filePath(name))) << name.toStdString();
}

TEST(ResFiles, ProgDirCopiesAndReplacesOlderCopies) {
    ProgDir src(ProgDir::Db::None);
    const QString from = src.file(QStringLiteral("res"));
    ASSERT_TRUE(QDir().mkpath(from));
    writeFile(from + QStringLiteral("/a.fmt"), "10,20\r\n30\r\n");
    writeFile(from + QStringLiteral("/.hidden"), "x");
    ProgDir dir(ProgDir::Db::None);
    writeFile(dir.file(QStringLiteral("a.fmt")), "old");
    EXPECT_EQ(dir.copyRes(from), 1);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("a.fmt"))), QByteArray("10,20\r\n30\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".hidden"))));
    LayoutGrid g;
    EXPECT_TRUE(g.LoadGrid(QStringLiteral("a.fmt")));
    EXPECT_EQ(dir.copyRes(src.file(QStringLiteral("none"))), -1);
}
