// Settings file: defaults, short and edited files, the written form, and the
// passwords that live in the user's store instead of the file.
#include "data/Codec.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/SecretStore.h"
#include "support/Files.h"
#include "support/TestEnv.h"
#include "ui/common/IniSave.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Lines joined by CR LF in CP932, each ended by CR LF.
QByteArray iniBytes(const QStringList& lines) {
    QByteArray b;
    // Each line is converted to CP932 on its own and followed by CR LF, so n lines give n breaks,
    // the last one included; a test that wants a file without a final break chops the last two
    // bytes.
    for (const QString& l : lines)
        b += Codec::toCp932(l) + "\r\n";
    return b;
}

// The 23 lines of a complete settings file, in the order ReadIni reads them by position. The empty
// entries at indexes 5, 12, 17 and 21 are the password lines. Tests vary one setting by replacing
// a single entry by index.
QStringList fullFile() {
    return {QStringLiteral("このファイルは編集しないでください。"),
            QStringLiteral("ＭＳ Ｐゴシック"),
            QStringLiteral(" 0.08"),
            QStringLiteral("ftp.shikyou.example"),
            QStringLiteral("sid"),
            QString(),
            QStringLiteral(" 1"),
            QStringLiteral(" 12000"),
            QStringLiteral(" 150"),
            QStringLiteral(" 3"),
            QStringLiteral("ftp.honbu.example"),
            QStringLiteral("store7"),
            QString(),
            QStringLiteral(" 1.25"),
            QStringLiteral(" 300"),
            QStringLiteral("ftp.test.example"),
            QStringLiteral("tester"),
            QString(),
            QStringLiteral(" 1"),
            QStringLiteral("SVR01"),
            QStringLiteral("sa"),
            QString(),
            QStringLiteral("MENUDB")};
}

// These two globals are what ReadIni keeps when their lines are missing or unreadable, so each
// test sets them first and compares against known values rather than whatever an earlier test
// left.
void startDefaults() {
    gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
    gZeiRate = 0.05;
}

} // namespace

TEST(IniFile, MissingFileGivesEveryDefault) {
    ProgDir pd(ProgDir::Db::None);
    startDefaults();
    // With no file, the font and tax rate set just above are kept and every other setting takes
    // its fixed default; the last check shows that reading never creates the file.
    basMain::ReadIni();
    EXPECT_EQ(gFontName, QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"));
    EXPECT_DOUBLE_EQ(gZeiRate, 0.05);
    EXPECT_EQ(gKSelMode, 0);
    EXPECT_EQ(gKijunWei, 10000);
    EXPECT_EQ(gKijunNin, 200);
    EXPECT_EQ(gShijoCode, 0);
    EXPECT_EQ(gKamaSize, 200);
    EXPECT_FLOAT_EQ(gPriceMpl, 1.0f);
    EXPECT_EQ(gPassiveMode, 0);
    EXPECT_TRUE(gShikyouHost.isEmpty() && gNetHost.isEmpty() && gSqlServer.isEmpty() && gSqlPass.isEmpty());
    EXPECT_EQ(gSqlDBName, QStringLiteral("VEXODB"));
    EXPECT_FALSE(QFileInfo::exists(basMain::IniPath())); // reading writes nothing
}

TEST(IniFile, ReadsEveryLineByPosition) {
    ProgDir pd(ProgDir::Db::None);
    startDefaults();
    QStringList l = fullFile();
    l[0] = QStringLiteral("edited notice, whatever it says");
    l[1] = QStringLiteral("My Font, Bold  Italic ");
    // The notice line is ignored whatever it says, and the font line is taken exactly as written,
    // with its comma, doubled inner space and trailing space.
    writeFile(basMain::IniPath(), iniBytes(l));
    basMain::ReadIni();
    EXPECT_EQ(gFontName, QStringLiteral("My Font, Bold  Italic "));
    EXPECT_DOUBLE_EQ(gZeiRate, 0.08);
    EXPECT_EQ(gShikyouHost, QStringLiteral("ftp.shikyou.example"));
    EXPECT_EQ(gShikyouID, QStringLiteral("sid"));
    EXPECT_EQ(gKSelMode, 1);
    EXPECT_EQ(gKijunWei, 12000);
    EXPECT_EQ(gKijunNin, 150);
    EXPECT_EQ(gShijoCode, 3);
    EXPECT_EQ(gNetHost, QStringLiteral("ftp.honbu.example"));
    EXPECT_EQ(gNetID, QStringLiteral("store7"));
    EXPECT_FLOAT_EQ(gPriceMpl, 1.25f);
    EXPECT_EQ(gKamaSize, 300);
    EXPECT_EQ(gTestHost, QStringLiteral("ftp.test.example"));
    EXPECT_EQ(gTestID, QStringLiteral("tester"));
    EXPECT_EQ(gPassiveMode, 1);
    EXPECT_EQ(gSqlServer, QStringLiteral("SVR01"));
    EXPECT_EQ(gSqlUser, QStringLiteral("sa"));
    EXPECT_EQ(gSqlDBName, QStringLiteral("MENUDB"));
}

TEST(IniFile, ShortFileKeepsDefaultsOfMissingLines) {
    ProgDir pd(ProgDir::Db::None);
    startDefaults();
    // mid(0, 19) keeps the lines up to and including passive mode, so all four database lines are
    // absent and keep their defaults.
    const QStringList l = fullFile().mid(0, 19);
    // Also without the break after the last line.
    QByteArray b = iniBytes(l);
    // Chopping the final CR LF checks that a last line without a break is still read.
    b.chop(2);
    writeFile(basMain::IniPath(), b);
    basMain::ReadIni();
    EXPECT_EQ(gPassiveMode, 1); // line 19, present
    EXPECT_TRUE(gSqlServer.isEmpty());
    EXPECT_TRUE(gSqlUser.isEmpty());
    EXPECT_TRUE(gSqlPass.isEmpty());
    EXPECT_EQ(gSqlDBName, QStringLiteral("VEXODB"));

    // A file holding only the notice line leaves every setting at its default, the font included.
    writeFile(basMain::IniPath(), iniBytes({QStringLiteral("notice only")}));
    startDefaults();
    basMain::ReadIni();
    EXPECT_EQ(gFontName, QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"));
    EXPECT_EQ(gKijunWei, 10000);
}

TEST(IniFile, NumericLinesAcceptTheirFormsAndKeepDefaultsWithoutNumber) {
    ProgDir pd(ProgDir::Db::None);
    struct Case {
        QString rate;
        double expected;
    } cases[] = {{" 0.08", 0.08},   {".08", 0.08}, {"0.08", 0.08}, {"  .08  ", 0.08},
                 {"\t0.08 ", 0.08}, {"abc", 0.05}, {"", 0.05},     {"0.123456", 0.1235}};
    // Spaces and tabs around the number are trimmed and a bare leading dot is accepted. Text
    // without a number, or an empty line, keeps the 0.05 from startDefaults. 0.123456 reads as
    // 0.1235, so the rate is rounded to four decimals.
    for (const Case& c : cases) {
        QStringList l = fullFile();
        l[2] = c.rate;
        l[6] = QStringLiteral(" 5");   // KSelMode other than 0 and 1 is kept
        l[7] = QStringLiteral("many"); // no number: default, and the next line still read
        l[18] = QStringLiteral("-1");  // passive mode -1 (on)
        writeFile(basMain::IniPath(), iniBytes(l));
        startDefaults();
        basMain::ReadIni();
        EXPECT_DOUBLE_EQ(gZeiRate, c.expected) << c.rate.toStdString();
        EXPECT_EQ(gKSelMode, 5);
        EXPECT_EQ(gKijunWei, 10000);
        // The unreadable line before it does not shift positions: this value is still read from
        // its own line.
        EXPECT_EQ(gKijunNin, 150);
        EXPECT_EQ(gPassiveMode, -1);
    }
}

TEST(IniFile, RoundTripWritesTwentyThreeCp932LinesWithoutPasswords) {
    ProgDir pd(ProgDir::Db::None);
    startDefaults();
    basMain::ReadIni();
    gFontName = QStringLiteral("ＭＳ 明朝");
    gZeiRate = 0.08;
    gShikyouHost = QStringLiteral("市況.example");
    gShikyouPass = QStringLiteral("s-pass");
    // The net password holds '=', a newline and brackets, which would break a line-based file. It
    // must come back unchanged from the store.
    gNetPass = QStringLiteral("n=pass\n[x]");
    gTestPass = QStringLiteral("t-pass");
    gSqlPass = QStringLiteral("q-pass");
    gNetHost = QStringLiteral("host\r\nwith break"); // must not shift later lines
    gKSelMode = 5;
    gPassiveMode = -1;
    gPriceMpl = 1.1f;
    ASSERT_TRUE(basMain::WriteIni());

    const QByteArray bytes = readFile(basMain::IniPath());
    // Splitting at LF leaves an empty last element only when the file ends with a break. The other
    // 23 rows must each end in CR.
    QList<QByteArray> rows = bytes.split('\n');
    ASSERT_EQ(rows.takeLast(), QByteArray()); // ended by a line break
    ASSERT_EQ(rows.size(), 23);
    for (const QByteArray& r : rows)
        EXPECT_TRUE(r.endsWith('\r'));
    EXPECT_EQ(rows[0].chopped(1), Codec::toCp932(basMain::kIniNotice));
    EXPECT_EQ(rows[1].chopped(1), QByteArray("\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9")); // ＭＳ 明朝 in CP932
    EXPECT_EQ(rows[2].chopped(1), QByteArray(" 0.08"));
    EXPECT_EQ(rows[6].chopped(1), QByteArray(" 5"));
    EXPECT_EQ(rows[7].chopped(1), QByteArray(" 10000"));
    // The CR LF inside the host name is written as one space, so the host stays on one line and
    // the lines after it keep their positions.
    EXPECT_EQ(rows[10].chopped(1), QByteArray("host with break"));
    // The float 1.1f is written as " 1.1", not as the longer decimal expansion the float holds.
    EXPECT_EQ(rows[13].chopped(1), QByteArray(" 1.1"));
    EXPECT_EQ(rows[18].chopped(1), QByteArray("-1"));
    EXPECT_EQ(rows[22].chopped(1), QByteArray("VEXODB"));
    // The four password lines are written empty, and no secret appears anywhere in the file's
    // bytes.
    for (int pass : {5, 12, 17, 21})
        EXPECT_EQ(rows[pass], QByteArray("\r")) << pass + 1;
    for (const char* secret : {"s-pass", "n=pass", "t-pass", "q-pass"})
        EXPECT_FALSE(bytes.contains(secret));

    // After a write the store file must exist, and its permission bits must be 0600, read and
    // write for its owner only.
    const QFileInfo store(SecretStore::filePath());
    ASSERT_TRUE(store.exists());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Resetting every setting before reading shows that the values come back from the file and the
    // store, not from memory.
    Globals::resetSettings();
    startDefaults();
    basMain::ReadIni();
    EXPECT_EQ(gFontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_DOUBLE_EQ(gZeiRate, 0.08);
    EXPECT_EQ(gShikyouHost, QStringLiteral("市況.example"));
    EXPECT_EQ(gShikyouPass, QStringLiteral("s-pass"));
    EXPECT_EQ(gNetPass, QStringLiteral("n=pass\n[x]"));
    EXPECT_EQ(gTestPass, QStringLiteral("t-pass"));
    EXPECT_EQ(gSqlPass, QStringLiteral("q-pass"));
    EXPECT_EQ(gNetHost, QStringLiteral("host with break"));
    EXPECT_EQ(gKSelMode, 5);
    EXPECT_EQ(gPassiveMode, -1);
    EXPECT_FLOAT_EQ(gPriceMpl, 1.1f);
    EXPECT_EQ(gSqlDBName, QStringLiteral("VEXODB"));

    // An emptied password leaves the store.
    gNetPass.clear();
    ASSERT_TRUE(basMain::WriteIni());
    // Clearing a password removes its key from the store on the next write, while the other
    // passwords stay as they were.
    EXPECT_FALSE(SecretStore::load(gProgDir).contains(QStringLiteral("NetPass")));
    EXPECT_EQ(SecretStore::load(gProgDir).value(QStringLiteral("SqlPass")), QStringLiteral("q-pass"));
}

TEST(IniFile, PasswordInOlderFileIsReadAndMovedToTheStore) {
    ProgDir pd(ProgDir::Db::None);
    QStringList l = fullFile();
    // A password found on the net password line of the file is read into gNetPass. The next write
    // moves it to the store and leaves that line empty.
    l[12] = QStringLiteral("old-net-pass");
    writeFile(basMain::IniPath(), iniBytes(l));
    startDefaults();
    basMain::ReadIni();
    EXPECT_EQ(gNetPass, QStringLiteral("old-net-pass"));
    ASSERT_TRUE(basMain::WriteIni());
    EXPECT_FALSE(readFile(basMain::IniPath()).contains("old-net-pass"));
    EXPECT_EQ(SecretStore::load(gProgDir).value(QStringLiteral("NetPass")), QStringLiteral("old-net-pass"));
}

TEST(IniFile, FailedStoreWriteKeepsTheOldFile) {
    ProgDir pd(ProgDir::Db::None);
    QStringList l = fullFile();
    l[12] = QStringLiteral("old-net-pass");
    const QByteArray before = iniBytes(l);
    writeFile(basMain::IniPath(), before);
    startDefaults();
    basMain::ReadIni();

    // A folder where the store file should be makes the store unwritable.
    const QString store = SecretStore::filePath();
    QFile::remove(store);
    ASSERT_TRUE(QDir().mkpath(store));
    MsgBox::startScript();
    EXPECT_FALSE(basSub::WriteIni());
    // The failure is reported in exactly one error box. The settings file keeps the old password
    // line, because the store could not take it.
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(readFile(basMain::IniPath()), before); // the password is not lost
    // Removing the folder frees the store path again.
    QDir(store).removeRecursively();
}

// CP932 has no emoji and no kanji outside the basic plane: written as "?",
// such a text would come back as another setting at the next start.
TEST(IniFile, TextTheFileCannotHoldKeepsTheOldFileAndStore) {
    ProgDir pd(ProgDir::Db::None);
    const QByteArray before = iniBytes(fullFile());
    writeFile(basMain::IniPath(), before);
    startDefaults();
    basMain::ReadIni();
    gNetPass = QStringLiteral("kept-pass");
    // A first successful write sets the baseline: the file bytes and kept-pass in the store. Each
    // refused write below must leave both exactly as they were.
    ASSERT_TRUE(basMain::WriteIni());
    const QByteArray written = readFile(basMain::IniPath());
    const QString yoshinoya = QString::fromUtf8("𠮷野家🍙");
    // Each of four text settings in turn gets a value CP932 cannot encode. WriteIni must fail and
    // name that text in its error. It must change neither the file nor the stored password, and
    // the setting is restored before the next round.
    for (QString* setting : {&gNetHost, &gShikyouID, &gSqlDBName, &gFontName}) {
        const QString kept = *setting;
        *setting = yoshinoya;
        gNetPass = QStringLiteral("new-pass");
        QString error;
        EXPECT_FALSE(basMain::WriteIni(&error));
        EXPECT_TRUE(error.contains(yoshinoya)) << error.toStdString();
        EXPECT_EQ(readFile(basMain::IniPath()), written);
        EXPECT_EQ(SecretStore::load(gProgDir).value(QStringLiteral("NetPass")), QStringLiteral("kept-pass"))
            << "the store keeps what goes with the file";
        *setting = kept;
    }
    // Text CP932 holds in another form is no refusal: the wave dash of a
    // Linux input method is written as the full-width tilde.
    gNetHost = QString::fromUtf8("野家〜店");
    ASSERT_TRUE(basMain::WriteIni());
    Globals::resetSettings();
    startDefaults();
    basMain::ReadIni();
    EXPECT_EQ(gNetHost, QString::fromUtf8("野家～店"));
}

TEST(IniFile, ReadingIsBoundedByTheTwentyThreeLinesAndTheLineLength) {
    ProgDir pd(ProgDir::Db::None);
    auto readFresh = [] {
        Globals::resetSettings();
        startDefaults();
        basMain::ReadIni();
    };
    // A good file followed by a huge tail (sparse: no disk used): only the
    // 23 lines are read, so this costs no more than the good file alone.
    {
        // Resizing to 1 << 30 bytes makes the file 1 GiB long. The reader must stop after its 23
        // lines instead of reading to the end.
        writeFile(basMain::IniPath(), iniBytes(fullFile()) + "tail");
        QFile f(basMain::IniPath());
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    readFresh();
    EXPECT_EQ(gSqlDBName, QStringLiteral("MENUDB"));
    EXPECT_EQ(gKamaSize, 300);

    // A line of 1024 bytes is read whole; a longer one keeps its default,
    // the lines after it are read.
    QStringList l = fullFile();
    // 'F' is one byte in CP932, so this line is exactly 1024 bytes, the longest taken whole.
    l[1] = QString(1024, QLatin1Char('F'));
    writeFile(basMain::IniPath(), iniBytes(l));
    readFresh();
    EXPECT_EQ(gFontName.size(), 1024);
    EXPECT_EQ(gSqlDBName, QStringLiteral("MENUDB"));

    l[1] = QStringLiteral("IPAGothic");
    // A 1025-byte line at index 4 loses only that setting. gShikyouID stays empty from the reset,
    // and the lines before and after it are read normally.
    l[4] = QString(1025, QLatin1Char('x'));
    writeFile(basMain::IniPath(), iniBytes(l));
    readFresh();
    EXPECT_EQ(gFontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(gShikyouHost, QStringLiteral("ftp.shikyou.example"));
    EXPECT_TRUE(gShikyouID.isEmpty());
    EXPECT_EQ(gKijunWei, 12000);
    EXPECT_EQ(gPassiveMode, 1);
    EXPECT_EQ(gSqlDBName, QStringLiteral("MENUDB"));

    // A 100,000-character host name as the settings window once wrote it
    // takes nothing after it along.
    readFresh();
    // WriteIni writes this over-long host in full. On reading, the host is empty and the ID,
    // multiplier and passive mode that follow keep their values, so the long line did not take
    // later lines with it.
    gNetHost = QString(100000, QLatin1Char('h'));
    gPassiveMode = 1;
    ASSERT_TRUE(basMain::WriteIni());
    readFresh();
    EXPECT_TRUE(gNetHost.isEmpty());
    EXPECT_EQ(gNetID, QStringLiteral("store7"));
    EXPECT_EQ(gPriceMpl, 1.25f);
    EXPECT_EQ(gPassiveMode, 1);
    EXPECT_EQ(gSqlDBName, QStringLiteral("MENUDB"));

    // One endless line without a break.
    writeFile(basMain::IniPath(), QByteArray(64 * 1024, 'z'));
    // 64 KiB without any break: the first line is over the limit and no later line exists, so
    // every setting, the font included, stays at its default.
    readFresh();
    EXPECT_EQ(gFontName, QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"));
    EXPECT_EQ(gSqlDBName, QStringLiteral("VEXODB"));
}
