// The shipped market code table: CP932 pairs of code and name, read back by
// the market-name lookup from the program folder.
#include "data/Codec.h"
#include "data/Fields.h"
#include "data/SijouName.h"

#include "support/Files.h"
#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("市況市場コード表.csv");

TEST(MarketTable, ShippedPairsInCp932) {
    // Reads the table from the res folder of the source tree rather than the program folder, so
    // the shipped file itself is checked.
    const QByteArray bytes = readFile(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("res/") + kName));
    ASSERT_FALSE(bytes.isEmpty());
    // Decoding from CP932 and encoding back must give the same bytes; any byte sequence that does
    // not survive that round trip fails here.
    EXPECT_EQ(Codec::toCp932(Codec::fromCp932(bytes)), bytes);
    // Every newline must be part of a CRLF pair, so a bare LF line end fails.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    QVector<int> codes;
    for (const QString& line : Codec::fromCp932(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(','));
        // Exactly two fields per line, so a name holding a comma would fail here.
        ASSERT_EQ(f.size(), 2) << line.toStdString();
        bool ok = false;
        codes << f[0].toInt(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
        // The name must be non-empty once its quotes and surrounding blanks are removed.
        EXPECT_FALSE(QString(f[1]).remove(QLatin1Char('"')).trimmed().isEmpty()) << line.toStdString();
    }
    EXPECT_TRUE(codes.contains(13300));
    EXPECT_TRUE(codes.contains(27340));

    ProgDir dir(ProgDir::Db::None, false);
    // copyRes must report at least one copied resource, so that the lookups below have a table to
    // read in the program folder.
    ASSERT_GT(dir.copyRes(), 0);
    EXPECT_EQ(basFile::GetSijouName(13300), QStringLiteral("東京都中央卸売市場"));
    EXPECT_EQ(basFile::GetSijouName(27340), QStringLiteral("大阪市中央卸売市場"));
    // A code absent from the table gives an empty string.
    EXPECT_EQ(basFile::GetSijouName(1), QString());
}

} // namespace
