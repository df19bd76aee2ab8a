// The store download, the head-office upload and the publication limits
// against a real FTP server on 127.0.0.1 and real database files.
#include "app/FillLinks.h"
#include "data/Codec.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "data/Schema.h"
#include "exchange/NetDialog.h"
#include "exchange/NetFiles.h"
#include "exchange/core/TransferBuild.h"
#include "exchange/frmNetRecive.h"
#include "exchange/frmNetTrans.h"
#include "exchange/frmPubLimit.h"
#include "ui/common/WindowLinks.h"

#include "calc/QtPrint.h"
#include "support/EndText.h"
#include "support/ExchangeFixture.h"
#include "support/Files.h"
#include "support/FtpServer.h"
#include "support/HeldSession.h"
#include "support/NetScene.h"
#include "support/WholeFiles.h"
#include "support/Modal.h"
#include "ui/common/MsgBox.h"
#include "ui/common/frmDate.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace ExFix;

namespace {

const QDate kSrc = NetScene::kSrc;
const QDate kDst = NetScene::kDst;
const QString kPass = QStringLiteral("s3cret-pw");

// A click on the option's round box.
void clickOpt(QRadioButton* o) {
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
}

QByteArray bytes(char c, int n) {
    return QByteArray(n, c);
}

RunFiles runFiles(const QStringList& kept, const QStringList& notDone = {}, const QStringList& unknown = {},
                  const QStringList& cut = {}, const QStringList& aside = {}, const QStringList& emptied = {}) {
    RunFiles f;
    f.kept = kept;
    f.notDone = notDone;
    f.unknown = unknown;
    f.cut = cut;
    f.aside = aside;
    f.emptied = emptied;
    return f;
}

const QString kKeptHeading = QStringLiteral("サーバーから削除できなかったファイルが残っています:");
const QString kUnknownHeading = QStringLiteral("サーバーでの状態を確かめられなかったファイルがあります:");

// A file the run left on the server is never left unsaid: the end names it,
// as kept or as of unknown state.
void goneOrNamed(const QString& end, const QString& path, const QString& line) {
    if (!QFileInfo::exists(path)) return;
    const QMap<QString, QStringList> g = groupsOf(end);
    EXPECT_TRUE(g.value(kKeptHeading).contains(line) || g.value(kUnknownHeading).contains(line))
        << QFileInfo(path).fileName().toStdString() << " left unnamed: " << end.toStdString();
}

// An end's groups of files left on the server, after its note: the kept
// ones, then those of unknown state.
QString withLeft(const QString& head, const QStringList& kept, const QStringList& unknown) {
    QString out = head;
    if (!kept.isEmpty())
        out += QStringLiteral("\n\n") + kKeptHeading + QLatin1Char('\n') + kept.join(QLatin1Char('\n'));
    if (!unknown.isEmpty())
        out += QStringLiteral("\n\n") + kUnknownHeading + QLatin1Char('\n') + unknown.join(QLatin1Char('\n'));
    return out;
}

const QString kUploadTemp = QStringLiteral("SUBDB.$$$ (「新しい献立データ」の一時ファイル)");
const QString kStoreTemp = QStringLiteral("SZDB7.$$$ (「店舗の送信データ」の一時ファイル)");

// Watches a label while the event loop runs and may act on a text once.
struct LabelWatch {
    QStringList seen;
    QTimer timer;
    std::function<bool(const QString&)> act; // returns true when it acted
    explicit LabelWatch(QLabel* l) {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this, l] {
            const QString t = l->text();
            if (seen.isEmpty() || seen.last() != t) seen << t;
            if (act && act(t)) act = nullptr;
        });
        timer.start();
    }
    bool any(const QString& part) const {
        for (const QString& s : seen)
            if (s.contains(part)) return true;
        return false;
    }
};

// An exchange window that waits only ms for the server's answers, so that a
// server that hangs is seen in seconds.
template <class Window> class Impatient : public Window {
  public:
    explicit Impatient(int ms) { this->ftp_.setTimeout(ms); }
};

class NetWindows : public ::testing::Test {
  protected:
    NetScene scene;
    ExchangeWorld& w = scene.w;
    QTemporaryDir home;
    std::unique_ptr<FtpServer> server;
    int &z1 = scene.z1, &d1 = scene.d1, &r1 = scene.r1;
    QByteArray &hoRecipePic = scene.recipePic, &hoDishPic = scene.dishPic;

    void SetUp() override {
        MsgBox::startScript();
        gPassiveMode = -1;
    }
    void TearDown() override { MsgBox::stopScript(); }

    void start(FtpServer::Options o = {}) {
        o.accounts = {{QStringLiteral("ex"), kPass, home.path()}};
        server = std::make_unique<FtpServer>(o);
        ASSERT_TRUE(server->started());
        gNetHost = server->host();
        gNetID = QStringLiteral("ex");
        gNetPass = kPass;
    }
    QString remote(const QString& name) const { return QDir(home.path()).filePath(name); }
    // Every file of the server's folder gone, for the next row.
    void emptyServer() {
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(remote(f));
    }

    // What the head office published: its transfer database, its pictures
    // and two workbooks, one with a Japanese name; the store has a picture
    // of its own under the head office's picture name.
    void publish() {
        scene.publishTo(home.path());
        writeFile(remote("L1.jpg"), "other");
        writeFile(remote("r55.jpg"), "lower case");
        const int own = AddZai(Zai("店の人参"));
        AddRecipe(w.codes.kindB, kSrc, {AddDish("店の料理", {{own, 10}}, "K7.jpg")}, "R1.jpg");
        writeFile(QDir(gRpicDir).filePath("R1.jpg"), "own recipe picture");
        writeFile(QDir(gKpicDir).filePath("K7.jpg"), "own dish picture");
    }
    int received() { return Count("RECIPE WHERE HID = ?", {r1}); }
    QString localName(const QString& sql) { return Value(sql, {r1}).toString(); }

    // Clicks ダウンロード; the run ends inside the click.
    void download(frmNetRecive& win, bool pictures) {
        win.chkRPhoto->setChecked(pictures);
        win.chkKPhoto->setChecked(pictures);
        win.show();
        QTest::mouseClick(win.cmdExec, Qt::LeftButton);
    }
};

} // namespace

// The steps a window takes after a store it could not complete, without a
// window of its own around them.
class UnsentWindow : public NetDialog {
  public:
    using NetDialog::ftp_;
    using NetDialog::Unsent;

  protected:
    void SetTransMode() override {}
};

// What a failed store left goes only where the judgement's next step says:
// a store stopped by the user that left last week's file is named, never
// cleared; where the tries ran out, what another try would have replaced
// goes; a file no answer told stays, named as not known where the run's
// STOR reached the server, else as not sent.
TEST_F(NetWindows, UnsentActsOnTheJudgementsNextStep) {
    using H = StoreOutcome::Holds;
    using N = StoreOutcome::Next;
    const struct {
        const char* what;
        H holds;
        N next;
        bool deleted;
        RunFiles::Group group;
        bool untried = false; // no STOR of the file went in this run
    } cases[] = {
        {"stopped, last week's file as it was", H::Old, N::NameOnly, false, RunFiles::NotDone},
        {"last week's file, not sent", H::Old, N::DeleteAndName, true, RunFiles::NotDone},
        {"a cut part", H::Part, N::DeleteAndName, true, RunFiles::NotDone},
        {"untold", H::Unknown, N::NameOnly, false, RunFiles::Unknown},
        {"the size sent, never shown to be this run's", H::Unknown, N::DeleteAndName, true, RunFiles::NotDone},
        {"the tries ran out on a cut part", H::Part, N::SendAgain, true, RunFiles::NotDone},
        {"the tries ran out on last week's file", H::Old, N::SendAgain, true, RunFiles::NotDone},
        {"the tries ran out, untold", H::Unknown, N::SendAgain, false, RunFiles::Unknown},
        {"untold, never sent", H::Unknown, N::NameOnly, false, RunFiles::NotDone, true},
        {"the tries ran out before any was sent, untold", H::Unknown, N::SendAgain, false, RunFiles::NotDone,
         true},
    };
    start();
    UnsentWindow win;
    ASSERT_TRUE(win.ftp_.LogIn(server->host(), QStringLiteral("ex"), kPass));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(remote("R1.jpg"), "last week's R1");
        StoreOutcome out;
        out.holds = k.holds;
        out.next = k.next;
        out.reached = !k.untried;
        EXPECT_EQ(win.Unsent(out, QStringLiteral("R1.jpg")), k.group);
        EXPECT_EQ(QFile::exists(remote("R1.jpg")), !k.deleted);
    }
    win.ftp_.LogOut();
}

TEST(NetDialogText, ProgressLabel) {
    struct {
        const char* prefix;
        qint64 done, total;
        const char* want;
    } cases[] = {
        {"[レシピ写真 3/12]", 45, 100, "[レシピ写真 3/12]転送中 (45.0%)"},
        {"", 1, 3, "転送中 (33.3%)"},
        {"", 0, 10, "転送中 (0.0%)"},
        {"", 10, 10, "転送中 (100.0%)"},
        {"", 3000000000LL, 6000000000LL, "転送中 (50.0%)"}, // bytes x 100 beyond 32 bits
        {"[x]", 5, 0, ""},                                  // unknown total: label unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetDialog::ProgressText(QString::fromUtf8(c.prefix), c.done, c.total),
                  QString::fromUtf8(c.want));
    EXPECT_TRUE(NetDialog::SettingsMissing(QStringLiteral("h"), QStringLiteral("  "), QStringLiteral("p")));
    EXPECT_TRUE(NetDialog::SettingsMissing(QStringLiteral(" "), QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_FALSE(NetDialog::SettingsMissing(QStringLiteral("h"), QStringLiteral("u"), QStringLiteral(" p ")));
}

namespace {

// Little-endian fields patched into crafted files.
void put16(QByteArray& f, qsizetype at, quint16 v) {
    qToLittleEndian(v, f.data() + at);
}
void put32(QByteArray& f, qsizetype at, quint32 v) {
    qToLittleEndian(v, f.data() + at);
}
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le64(quint64 v) {
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A ZIP64 locator naming the record at rec, then an end record whose 32-bit
// size and offset say to look there.
QByteArray zip64Tail(quint64 rec) {
    return le32(0x07064b50) + le32(0) + le64(rec) + le32(1) + le32(0x06054b50) + QByteArray(4, '\0') +
           QByteArray("\xFF\xFF\xFF\xFF", 4) + le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + QByteArray(2, '\0');
}

// A whole zip rewritten as ZIP64 writes it: the central directory, ZIP64's
// end record pointing at it, the locator, then the end record.
QByteArray asZip64(const QByteArray& zip) {
    const qsizetype e = zip.size() - 22; // no comment
    const auto at = reinterpret_cast<const uchar*>(zip.constData()) + e;
    const quint64 count = qFromLittleEndian<quint16>(at + 10), size = qFromLittleEndian<quint32>(at + 12),
                  offset = qFromLittleEndian<quint32>(at + 16);
    const QByteArray rec = le32(0x06064b50) + le64(44) + QByteArray("\x2D\x00\x2D\x00", 4) + le32(0) +
                           le32(0) + le64(count) + le64(count) + le64(size) + le64(offset);
    return zip.left(e) + rec + zip64Tail(quint64(e));
}

QByteArray testFile(const char* name) {
    return readFile(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("tests/exchange/files/") + name));
}

} // namespace

// What a fetched file's own structure says: only a JPEG, zip or compound
// file that does not read whole is cut; any other bytes are judged by their
// size, as before. A file from the server is untrusted: one whose structure
// points outside itself is cut, read only inside its bytes (the test build
// runs under AddressSanitizer), and the same holds of it read from disk.
TEST(NetFilesCut, WholeOrCut) {
    const QByteArray jpg = WholeFiles::jpeg(1), zip = WholeFiles::xlsx(300), cfb = WholeFiles::cfb(8);
    ASSERT_TRUE(jpg.startsWith("\xFF\xD8") && jpg.endsWith("\xFF\xD9")) << "a real JPEG";
    ASSERT_TRUE(zip.startsWith("PK\x03\x04") && zip.size() > 4000) << "a real xlsx";
    // A picture whose APP1 carries a thumbnail: the thumbnail's own
    // end-of-image marker ends the file when it is cut right after it.
    const QByteArray thumb = QByteArray("\xFF\xD8\xFF\xD9", 4);
    const QByteArray app1 =
        QByteArray("\xFF\xE1", 2) + char(0) + char(2 + 6 + thumb.size()) + QByteArray("Exif\0\0", 6) + thumb;
    const QByteArray withThumb = jpg.left(2) + app1 + jpg.mid(2);
    // Real JPEGs with a restart interval (cjpeg -restart 1 of a made-up
    // 8x80 grey picture): a restart marker FF D0..FF D7 after every row of
    // blocks, D7 wrapping to D0; the progressive one in six scans.
    const QByteArray restarts = testFile("restarts.jpg"), progressive = testFile("restarts-progressive.jpg");
    ASSERT_TRUE(restarts.contains("\xFF\xDD") && restarts.contains("\xFF\xD7") &&
                progressive.count("\xFF\xDA") > 1);
    // Stray bytes between header segments, FF 00 among them, which decoders
    // skip with a warning.
    const qsizetype app0End = 4 + (uchar(jpg[4]) << 8 | uchar(jpg[5]));
    const QByteArray stray = jpg.left(app0End) + QByteArray("\x00\x12\xFF\x00\x34", 5) + jpg.mid(app0End);
    // The crafted zip: PK 03 04, then a ZIP64 locator whose offset is
    // 2^64 - 56 and an end record that says to look there.
    const QByteArray wrap = "PK\x03\x04" + QByteArray(100, '\0') + zip64Tail(~quint64(0) - 55);
    ASSERT_EQ(wrap.size(), 146);
    const QByteArray wrapPadded =
        "PK\x03\x04" + QByteArray(100 * 1024 - 46, '\0') + zip64Tail(~quint64(0) - 55);
    const QByteArray zip64 = asZip64(zip);
    const qsizetype z64rec = zip64.size() - 42 - 56,
                    zipDir = qFromLittleEndian<quint32>(zip.constData() + zip.size() - 6);
    QByteArray z64near = zip64, z64dirWraps = zip64, z64sizeWraps = zip64;
    z64near.replace(zip64.size() - 42 + 8, 8, le64(quint64(z64rec) + 1)); // the record runs into the locator
    z64dirWraps.replace(z64rec + 48, 8, le64(~quint64(0) - 7));
    z64sizeWraps.replace(z64rec + 40, 8, le64(~quint64(0)));
    // The directory's last entry's name running past the directory; the
    // first entry's local header placed in the directory itself.
    QByteArray longName = zip, localInDir = zip;
    const qsizetype lastEntry = zip.lastIndexOf("PK\x01\x02");
    put16(longName, lastEntry + 28, 0xFFFF);
    put32(localInDir, zipDir + 42, quint32(zipDir));
    // Compound files whose header names sectors past the file.
    QByteArray fatPast = cfb, dirPast = cfb, miniFatPast = cfb, miniStreamPast = cfb, bigSectors = cfb;
    put32(fatPast, 76, 0xFFFFFFF0);
    put32(dirPast, 48, 1000);
    put32(miniFatPast, 60, 1000);
    put32(miniFatPast, 64, 1);
    put32(miniStreamPast, 2 * 512 + 116, 0xFFFFFFF0);
    put16(bigSectors, 30, 30);
    // A DIFAT chain whose one sector names itself as the next, for a FAT
    // longer than the header and two DIFAT sectors hold.
    QByteArray difatLoop = WholeFiles::cfb(620);
    put32(difatLoop, 44, 600);
    put32(difatLoop, 68, 2);
    put32(difatLoop, 72, 0xFFFFFFFF);
    for (int k = 0; k < 109; ++k)
        put32(difatLoop, 76 + 4 * k, 0);
    for (int j = 0; j < 127; ++j)
        put32(difatLoop, 3 * 512 + 4 * j, 0);
    put32(difatLoop, 4 * 512 - 4, 2);
    // A real xls, written by LibreOffice Calc (--convert-to xls) from a
    // three-line CSV: its last sector is whole, as every used sector is.
    const QByteArray calc = testFile("calc.xls");
    ASSERT_TRUE(calc.startsWith("\xD0\xCF\x11\xE0") && calc.size() % 512 == 0) << "a real xls";
    const struct {
        const char* what;
        QByteArray bytes;
        bool cut;
    } cases[] = {
        {"a whole JPEG", jpg, false},
        {"a JPEG cut at a third", jpg.left(jpg.size() / 3), true},
        {"a JPEG without its last byte", jpg.chopped(1), true},
        {"a JPEG of its first two bytes", jpg.left(2), true},
        {"a whole JPEG padded with zeros", jpg + QByteArray(300, '\0'), false},
        {"a whole JPEG followed by a phone's trailer", jpg + "MotionPhoto_Data" + zip.left(500), false},
        {"a whole JPEG with a thumbnail", withThumb, false},
        {"a JPEG cut where its thumbnail ends", withThumb.left(2 + app1.size()), true},
        {"a whole JPEG with restart markers", restarts, false},
        {"a JPEG cut after its fifth restart marker", restarts.left(restarts.indexOf("\xFF\xD4") + 2), true},
        {"a JPEG with restart markers without its end marker", restarts.chopped(2), true},
        {"a whole progressive JPEG with restart markers", progressive, false},
        {"a progressive JPEG cut after its third scan began",
         progressive.left(progressive.indexOf("\xFF\xDA", progressive.indexOf("\xFF\xDA") + 2) + 40), true},
        {"a whole JPEG with stray bytes between header segments", stray, false},
        {"a JPEG with stray bytes, without its end marker", stray.chopped(2), true},
        {"a whole xlsx", zip, false},
        {"an xlsx cut at two thirds", zip.left(zip.size() * 2 / 3), true},
        {"an xlsx without its last byte", zip.chopped(1), true},
        {"a whole xlsx with a trailing byte", zip + '\n', false},
        {"an xlsx whose last directory entry runs past the directory", longName, true},
        {"an xlsx whose entry names a local header inside the directory", localInDir, true},
        {"a whole ZIP64 xlsx", zip64, false},
        {"a ZIP64 xlsx cut inside its end record", zip64.left(z64rec + 30) + zip64.right(42), true},
        {"a zip whose ZIP64 locator names offset 2^64 - 56", wrap, true},
        {"the same padded to 100 KiB", wrapPadded, true},
        {"a ZIP64 end record running into its locator", z64near, true},
        {"a ZIP64 directory at offset 2^64 - 8", z64dirWraps, true},
        {"a ZIP64 directory of 2^64 - 1 bytes", z64sizeWraps, true},
        {"a whole compound file", cfb, false},
        {"a compound file without its last sector", cfb.left(cfb.size() - 512), true},
        {"a compound file without its directory", cfb.left(2 * 512), true},
        {"a compound file cut inside its FAT", cfb.left(700), true},
        {"a compound file of its header only", cfb.left(512), true},
        {"a compound file cut inside its last sector", cfb.chopped(100), true},
        {"a compound file whose FAT sector is past the file", fatPast, true},
        {"a compound file whose directory is past the file", dirPast, true},
        {"a compound file whose mini FAT is past the file", miniFatPast, true},
        {"a compound file whose mini stream is past the file", miniStreamPast, true},
        {"a compound file of 2^30-byte sectors", bigSectors, true},
        {"a compound file whose DIFAT chain loops", difatLoop, true},
        {"a whole xls from LibreOffice", calc, false},
        {"an xls from LibreOffice cut inside its last sector", calc.chopped(1), true},
        {"an xls from LibreOffice cut at half", calc.left(calc.size() / 2), true},
        {"other bytes", QByteArray("book A"), false},
        {"a GIF", QByteArray("GIF89a\x01\x00\x01\x00", 10), false},
        {"nothing", QByteArray(), false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fetched"));
    for (const auto& c : cases) {
        EXPECT_EQ(NetFiles::LooksCut(c.bytes), c.cut) << c.what;
        writeFile(path, c.bytes);
        EXPECT_EQ(NetFiles::FileLooksCut(path), c.cut) << c.what << ", read from disk";
    }
}

// Three downloads: without pictures, with them, and again (nothing changed:
// no picture fetched twice). Forged listing entries are never used.
TEST_F(NetWindows, DownloadEndToEnd) {
    FtpServer::Options o;
    o.forged = {QStringLiteral("../evil.xls"), QStringLiteral(".hidden.jpg"),
                QStringLiteral("Rx/../../y.jpg"), QStringLiteral("d:Kdir.jpg")};
    start(o);
    publish();
    const int before = Count("RECIPE");
    {
        frmNetRecive win;
        EXPECT_EQ(win.windowTitle(), QStringLiteral("ネットワーク"));
        EXPECT_FALSE(win.chkRPhoto->isChecked());
        LabelWatch lw(win.lblProgress);
        download(win, false);
        EXPECT_EQ(win.result(), QDialog::Accepted);
        EXPECT_FALSE(win.isVisible());
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
        EXPECT_EQ(win.lblProgress->text(), QStringLiteral("データ転送完了"));
        for (const QString& s : lw.seen + shownTexts())
            EXPECT_FALSE(s.contains(kPass)) << s.toStdString();
    }
    // The store's upload file is on the server; the database is merged.
    EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
    EXPECT_EQ(readFile(gSubDBPath), readFile(remote("SUBDB.MDB")));
    EXPECT_EQ(received(), 1);
    EXPECT_EQ(Count("RECIPE"), before + 1);
    EXPECT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), "book A");
    EXPECT_EQ(readFile(QDir(gProgDir).filePath(QStringLiteral("和260406.xls"))), QByteArray("book 和"));
    EXPECT_FALSE(QFileInfo::exists(QDir(gProgDir).filePath("../evil.xls")));
    EXPECT_TRUE(QDir(NetFiles::ReceivedPicDir()).entryList(QDir::Files).isEmpty())
        << "no picture without the boxes";

    MsgBox::clearShown();
    {
        frmNetRecive win;
        download(win, true);
    }
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
    // Received pictures carry the merged rows' names; the store's own stay.
    const QString rpic = localName(QStringLiteral("SELECT PIC FROM RECIPE WHERE HID = ?"));
    EXPECT_TRUE(rpic.startsWith("RH")) << rpic.toStdString();
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath(rpic)), hoRecipePic);
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath("R1.jpg")), "own recipe picture");
    const QString kpic = Value("SELECT PIC2 FROM KMASTER WHERE HID = ?", {d1}).toString();
    EXPECT_EQ(readFile(QDir(gKpicDir).filePath(kpic)), hoDishPic);
    EXPECT_EQ(readFile(QDir(gKpicDir).filePath("K7.jpg")), "own dish picture");
    EXPECT_FALSE(QFileInfo::exists(QDir(gRpicDir).filePath("L1.jpg")));
    // Kept as the server names them: a lower-case r counts, an L never does.
    QStringList recv = QDir(NetFiles::ReceivedPicDir()).entryList(QDir::Files);
    recv.sort();
    EXPECT_EQ(recv, (QStringList{"K7.jpg", "R1.jpg", "r55.jpg"}));

    {
        frmNetRecive win;
        download(win, true);
    }
    const QString log = server->log();
    EXPECT_EQ(log.count(QStringLiteral("/R1.jpg completed=1")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("/K7.jpg completed=1")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("evil"))) << "forged names are never asked for";
    EXPECT_FALSE(log.contains(QStringLiteral("hidden")));
    EXPECT_FALSE(log.contains(kPass));
    EXPECT_EQ(received(), 1);
}

// A store cut before its first byte leaves an empty file under the real
// name (a 425 after the server opened it); a full disk, or a head office
// stopped half way, a cut one that a server refusing deletes keeps. Neither
// is a picture or a workbook: the copy here stays, none is placed where
// there was none, and the file is named as not fetched. On a server whose
// listing gives the sizes, and on one whose listing gives none (the size is
// asked before the fetch).
TEST_F(NetWindows, DownloadNeverTakesAnEmptyFile) {
    const QByteArray dish = WholeFiles::jpeg(7), book = WholeFiles::xlsx(400);
    hoDishPic = dish;
    hoRecipePic = WholeFiles::jpeg(8);
    const struct {
        const char* what;
        bool sizesListed;
        bool cut; // cut files, else empty ones
    } cases[] = {
        {"empty files, sizes listed", true, false},
        {"empty files, no sizes listed", false, false},
        {"cut files, sizes listed", true, true},
        {"cut files, no sizes listed", false, true},
    };
    const auto spoilt = [](const QByteArray& whole, bool cut) {
        return cut ? whole.left(whole.size() / 2) : QByteArray();
    };
    const QString recv = NetFiles::ReceivedPicDir();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FtpServer::Options o;
        o.mlsdNoSize = !k.sizesListed;
        start(o);
        publish();
        writeFile(remote("A260406.xls"), book);
        // The recipe's picture is new to the store, and already spoilt.
        writeFile(remote("R1.jpg"), spoilt(hoRecipePic, k.cut));
        QDir(recv).removeRecursively();
        for (const QString& f : QDir(gRpicDir).entryList({"RH*.jpg"}, QDir::Files))
            QFile::remove(QDir(gRpicDir).filePath(f));
        {
            frmNetRecive win;
            download(win, true);
        }
        ASSERT_EQ(readFile(QDir(recv).filePath("K7.jpg")), dish);
        ASSERT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), book);
        writeFile(remote("K7.jpg"), spoilt(dish, k.cut));
        writeFile(remote("A260406.xls"), spoilt(book, k.cut));
        MsgBox::clearShown();
        {
            frmNetRecive win;
            download(win, true);
        }
        EXPECT_EQ(readFile(QDir(recv).filePath("K7.jpg")), dish);
        const QString kpic = Value("SELECT PIC2 FROM KMASTER WHERE HID = ?", {d1}).toString();
        EXPECT_EQ(readFile(QDir(gKpicDir).filePath(kpic)), dish);
        EXPECT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), book);
        EXPECT_FALSE(QFileInfo::exists(QDir(recv).filePath("R1.jpg")));
        const QString rpic = localName(QStringLiteral("SELECT PIC FROM RECIPE WHERE HID = ?"));
        EXPECT_FALSE(QFileInfo::exists(QDir(gRpicDir).filePath(rpic))) << "a spoilt picture placed";
        EXPECT_TRUE(QDir(recv).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_EQ(groupsOf(shownTexts()[0]),
                  groupsOf(frmNetRecive::DoneText(runFiles({}, {"R1.jpg", "K7.jpg", "A260406.xls"}))))
            << shownTexts()[0].toStdString();
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

// A server that lists with "ls -l" only, owner and group as numbers: the
// pictures and workbooks are found under their names and sizes, so a second
// download fetches no picture again.
TEST_F(NetWindows, DownloadNumericOwnerListing) {
    FtpServer::Options o;
    o.numericOwner = true;
    o.noMlsd = true;
    start(o);
    publish();
    for (int round = 0; round < 2; ++round) {
        MsgBox::clearShown();
        frmNetRecive win;
        download(win, true);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
    }
    EXPECT_EQ(received(), 1);
    const QString rpic = localName(QStringLiteral("SELECT PIC FROM RECIPE WHERE HID = ?"));
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath(rpic)), hoRecipePic);
    const QString kpic = Value("SELECT PIC2 FROM KMASTER WHERE HID = ?", {d1}).toString();
    EXPECT_EQ(readFile(QDir(gKpicDir).filePath(kpic)), hoDishPic);
    EXPECT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), "book A");
    EXPECT_EQ(readFile(QDir(gProgDir).filePath(QStringLiteral("和260406.xls"))), QByteArray("book 和"));
    const QString log = server->log();
    EXPECT_EQ(log.count(QStringLiteral("/R1.jpg completed=1")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("/K7.jpg completed=1")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("MLSD")));
}

// Japanese names on servers of each encoding, run twice: every picture is
// fetched once and kept under the name the received rows give it, so the
// merged recipe gets its picture, and each workbook under the name the
// store later opens (its kind's short name and the day). A CP932 server
// holds "〜" as "～" (a Japanese Windows server); inetutils ftpd refuses
// UTF-8 but holds UTF-8 names, written there by other programs, or CP932
// names, where a kind's half-width kana ("ﾃｨ", C3 A8) are valid UTF-8 too.
// A workbook of no kind's name ("和260406.xls", kind B being renamed) is
// named as not fetched: the store would never open it. Where no listed
// name tells the encoding (only kana names that read as UTF-8 too), each
// name is tried in both: a file that is one kind's (or picture's) read as
// UTF-8 and another's read as CP932 is named, not guessed at.
TEST_F(NetWindows, DownloadJapaneseNames) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        QString pic, kind; // the head office's recipe picture and kind short name
        QString picOnDisk, bookOnDisk; // as the server's disk holds them
        bool cp932Disk = false;        // the disk's names past ASCII in CP932
        // The workbook of no kind, as it reads on the disk and in the end
        // message ("和260406.xls" where empty).
        QString noKindOnDisk = {}, noKindShown = {};
        // A third kind at the head office: the book's bytes read as UTF-8
        // begin its short name.
        QString otherKind = {};
        // A dish picture at the head office whose name in UTF-8 is the
        // recipe picture's bytes on the disk.
        QString otherPic = {};
    } cases[] = {
        {"a Japanese Windows server (CP932), MLSD",
         [](FtpServer::Options& o) { o.encoding = QStringLiteral("cp932"); }, QStringLiteral("R〜写真1.jpg"),
         QStringLiteral("朝〜"), QStringLiteral("R～写真1.jpg"), QStringLiteral("朝～260406.xls")},
        {"a Japanese Windows server (CP932), LIST",
         [](FtpServer::Options& o) {
             o.encoding = QStringLiteral("cp932");
             o.noMlsd = true;
         },
         QStringLiteral("R〜写真1.jpg"), QStringLiteral("朝〜"), QStringLiteral("R～写真1.jpg"),
         QStringLiteral("朝～260406.xls")},
        {"inetutils ftpd, UTF-8 names", [](FtpServer::Options& o) { o.inetutils = true; },
         QStringLiteral("R 写真1.jpg"), QStringLiteral("昼"), QStringLiteral("R 写真1.jpg"),
         QStringLiteral("昼260406.xls")},
        {"inetutils ftpd, UTF-8 names with 〜", [](FtpServer::Options& o) { o.inetutils = true; },
         QStringLiteral("R〜写真1.jpg"), QStringLiteral("朝〜"), QStringLiteral("R〜写真1.jpg"),
         QStringLiteral("朝〜260406.xls")},
        {"inetutils ftpd, CP932 names, a kind of half-width kana", [](FtpServer::Options& o) { o.inetutils = true; },
         QStringLiteral("R写真1.jpg"), QStringLiteral("ﾃｨ"), QStringLiteral("R写真1.jpg"),
         QStringLiteral("ﾃｨ260406.xls"), true},
        {"inetutils ftpd, only CP932 names that read as UTF-8 too", [](FtpServer::Options& o) { o.inetutils = true; },
         QStringLiteral("Rﾃｨ1.jpg"), QStringLiteral("ﾃｨ"), QStringLiteral("Rﾃｨ1.jpg"), QStringLiteral("ﾃｨ260406.xls"),
         true, QStringLiteral("ﾃｽ260406.xls"), QString::fromUtf8("\xC3\xBD" "260406.xls")},
        {"inetutils ftpd, only such names, each one kind's or picture's read as UTF-8 and another's as CP932",
         [](FtpServer::Options& o) { o.inetutils = true; }, QStringLiteral("Rﾃｨ1.jpg"), QStringLiteral("ﾃｨ"),
         QStringLiteral("Rﾃｨ1.jpg"), QStringLiteral("ﾃｨ260406.xls"), true, QStringLiteral("ﾃｽ260406.xls"),
         QString::fromUtf8("\xC3\xBD" "260406.xls"), QString::fromUtf8("\xC3\xA8"),
         QString::fromUtf8("R\xC3\xA8" "1.jpg")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FtpServer::Options o;
        k.set(o);
        start(o);
        w.useHo();
        Db::exec(QStringLiteral("UPDATE RECIPE SET PIC = ? WHERE ID = ?"), {k.pic, r1});
        Db::exec(QStringLiteral("UPDATE RKIND SET NAME2 = ? WHERE ID = ?"), {k.kind, w.codes.kindB});
        const int other = k.otherKind.isEmpty() ? 0
                                                : int(DbRow("RKIND")
                                                          .set("DTV", QStringLiteral("C定食"))
                                                          .set("ODR", 2)
                                                          .set("NAME2", k.otherKind)
                                                          .set("URI", Money::fromInt(500))
                                                          .insert());
        const QVariant pic3 = Value("SELECT PIC3 FROM KMASTER WHERE ID = ?", {d1});
        if (!k.otherPic.isEmpty())
            Db::exec(QStringLiteral("UPDATE KMASTER SET PIC3 = ? WHERE ID = ?"), {k.otherPic, d1});
        w.useStore();
        publish();
        writeFile(remote(k.picOnDisk), "japanese picture");
        writeFile(remote(k.bookOnDisk), "japanese book");
        const QString noKind = QStringLiteral("和260406.xls");
        const QString noKindOnDisk = k.noKindOnDisk.isEmpty() ? noKind : k.noKindOnDisk;
        if (noKindOnDisk != noKind) QFile::rename(remote(noKind), remote(noKindOnDisk));
        if (k.cp932Disk)
            for (const QString& n : {k.picOnDisk, k.bookOnDisk, noKindOnDisk})
                renameToBytes(home.path(), n, Codec::toCp932(n));
        const QString book = k.kind + QStringLiteral("260406.xls");
        QStringList named = {k.noKindShown.isEmpty() ? noKind : k.noKindShown};
        if (!k.otherKind.isEmpty()) named << k.otherKind + QStringLiteral("260406.xls");
        if (!k.otherPic.isEmpty()) named << k.otherPic;
        // Received under the recipe's picture name, unless a dish's picture
        // has the same bytes in the other encoding.
        const QByteArray gotPic = k.otherPic.isEmpty() ? QByteArray("japanese picture") : QByteArray();
        for (int round = 0; round < 2; ++round) {
            MsgBox::clearShown();
            frmNetRecive win;
            download(win, true);
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_EQ(groupsOf(shownTexts()[0]), groupsOf(frmNetRecive::DoneText(runFiles({}, named))))
                << shownTexts()[0].toStdString();
            EXPECT_EQ(readFile(QDir(NetFiles::ReceivedPicDir()).filePath(k.pic)), gotPic);
            if (!k.otherPic.isEmpty())
                EXPECT_FALSE(QFileInfo::exists(QDir(NetFiles::ReceivedPicDir()).filePath(k.otherPic)))
                    << "a guess between two pictures";
        }
        const QString rpic = localName(QStringLiteral("SELECT PIC FROM RECIPE WHERE HID = ?"));
        EXPECT_EQ(readFile(QDir(gRpicDir).filePath(rpic)), gotPic) << rpic.toStdString();
        if (k.otherKind.isEmpty()) {
            EXPECT_EQ(readFile(QDir(gProgDir).filePath(book)), "japanese book");
            EXPECT_EQ(QDir(gProgDir).entryList({QStringLiteral("*.xls")}, QDir::Files),
                      (QStringList{QStringLiteral("A260406.xls"), book}))
                << "saved under no other name";
        } else {
            EXPECT_EQ(QDir(gProgDir).entryList({QStringLiteral("*.xls")}, QDir::Files),
                      QStringList{QStringLiteral("A260406.xls")})
                << "a guess between two kinds";
        }
        EXPECT_EQ(basFile::GetRKindName2(w.codes.kindB, 1), k.kind) << "the name the store opens";
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
        if (!k.cp932Disk) {
            const QString log = server->log();
            EXPECT_EQ(log.count(QStringLiteral("/%1 completed=1").arg(k.picOnDisk)), 1) << log.toStdString();
        }
        server.reset();
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(QFile::encodeName(home.path()).toStdString(), ec))
            std::filesystem::remove(f.path(), ec);
        QDir(NetFiles::ReceivedPicDir()).removeRecursively();
        QFile::remove(QDir(gProgDir).filePath(book));
        QFile::remove(QDir(gRpicDir).filePath(rpic));
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
        w.useHo();
        if (other) Db::exec(QStringLiteral("DELETE FROM RKIND WHERE ID = ?"), {other});
        Db::exec(QStringLiteral("UPDATE KMASTER SET PIC3 = ? WHERE ID = ?"), {pic3, d1});
        w.useStore();
    }
}

// The server's list cannot be read, whole: the received database is merged,
// but nothing is fetched or deleted on the strength of a list, no copy kept
// from earlier downloads goes, and no success is claimed. A folder the
// server cannot open (vsftpd answers with success, "but failed to open
// directory"; ProFTPD without MLSD lists it as empty, and only its own MLST
// facts show that no one may read it), lines none of which can be read and
// a listing never whole are no list.
TEST_F(NetWindows, DownloadListingFails) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
    } cases[] = {
        {"the connection lost at every listing",
         [](FtpServer::Options& o) {
             o.drops = {QStringLiteral("MLSD:100")};
         }}, // past every retry of the run
        {"vsftpd, the log-in folder cannot be listed",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableFolders = {QStringLiteral(".")};
         }},
        {"a listing none of whose lines can be read",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.listEplf = true;
         }},
        {"ProFTPD without MLSD, the log-in folder written and entered but not read",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral(".:333")};
         }},
        {"a listing cut inside its last line every time",
         [](FtpServer::Options& o) { o.cutListsInside = {QStringLiteral("*:1000")}; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        FtpServer::Options o;
        k.set(o);
        start(o);
        publish();
        QDir(NetFiles::ReceivedPicDir()).removeRecursively();
        QDir().mkpath(NetFiles::ReceivedPicDir());
        writeFile(QDir(NetFiles::ReceivedPicDir()).filePath("K7.jpg"), "earlier copy");
        writeFile(QDir(NetFiles::ReceivedPicDir()).filePath("R9.jpg"), "earlier copy");
        QFile::remove(QDir(gProgDir).filePath("A260406.xls"));
        frmNetRecive win;
        download(win, true);
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("献立データは取り込みましたが")))
            << shownTexts()[0].toStdString();
        EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(received(), 1);
        QStringList recv = QDir(NetFiles::ReceivedPicDir()).entryList(QDir::Files);
        recv.sort();
        EXPECT_EQ(recv, (QStringList{"K7.jpg", "R9.jpg"}));
        EXPECT_EQ(readFile(QDir(NetFiles::ReceivedPicDir()).filePath("K7.jpg")), "earlier copy");
        EXPECT_FALSE(QFileInfo::exists(QDir(gProgDir).filePath("A260406.xls")));
        EXPECT_EQ(win.result(), QDialog::Accepted);
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

// The purge fails after the merge has committed: its failure is reported and
// the merged rows keep the pictures they name.
TEST_F(NetWindows, DownloadPurgeFails) {
    start();
    publish();
    AddRecipe(w.codes.kindB, QDate(2020, 1, 6), {}, "", 99999); // old, received: purged
    Db::exec(QStringLiteral("CREATE TRIGGER keep_old BEFORE DELETE ON RECIPE WHEN OLD.HID = 99999 "
                            "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    frmNetRecive win;
    download(win, true);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("古いデータの削除に失敗しました。")))
        << shownTexts()[0].toStdString();
    EXPECT_EQ(received(), 1);
    const QString rpic = localName(QStringLiteral("SELECT PIC FROM RECIPE WHERE HID = ?"));
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath(rpic)), hoRecipePic);
    const QString kpic = Value("SELECT PIC2 FROM KMASTER WHERE HID = ?", {d1}).toString();
    EXPECT_EQ(readFile(QDir(gKpicDir).filePath(kpic)), hoDishPic);
    EXPECT_EQ(Count("RECIPE WHERE HID = 99999"), 1);
}

// A double-click on ダウンロード is one click: the second half, arriving
// while the run waits for the server, neither aborts it nor starts another;
// a click that reaches the window after the run starts nothing.
TEST_F(NetWindows, DownloadDoubleClickRunsOnce) {
    start();
    publish();
    frmNetRecive win;
    bool second = false;
    QTimer::singleShot(0, &win, [&] {
        second = win.busy();
        QTest::mouseDClick(win.cmdExec, Qt::LeftButton);
        QTest::mouseRelease(win.cmdExec, Qt::LeftButton);
    });
    download(win, false);
    EXPECT_TRUE(second) << "the second half came during the run";
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
    QTest::mouseClick(win.cmdExec, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
    EXPECT_EQ(server->log().count(QStringLiteral("SZDB7.$$$ completed=1")), 1) << server->log().toStdString();
    EXPECT_EQ(received(), 1);
}

// Active mode once: the same download over data connections the server opens.
TEST_F(NetWindows, DownloadActiveMode) {
    gPassiveMode = 0;
    start();
    publish();
    frmNetRecive win;
    download(win, true);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
    EXPECT_EQ(received(), 1);
    EXPECT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), "book A");
}

// Ten lost connections at the log-in are tried again; the eleventh ends the
// run with its text, before anything is merged.
TEST_F(NetWindows, DownloadRetries) {
    for (int drops : {10, 11}) {
        SCOPED_TRACE(drops);
        MsgBox::clearShown();
        FtpServer::Options o;
        o.drops = {QStringLiteral("PASS:%1").arg(drops)};
        start(o);
        publish();
        frmNetRecive win;
        download(win, false);
        EXPECT_EQ(win.result(), QDialog::Accepted); // closed either way
        EXPECT_FALSE(win.busy());
        if (drops == 10) {
            EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
            EXPECT_EQ(received(), 1);
        } else {
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("サーバーとの接続が切れました。")))
                << shownTexts()[0].toStdString();
            EXPECT_FALSE(shownTexts()[0].contains(kPass));
            EXPECT_EQ(received(), 0);
            EXPECT_FALSE(QFileInfo::exists(remote("SZDB7.MDB")));
        }
        server.reset();
        // Next round from a fresh server folder and store.
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(remote(f));
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

// The store's file cannot be made: its message, no connection, the window
// closes.
TEST_F(NetWindows, DownloadWithoutWorkFile) {
    start();
    QDir().mkpath(QDir(gTransPath).filePath("x")); // a folder in its place
    frmNetRecive win;
    download(win, false);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts()[0], QStringLiteral("作業ファイルが作成できません"));
    EXPECT_EQ(win.result(), QDialog::Accepted);
    EXPECT_FALSE(win.busy());
    EXPECT_FALSE(server->log().contains(QStringLiteral("USER")));
}

// Blank settings: the message, no connection, the window stays open.
TEST_F(NetWindows, DownloadBlankSettings) {
    start();
    for (int i = 0; i < 3; ++i) {
        gNetHost = server->host();
        gNetID = QStringLiteral("ex");
        gNetPass = kPass;
        (i == 0 ? gNetHost : i == 1 ? gNetID : gNetPass) = QStringLiteral("  ");
        MsgBox::clearShown();
        frmNetRecive win;
        download(win, false);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("ネットワーク設定がされていません"));
        EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(win.isVisible());
        EXPECT_FALSE(win.busy());
        EXPECT_EQ(win.cmdExec->text(), QStringLiteral("ダウンロード"));
    }
    EXPECT_FALSE(QFileInfo::exists(gTransPath)) << "nothing built";
    EXPECT_FALSE(server->log().contains(QStringLiteral("USER")));
}

// While busy: "中  止", 閉じる disabled, and the close box and Esc refused
// with "転送中です。"; 中  止 during the fetch of SUBDB.MDB ends the run with
// nothing merged and the old copy kept, and says the store's data went.
TEST_F(NetWindows, DownloadCloseGuardAndAbort) {
    FtpServer::Options o;
    o.throttle = 100000;
    start(o);
    publish();
    // Long enough to be caught half way.
    writeFile(remote("SUBDB.MDB"), readFile(remote("SUBDB.MDB")) + bytes('\0', 300000));
    writeFile(gSubDBPath, "previous download");
    frmNetRecive win;
    LabelWatch lw(win.lblProgress);
    bool checked = false;
    lw.act = [&](const QString& label) {
        if (label.contains(QStringLiteral("100.0%"))) return false;
        const QFileInfo part(QDir(gSubDBDir).filePath(".SUBDB.MDB.part"));
        if (!part.exists() || part.size() >= 390000) return false;
        EXPECT_EQ(win.cmdExec->text(), QStringLiteral("中  止"));
        EXPECT_FALSE(win.cmdClose->isEnabled());
        win.close();
        QTest::keyClick(&win, Qt::Key_Escape);
        EXPECT_TRUE(win.isVisible());
        checked = true;
        QTest::mouseClick(win.cmdExec, Qt::LeftButton);
        return true;
    };
    download(win, false);
    ASSERT_TRUE(checked) << lw.seen.join("|").toStdString();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("転送中です。"), QStringLiteral("転送中です。"),
                                         QStringLiteral("中止しました。\n\n店舗のデータは送信しました。"
                                                        "献立データは取り込んでいません。")}));
    EXPECT_EQ(win.lblProgress->text(), QStringLiteral("データ転送中断"));
    EXPECT_EQ(win.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(gSubDBPath), "previous download");
    EXPECT_EQ(received(), 0);
}

// 中  止 while the first picture comes: the run stops there. The database
// fetched whole is merged, no further picture or workbook is fetched, and
// the end says it was stopped, what came and, by name, what did not.
TEST_F(NetWindows, DownloadAbortInPicture) {
    FtpServer::Options o;
    o.throttle = 100000;
    start(o);
    publish();
    for (const char* pic : {"R1.jpg", "r55.jpg"})
        writeFile(remote(pic), bytes('R', 600000));
    frmNetRecive win;
    LabelWatch lw(win.lblProgress);
    lw.act = [&](const QString& label) {
        if (!label.startsWith(QStringLiteral("[レシピ写真 1/2]転送中"))) return false;
        QTest::mouseClick(win.cmdExec, Qt::LeftButton);
        return true;
    };
    download(win, true);
    ASSERT_EQ(shownTexts().size(), 1) << lw.seen.join("|").toStdString();
    const QString end = shownTexts()[0];
    EXPECT_TRUE(end.startsWith(QStringLiteral("中止しました。店舗のデータを送信し、献立データを取り込みました。"
                                              "写真と盛付指示表は 0 件取得しました。\n\n")))
        << end.toStdString();
    EXPECT_EQ(groupsOf(end), (QMap<QString, QStringList>{
                                 {QStringLiteral("取得できなかったファイルがあります:"),
                                  {"A260406.xls", "K7.jpg", "R1.jpg", "r55.jpg", QStringLiteral("和260406.xls")}}}));
    EXPECT_EQ(win.lblProgress->text(), QStringLiteral("データ転送中断"));
    EXPECT_EQ(received(), 1);
    EXPECT_TRUE(QDir(NetFiles::ReceivedPicDir()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(gProgDir).filePath("A260406.xls")));
    EXPECT_EQ(server->log().count(QStringLiteral("completed=1")), 2) << "SZDB7.$$$ and SUBDB.MDB alone";
}

// A server that vanishes while the store's file is sent or while SUBDB.MDB
// comes: the old copy, the pictures and the database stay; the error shows.
TEST_F(NetWindows, DownloadServerVanishesInMainTransfer) {
    for (const char* at : {"STOR:0", "RETR:0", "RNFR SZDB7.$$$:0"}) {
        SCOPED_TRACE(at);
        MsgBox::clearShown();
        FtpServer::Options o;
        o.vanish = QString::fromLatin1(at);
        start(o);
        publish();
        // Big enough for the server to go half way.
        writeFile(remote("SUBDB.MDB"), readFile(remote("SUBDB.MDB")) + bytes('\0', 200000));
        writeFile(gSubDBPath, "previous download");
        writeFile(remote("SZDB7.MDB"), "last week's");
        const int before = Count("RECIPE");
        if (QString::fromLatin1(at).startsWith("STOR"))
            Db::exec(QStringLiteral("INSERT INTO SMASTER (NAME) VALUES (?)"), {QString(20000, QChar('x'))});
        frmNetRecive win;
        download(win, true);
        EXPECT_TRUE(server->gone());
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_NE(shownTexts()[0], QStringLiteral("ダウンロード完了"));
        // Not the share the transfer had reached when it broke.
        EXPECT_EQ(win.lblProgress->text(), QStringLiteral("転送に失敗しました"));
        EXPECT_EQ(readFile(gSubDBPath), "previous download");
        EXPECT_EQ(Count("RECIPE"), before);
        EXPECT_EQ(readFile(QDir(gRpicDir).filePath("R1.jpg")), "own recipe picture");
        // Last week's file goes only for a whole new one.
        if (!QString::fromLatin1(at).startsWith("RETR")) {
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), "last week's");
        }
        // The temporary the run leaves is named; where the rename into
        // place went unanswered, SZDB7.MDB is said to be unconfirmed.
        goneOrNamed(shownTexts()[0], remote("SZDB7.$$$"), kStoreTemp);
        if (QString::fromLatin1(at).startsWith("RNFR")) {
            EXPECT_TRUE(shownTexts()[0].endsWith(
                withLeft(frmNetRecive::SentNote(FtpClient::TargetState::Unconfirmed, QStringLiteral("SZDB7.MDB")), {},
                         {kStoreTemp})))
                << shownTexts()[0].toStdString();
        }
        server.reset();
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(remote(f));
    }
}

namespace {

// Servers that keep files: they refuse to overwrite, store under a new name
// or refuse deletes, alone or together, with or without the leftover of a
// broken upload under the temporary name.
struct KeepingServer {
    const char* what;
    std::function<void(FtpServer::Options&)> set;
    bool leftover; // a broken run left part of the file under its temporary name
    bool ok;
    const char* error;  // part of the failure's message
    // The upload leaves K7.jpg cut short and cannot delete it: it moves it
    // to "K7.jpg.cut", where no store takes it, and names it at the end.
    bool cutK7 = false;
    // The check after old.jpg's refused delete got no answer: whether the
    // server still holds it is not known.
    bool oldUnknown = false;
    // The one copy the upload leaves under a new name where the server
    // keeps the file of that name ("R1.jpg.1": last week's R1.jpg stays;
    // the new "R1.jpg.1" beside it shows the name still holds it, so
    // R1.jpg is named as not sent).
    const char* copy = "";
    // Last week's R1.jpg is "in use": its delete, its questions and the
    // store over it refused, while the listing shows it. Named as not sent.
    bool r1InUse = false;
    // The leftover under the temporary name stays on the server, and the
    // end message names it for whoever runs the server.
    bool tempLeft = false;
};

const KeepingServer kKeepingServers[] = {
    {"ProFTPD, AllowOverwrite off", [](FtpServer::Options& o) { o.noOverwrite = true; }, true, true, ""},
    {"Pure-FTPd -r", [](FtpServer::Options& o) { o.autorename = true; }, true, true, ""},
    {"Pure-FTPd -K", [](FtpServer::Options& o) { o.noDelete = true; }, true, true, ""},
    {"ProFTPD, the first store broken half way",
     [](FtpServer::Options& o) {
         o.noOverwrite = true;
         o.cutStore = QStringLiteral("0:4096");
     },
     false, true, ""},
    {"Pure-FTPd -r, the first store broken half way",
     [](FtpServer::Options& o) {
         o.autorename = true;
         o.cutStore = QStringLiteral("0:4096");
     },
     false, true, ""},
    // The old file goes aside by a rename and the new one takes its name;
    // the old one then stays aside, undeleted.
    {"ProFTPD that refuses deletes as well",
     [](FtpServer::Options& o) {
         o.noOverwrite = true;
         o.noDelete = true;
     },
     false, true, ""},
    // The leftover stays, and the file stored beside it (".$$$.1", whole)
    // is what takes the real name: a leftover never blocks a later run.
    // Last week's R1.jpg stays and this week's lands beside it once.
    {"Pure-FTPd -r -K with a leftover it can neither replace nor delete",
     [](FtpServer::Options& o) {
         o.autorename = true;
         o.noDelete = true;
     },
     true, true, "", false, false, "R1.jpg.1", false, true},
    // Last week's R1.jpg stays under its name and the new one lands beside
    // it once; K7.jpg, whose store loses its connection once, is still
    // sent again: R1.jpg used none of the run's repeats.
    {"Pure-FTPd -r -K, last week's R1.jpg kept, K7.jpg's store dropped once",
     [](FtpServer::Options& o) {
         o.autorename = true;
         o.noDelete = true;
         o.drops = {QStringLiteral("STOR K7.jpg:1")};
     },
     false, true, "", false, false, "R1.jpg.1"},
    {"ProFTPD, AllowOverwrite off, last week's R1.jpg in use",
     [](FtpServer::Options& o) {
         o.noOverwrite = true;
         o.deleteInUse = {QStringLiteral("R1.jpg")};
         o.inUse = {QStringLiteral("R1.jpg")};
     },
     false, true, "", false, false, "", true},
    // Renames nothing: the file goes by a plain store under its name.
    {"every rename refused", [](FtpServer::Options& o) { o.noRename = true; }, true, true, ""},
    {"Pure-FTPd -G", [](FtpServer::Options& o) { o.noRnfr = true; }, true, true, ""},
    {"Pure-FTPd -K, refusing with 450",
     [](FtpServer::Options& o) {
         o.noDelete = true;
         o.refusal = 450;
     },
     true, true, ""},
    {"Pure-FTPd -K, the connection lost on the check after a refused delete",
     [](FtpServer::Options& o) {
         o.noDelete = true;
         o.drops = {QStringLiteral("SIZE old.jpg:1")};
     },
     false, true, "", false, true},
    // The upload's third store, K7.jpg (new on the server), and every try
    // again after it.
    {"Pure-FTPd -K, a picture's store broken half way at every try",
     [](FtpServer::Options& o) {
         o.noDelete = true;
         o.cutStore = QStringLiteral("2:4096:11");
     },
     false, true, "", true},
};

} // namespace

// The store's file over last week's on each kind of server: in place and
// whole, nothing left beside it, the download goes on; where the server
// will not let it be replaced, the run ends with the reason and last week's
// file stays.
TEST_F(NetWindows, DownloadOnServersThatKeepFiles) {
    for (const KeepingServer& k : kKeepingServers) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        FtpServer::Options o;
        k.set(o);
        start(o);
        publish();
        writeFile(remote("SZDB7.MDB"), "last week's");
        if (k.leftover) writeFile(remote("SZDB7.$$$"), "the start of a broken upload");
        frmNetRecive win;
        download(win, false);
        QStringList files = QDir(home.path()).entryList({"SZDB7*"}, QDir::Files | QDir::Hidden);
        files.sort();
        if (k.ok) {
            // A leftover the server keeps is named for whoever runs it, and
            // so is last week's file that went aside where no delete clears
            // it.
            const QString done = QStringLiteral("ダウンロード完了");
            const QString end =
                k.tempLeft                    ? withLeft(done, {kStoreTemp}, {})
                : o.noDelete && o.noOverwrite ? withLeft(done, {QStringLiteral("SZDB7.MDB.old (以前の SZDB7.MDB)")}, {})
                                              : done;
            EXPECT_EQ(shownTexts(), QStringList{end});
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
            // Last week's file went aside, where no delete can clear it.
            QStringList want = o.noDelete && o.noOverwrite ? QStringList{"SZDB7.MDB", "SZDB7.MDB.old"}
                                                           : QStringList{"SZDB7.MDB"};
            if (k.tempLeft) want = QStringList{"SZDB7.$$$", "SZDB7.MDB"};
            EXPECT_EQ(files, want);
            if (k.tempLeft) {
                EXPECT_EQ(readFile(remote("SZDB7.$$$")), "the start of a broken upload");
            }
            EXPECT_EQ(received(), 1);
        } else {
            // Last week's file, the temporary and at most one copy of it.
            QStringList want = {"SZDB7.$$$", "SZDB7.MDB"};
            if (QString::fromLatin1(k.copy).startsWith(QLatin1Char('.')))
                want << QStringLiteral("SZDB7") + QString::fromLatin1(k.copy);
            want.sort();
            EXPECT_EQ(files, want);
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("転送に失敗しました。")) &&
                        shownTexts()[0].contains(QStringLiteral("「店舗の送信データ」 ") + QString::fromUtf8(k.error)))
                << shownTexts()[0].toStdString();
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), "last week's");
            EXPECT_EQ(received(), 0);
            EXPECT_FALSE(QFileInfo::exists(gSubDBPath)) << "nothing fetched";
        }
        EXPECT_EQ(win.result(), QDialog::Accepted);
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

// Files cut short on a server without SIZE, whose data connection ends
// early with a clean "226", files that stall, listings without sizes or cut
// inside a line, and a server that hangs once last week's SZDB7.MDB is
// deleted. A file shorter than its size, or that stalls, is fetched again,
// never placed; SUBDB.MDB that never comes whole ends the run with the last
// copy kept, a picture or workbook is skipped and named at the end. A
// listing cut inside a line is asked for again.
TEST_F(NetWindows, DownloadCutShort) {
    const QString gone =
        QStringLiteral("サーバーには今 SZDB7.MDB がありません (以前のファイルは SZDB7.MDB.old "
                       "にあります)。もう一度ダウンロードしてください。");
    const QString maybeGone =
        QStringLiteral("サーバーには今 SZDB7.MDB がないかもしれません (以前のファイルは SZDB7.MDB.old "
                       "にあるかもしれません)。もう一度ダウンロードしてください。");
    enum Note { kNone, kGone, kMaybeGone };
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        int timeoutMs; // how long the window waits for an answer; 0: as the program does
        bool ok;
        bool whole;                                           // the picture and the workbook arrive whole
        Note note = kNone;                                    // what the failure says of SZDB7.MDB
        const char* error = "サーバーとの接続が切れました。"; // how a failure starts
    } cases[] = {
        {"SUBDB.MDB cut short once",
         [](FtpServer::Options& o) { o.cutRetrs = {QStringLiteral("SUBDB.MDB:1000")}; }, 0, true, true},
        {"SUBDB.MDB cut short every time",
         [](FtpServer::Options& o) { o.cutRetrs = {QStringLiteral("SUBDB.MDB:1000:100")}; }, 0, false, false},
        {"a picture and a workbook cut short once",
         [](FtpServer::Options& o) {
             o.cutRetrs = {QStringLiteral("R1.jpg:700"), QStringLiteral("A260406.xls:3")};
         },
         0, true, true},
        {"a picture and a workbook cut short every time",
         [](FtpServer::Options& o) {
             o.cutRetrs = {QStringLiteral("R1.jpg:700:100"), QStringLiteral("A260406.xls:3:100")};
         },
         0, true, false},
        {"a picture and a workbook stalled once",
         [](FtpServer::Options& o) {
             o.stalls = {QStringLiteral("RETR R1.jpg:1"), QStringLiteral("RETR A260406.xls:1")};
         },
         3000, true, true},
        // libcurl takes a 550 to a SIZE before RETR for "no such file".
        {"SIZE and MDTM refused (vsftpd's cmds_denied), a picture and a workbook cut short once",
         [](FtpServer::Options& o) {
             o.denied = {QStringLiteral("SIZE"), QStringLiteral("MDTM")};
             o.cutRetrs = {QStringLiteral("R1.jpg:700"), QStringLiteral("A260406.xls:3")};
         },
         0, true, true},
        {"a listing without sizes, a picture and a workbook cut short once",
         [](FtpServer::Options& o) {
             o.mlsdNoSize = true;
             o.cutRetrs = {QStringLiteral("R1.jpg:700"), QStringLiteral("A260406.xls:3")};
         },
         0, true, true},
        {"a listing without sizes, neither SIZE nor STAT",
         [](FtpServer::Options& o) {
             o.mlsdNoSize = true;
             o.noStat = true;
         },
         0, true, true},
        // LIST tells the sizes MLSD leaves out: nothing short is taken.
        {"a listing without sizes, neither SIZE nor STAT, a picture and a workbook cut short once",
         [](FtpServer::Options& o) {
             o.mlsdNoSize = true;
             o.noStat = true;
             o.cutRetrs = {QStringLiteral("R1.jpg:700"), QStringLiteral("A260406.xls:3")};
         },
         0, true, true},
        {"a listing without sizes, neither SIZE nor STAT, SZDB7.$$$ kept short and SUBDB.MDB cut short once",
         [](FtpServer::Options& o) {
             o.mlsdNoSize = true;
             o.noStat = true;
             o.shortStores = {QStringLiteral("SZDB7.$$$:1000")};
             o.cutRetrs = {QStringLiteral("SUBDB.MDB:1000")};
         },
         0, true, true},
        {"the listing cut inside a line once",
         [](FtpServer::Options& o) { o.cutListsInside = {QStringLiteral("R1.jpg")}; }, 0, true, true},
        {"the listing cut inside a line twice, at two places",
         [](FtpServer::Options& o) {
             o.cutListsInside = {QStringLiteral("R1.jpg:1"), QStringLiteral("A260406.xls:1")};
         },
         0, true, true},
        // Ended cleanly before a line once: the next two listings agree.
        {"the listing cut at a line's end once",
         [](FtpServer::Options& o) { o.cutLists = {QStringLiteral("A260406.xls:1")}; }, 0, true, true},
        {"no rename onto a file, the move aside unanswered once",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:1")};
         },
         3000, true, true},
        // Whether last week's file went aside, no answer tells.
        {"no rename onto a file, the move aside unanswered, then no connection",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:1")};
             o.drops = {QStringLiteral("STAT SZDB7.MDB:1000")};
         },
         3000, false, false, kMaybeGone},
        {"no rename onto a file, the rename after the move aside unanswered, then no connection",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:2")};
             o.drops = {QStringLiteral("RNFR:1000:3")};
         },
         3000, false, false, kGone},
        // Nothing moves before the server has shown it renames.
        {"no rename onto a file, no connection after the first rename",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.drops = {QStringLiteral("RNFR:1000:1")};
         },
         0, false, false, kNone},
        // The first rename's answer lost; then RNFR answers 350, the rename
        // is refused and SZDB7.$$$ is "in use": not renamed, and last
        // week's file is not taken for this week's.
        {"no rename onto a file, the first rename's answer lost, SZDB7.$$$ in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
             o.loseReply = QStringLiteral("RNTO:1");
         },
         0, false, false, kNone, "転送に失敗しました。"},
        // Every question about SZDB7.MDB refused "in use": the new file was
        // renamed in place, but never seen whole.
        {"no rename onto a file, SZDB7.MDB's questions refused in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.inUse = {QStringLiteral("SZDB7.MDB")};
         },
         0, false, false, kNone, "転送に失敗しました。"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        FtpServer::Options o;
        o.noSize = true;
        k.set(o);
        start(o);
        publish();
        writeFile(remote("SZDB7.MDB"), "last week's");
        writeFile(gSubDBPath, "previous download");
        writeFile(QDir(gProgDir).filePath("A260406.xls"), "last book");
        QDir(NetFiles::ReceivedPicDir()).removeRecursively();
        for (const QString& f : QDir(gRpicDir).entryList({"RH*.jpg"}, QDir::Files))
            QFile::remove(QDir(gRpicDir).filePath(f));
        std::unique_ptr<frmNetRecive> win;
        if (k.timeoutMs > 0)
            win = std::make_unique<Impatient<frmNetRecive>>(k.timeoutMs);
        else
            win = std::make_unique<frmNetRecive>();
        download(*win, true);
        const QString recvR1 = QDir(NetFiles::ReceivedPicDir()).filePath("R1.jpg");
        if (k.ok) {
            const RunFiles left =
                runFiles({}, k.whole ? QStringList() : QStringList{"R1.jpg", "A260406.xls"});
            EXPECT_EQ(groupsOf(shownTexts().value(0)), groupsOf(frmNetRecive::DoneText(left)));
            EXPECT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts().value(0).startsWith(QStringLiteral("ダウンロード完了")));
            EXPECT_EQ(readFile(gSubDBPath), readFile(remote("SUBDB.MDB")));
            EXPECT_EQ(received(), 1);
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
            const QString rpic = localName(QStringLiteral("SELECT PIC FROM RECIPE WHERE HID = ?"));
            EXPECT_EQ(readFile(recvR1), k.whole ? hoRecipePic : QByteArray());
            EXPECT_EQ(QFileInfo::exists(QDir(gRpicDir).filePath(rpic)), k.whole) << "never placed short";
            EXPECT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), k.whole ? "book A" : "last book");
            EXPECT_EQ(readFile(QDir(NetFiles::ReceivedPicDir()).filePath("K7.jpg")), hoDishPic);
            EXPECT_EQ(readFile(QDir(gProgDir).filePath(QStringLiteral("和260406.xls"))),
                      QByteArray("book 和"));
        } else {
            ASSERT_EQ(shownTexts().size(), 1);
            const QString end = shownTexts()[0];
            EXPECT_TRUE(end.startsWith(QString::fromUtf8(k.error))) << end.toStdString();
            EXPECT_EQ(end.endsWith(QStringLiteral("\n\n") + gone), k.note == kGone) << end.toStdString();
            EXPECT_EQ(end.endsWith(QStringLiteral("\n\n") + maybeGone), k.note == kMaybeGone)
                << end.toStdString();
            if (k.note != kMaybeGone) {
                EXPECT_EQ(QFileInfo::exists(remote("SZDB7.MDB")), k.note == kNone);
            }
            if (k.note == kGone) {
                EXPECT_EQ(readFile(remote("SZDB7.MDB.old")), "last week's");
            }
            goneOrNamed(end, remote("SZDB7.$$$"), kStoreTemp);
            EXPECT_EQ(readFile(gSubDBPath), "previous download");
            EXPECT_EQ(received(), 0);
        }
        EXPECT_TRUE(QDir(gSubDBDir).entryList({".*.part"}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(win->result(), QDialog::Accepted);
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

// A server that vanishes during a picture: that picture keeps its old copy,
// the failed log-out is ignored, the database is merged, and the files not
// fetched are named.
TEST_F(NetWindows, DownloadServerVanishesInPicture) {
    FtpServer::Options o;
    o.vanish = QStringLiteral("RETR:1"); // the first picture, after SUBDB.MDB
    start(o);
    publish();
    QDir().mkpath(NetFiles::ReceivedPicDir());
    writeFile(QDir(NetFiles::ReceivedPicDir()).filePath("K7.jpg"), "earlier copy");
    frmNetRecive win;
    download(win, true);
    EXPECT_TRUE(server->gone());
    ASSERT_EQ(shownTexts().size(), 1);
    const QStringList notFetched =
        groupsOf(shownTexts()[0]).value(QStringLiteral("取得できなかったファイルがあります:"));
    EXPECT_TRUE(notFetched.contains(QStringLiteral("K7.jpg")) &&
                notFetched.contains(QStringLiteral("R1.jpg")))
        << shownTexts()[0].toStdString();
    EXPECT_EQ(received(), 1);
    EXPECT_EQ(readFile(QDir(NetFiles::ReceivedPicDir()).filePath("K7.jpg")), "earlier copy");
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath("R1.jpg")), "own recipe picture");
    EXPECT_TRUE(QDir(gRpicDir).entryList({".*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A received file that cannot be merged leaves the database as it was and
// says so.
TEST_F(NetWindows, DownloadMergeRefused) {
    start();
    publish();
    writeFile(remote("SUBDB.MDB"), "not a database at all");
    const int before = Count("RECIPE");
    frmNetRecive win;
    download(win, true);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("受信したデータを取り込めません")))
        << shownTexts()[0].toStdString();
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Count("RECIPE"), before);
    EXPECT_EQ(readFile(QDir(gRpicDir).filePath("R1.jpg")), "own recipe picture");
    EXPECT_EQ(win.result(), QDialog::Accepted);
}

// The head office's window with one item of kind A and one of kind B (each
// from kSrc to a month later), pictures and workbooks of the day on disk.
class NetUpload : public NetWindows {
  protected:
    std::unique_ptr<frmNetTrans> win;
    void SetUp() override {
        NetWindows::SetUp();
        scene.prepareUpload();
        reopen();
    }
    // A new window with the two items, as an opener presets it; waiting
    // timeoutMs for the server's answers where given.
    void reopen(int timeoutMs = 0) {
        if (timeoutMs > 0)
            win = std::make_unique<Impatient<frmNetTrans>>(timeoutMs);
        else
            win = std::make_unique<frmNetTrans>();
        win->Clear();
        win->SetNdt(w.codes.kindA, kSrc);
        win->SetNdt(w.codes.kindB, kSrc);
        win->SetRange(kSrc, kDst);
        win->show();
    }
    // Last week's publication, of the size of this week's build, so that
    // only the server's answers, not a size, tell the two apart.
    QByteArray lastWeek() {
        Exchange::BuildOutput bo;
        EXPECT_TRUE(Exchange::BuildTransfer(win->Items().items(), bo).ok());
        return QByteArray(QFileInfo(gSubDBPath).size(), 'L');
    }
};

// A whole upload: the file under its temporary name renamed (here onto an
// existing file the server will not replace), old pictures and workbooks
// deleted, the stores' files kept, pictures and workbooks under their
// destination dates; the question names the server and defaults to No.
TEST_F(NetUpload, EndToEnd) {
    FtpServer::Options o;
    o.noRenameOver = true;
    o.forged = {QStringLiteral("../evil.jpg"), QStringLiteral("..\\evil2.jpg"), QStringLiteral(".evil3.jpg"),
                QStringLiteral("evil4\x01.jpg"), QStringLiteral("..\\evil5.xls")};
    start(o);
    writeFile(remote("SUBDB.MDB"), "last week's");
    writeFile(remote("SUBDB.$$$"), "left by a broken run");
    writeFile(remote("old.jpg"), "o");
    writeFile(remote("OLD.XLS"), "o");
    writeFile(remote("SZDB3.MDB"), "store 3");
    QDir(home.path()).mkpath("../outside");
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);

    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    const MsgBox::Shown& q = MsgBox::shownBoxes()[0];
    EXPECT_TRUE(q.text.contains(server->host())) << q.text.toStdString();
    EXPECT_FALSE(q.text.contains(kPass));
    EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(q.defaultButton, QMessageBox::No);
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("アップロード完了"));
    EXPECT_EQ(win->lblProgress->text(), QStringLiteral("データ転送完了"));
    EXPECT_EQ(win->result(), QDialog::Accepted);

    QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    // SetNdt: one calendar month after the source day.
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    EXPECT_EQ(files, (QStringList{"A" + dst + ".xls", "K7.jpg", "R1.jpg", "SUBDB.MDB", "SZDB3.MDB",
                                  QStringLiteral("和") + dst + ".xls"}));
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
    EXPECT_EQ(readFile(remote("R1.jpg")), hoRecipePic);
    EXPECT_EQ(readFile(remote("K7.jpg")), hoDishPic);
    EXPECT_EQ(readFile(remote("A" + dst + ".xls")), "book A");
    EXPECT_EQ(readFile(remote(QStringLiteral("和") + dst + ".xls")), QByteArray("book 和"));
    EXPECT_EQ(readFile(remote("SZDB3.MDB")), "store 3");
    EXPECT_FALSE(server->log().contains(kPass));
    EXPECT_FALSE(server->log().contains(QStringLiteral("evil"))) << "a forged name is never deleted";
}

// A server that lists with "ls -l" only, owner and group as numbers, and
// will not rename onto an existing file: last week's SUBDB.MDB is seen and
// replaced, the old pictures and workbooks are seen and deleted.
TEST_F(NetUpload, NumericOwnerListing) {
    FtpServer::Options o;
    o.noRenameOver = true;
    o.numericOwner = true;
    o.noMlsd = true;
    start(o);
    writeFile(remote("SUBDB.MDB"), "last week's");
    writeFile(remote("old.jpg"), "o");
    writeFile(remote("OLD.XLS"), "o");
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    EXPECT_EQ(shownTexts().last(), QStringLiteral("アップロード完了"));
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
    for (const char* gone : {"SUBDB.$$$", "old.jpg", "OLD.XLS"})
        EXPECT_FALSE(QFileInfo::exists(remote(gone))) << gone;
    EXPECT_EQ(readFile(remote("R1.jpg")), hoRecipePic);
    EXPECT_FALSE(server->log().contains(QStringLiteral("MLSD")));
}

// A double-click on アップロード is one click: one run, not aborted by the
// second half; the closed window starts no second run.
TEST_F(NetUpload, DoubleClickRunsOnce) {
    start();
    MsgBox::pushAnswer(QMessageBox::Yes);
    bool second = false;
    QTimer::singleShot(0, win.get(), [&] {
        second = win->busy();
        QTest::mouseDClick(win->cmdNetStart, Qt::LeftButton);
        QTest::mouseRelease(win->cmdNetStart, Qt::LeftButton);
    });
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    EXPECT_TRUE(second) << "the second half came during the run";
    EXPECT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(shownTexts().last(), QStringLiteral("アップロード完了"));
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    QTest::mouseClick(win->cmdTest, Qt::LeftButton);
    EXPECT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(server->log().count(QStringLiteral("SUBDB.$$$ completed=1")), 1) << server->log().toStdString();
}

// The rename is done but its reply lost with the connection: the retried
// step finds the temporary gone and the file in place, renames nothing
// again, and the upload goes on; also where the server words a missing
// file its own way, or says nothing of it but its listing (vsftpd).
TEST_F(NetUpload, RenameReplyLost) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
    } cases[] = {
        {"pyftpdlib", [](FtpServer::Options&) {}},
        {"vsftpd",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.statForm = QStringLiteral("empty");
         }},
        {"a Japanese Windows server", [](FtpServer::Options& o) { o.japanese = true; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        FtpServer::Options o;
        o.loseReply = QStringLiteral("RNTO:1");
        k.set(o);
        start(o);
        writeFile(remote("SUBDB.MDB"), "last week's");
        reopen();
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        EXPECT_EQ(shownTexts().last(), QStringLiteral("アップロード完了"));
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        EXPECT_FALSE(QFileInfo::exists(remote(frmNetTrans::kTempName)));
        // RNFR commands, not the RNTO refusal that names it
        EXPECT_EQ(server->log().count(QStringLiteral("] RNFR ")), 1) << server->log().toStdString();
        server.reset();
        emptyServer();
    }
}

// The old pictures and workbooks are cleared only from a whole listing of
// the log-in folder. Where none comes, they stay, the run says that they
// were not cleared, and everything else is sent.
TEST_F(NetUpload, OldFilesClearedOnlyFromAWholeListing) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool listed;
    } cases[] = {
        {"vsftpd, the log-in folder cannot be listed",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableFolders = {QStringLiteral(".")};
         },
         false},
        {"a listing none of whose lines can be read",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.listEplf = true;
         },
         false},
        {"ProFTPD without MLSD, the log-in folder written and entered but not read",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral(".:333")};
         },
         false},
        {"a listing cut at a line's end once",
         [](FtpServer::Options& o) { o.cutLists = {QStringLiteral("old.jpg:1")}; }, true},
        {"LIST cut at a line's end once",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.cutLists = {QStringLiteral("OLD.XLS:1")};
         },
         true},
    };
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        FtpServer::Options o;
        k.set(o);
        start(o);
        writeFile(remote("SUBDB.MDB"), "last week's");
        writeFile(remote("old.jpg"), "o");
        writeFile(remote("OLD.XLS"), "o");
        reopen();
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(shownTexts().size(), 2);
        const QString end = shownTexts()[1];
        EXPECT_TRUE(end.startsWith(QStringLiteral("アップロード完了"))) << end.toStdString();
        EXPECT_EQ(end.contains(QStringLiteral("以前の写真と盛付指示書を削除していません")), !k.listed)
            << end.toStdString();
        // A warning inside a completion, in its own words: no failure's head.
        EXPECT_FALSE(end.contains(QStringLiteral("転送に失敗しました"))) << end.toStdString();
        EXPECT_EQ(MsgBox::shownBoxes()[1].icon, k.listed ? QMessageBox::NoIcon : QMessageBox::Warning);
        EXPECT_EQ(QFileInfo::exists(remote("old.jpg")), !k.listed);
        EXPECT_EQ(QFileInfo::exists(remote("OLD.XLS")), !k.listed);
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        EXPECT_EQ(readFile(remote("R1.jpg")), hoRecipePic);
        EXPECT_EQ(readFile(remote("K7.jpg")), hoDishPic);
        EXPECT_EQ(readFile(remote("A" + dst + ".xls")), "book A");
        server.reset();
        emptyServer();
    }
}

// The upload on each kind of server: SUBDB.MDB is the file just built, the
// pictures and workbooks are in place and whole, nothing is left under a
// temporary or a new name, and the old files a server would not delete are
// named at the end. Where SUBDB.MDB cannot be replaced, the run ends with the
// reason, nothing more is sent and last week's publication stays.
TEST_F(NetUpload, ServersThatKeepFiles) {
    const QByteArray old = lastWeek();
    const QByteArray partial = readFile(gSubDBPath).left(old.size() / 2);
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    for (const KeepingServer& k : kKeepingServers) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        writeFile(remote("SUBDB.MDB"), old);
        if (k.leftover) writeFile(remote(frmNetTrans::kTempName), partial);
        writeFile(remote("old.jpg"), "o");
        writeFile(remote("OLD.XLS"), "o");
        writeFile(remote("R1.jpg"), "last week's R1");
        writeFile(remote("SZDB3.MDB"), "store 3");
        FtpServer::Options o;
        k.set(o);
        start(o);
        reopen();
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);

        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        const MsgBox::Shown& end = MsgBox::shownBoxes()[1];
        QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        if (k.ok) {
            // A server without deletes overwrote R1.jpg: only the others stay.
            const QStringList old = o.noDelete ? QStringList{"old.jpg", "OLD.XLS"} : QStringList();
            // K7.jpg's stores were cut at every try, and the server will not
            // delete the part: it goes where no store takes it, named so.
            QStringList kept = old, unknown, aside = k.cutK7 ? QStringList{"K7.jpg"} : QStringList();
            if (k.oldUnknown) {
                kept.removeAll(QStringLiteral("old.jpg"));
                unknown << QStringLiteral("old.jpg");
            }
            if (k.tempLeft) kept << kUploadTemp;
            // Last week's SUBDB.MDB went aside, where no delete clears it:
            // named, with what it holds.
            if (o.noDelete && o.noOverwrite) kept << QStringLiteral("SUBDB.MDB.old (以前の SUBDB.MDB)");
            // Last week's R1.jpg stays under its name where the server keeps
            // it (neither deleted nor overwritten, or in use); the new one,
            // where it went, is the one copy. The server shows the name
            // holding last week's file: this week's is named as not sent.
            const QString copy = QString::fromLatin1(k.copy);
            const bool r1Refused = k.r1InUse || (o.noDelete && o.noOverwrite);
            const bool r1Kept = !copy.isEmpty() || r1Refused;
            const QStringList notSent = r1Kept ? QStringList{QStringLiteral("R1.jpg")} : QStringList();
            const RunFiles left = runFiles(kept, notSent, unknown, {}, aside);
            EXPECT_TRUE(end.text.startsWith(QStringLiteral("アップロード完了"))) << end.text.toStdString();
            EXPECT_EQ(groupsOf(end.text), groupsOf(frmNetTrans::DoneText(left))) << end.text.toStdString();
            EXPECT_EQ(end.icon, left.empty() ? QMessageBox::NoIcon : QMessageBox::Warning);
            EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
            EXPECT_EQ(readFile(remote("R1.jpg")), r1Kept ? QByteArray("last week's R1") : hoRecipePic);
            if (!copy.isEmpty()) {
                EXPECT_EQ(readFile(remote(copy)), hoRecipePic);
            }
            const QString k7 = k.cutK7 ? QStringLiteral("K7.jpg.cut") : QStringLiteral("K7.jpg");
            EXPECT_EQ(readFile(remote(k7)), k.cutK7 ? hoDishPic.left(4096) : hoDishPic);
            EXPECT_EQ(readFile(remote("A" + dst + ".xls")), "book A");
            QStringList want =
                QStringList{"A" + dst + ".xls", k7, "R1.jpg", "SUBDB.MDB", "SZDB3.MDB", QStringLiteral("和") + dst + ".xls"} +
                old;
            if (!copy.isEmpty()) want << copy;
            if (k.tempLeft) {
                want << frmNetTrans::kTempName;
                EXPECT_EQ(readFile(remote(frmNetTrans::kTempName)), partial);
            }
            // Last week's SUBDB.MDB went aside, where no delete can clear it.
            if (o.noDelete && o.noOverwrite) want << QStringLiteral("SUBDB.MDB.old");
            want.sort();
            EXPECT_EQ(files, want);
        } else {
            // Nothing but the temporary (and at most one copy of it) added.
            QStringList want = {"OLD.XLS",   "R1.jpg",  "SUBDB.MDB",
                                "SZDB3.MDB", "old.jpg", frmNetTrans::kTempName};
            if (QString::fromLatin1(k.copy).startsWith(QLatin1Char('.')))
                want << QStringLiteral("SUBDB") + QString::fromLatin1(k.copy);
            want.sort();
            EXPECT_EQ(files, want);
            EXPECT_TRUE(end.text.startsWith(QStringLiteral("転送に失敗しました。")) &&
                        end.text.contains(QStringLiteral("「新しい献立データ」 ") + QString::fromUtf8(k.error)))
                << end.text.toStdString();
            EXPECT_EQ(readFile(remote("SUBDB.MDB")), old);
            EXPECT_EQ(readFile(remote("R1.jpg")), "last week's R1") << "nothing sent after the failure";
            EXPECT_TRUE(files.contains("old.jpg")) << "nothing deleted after the failure";
            EXPECT_FALSE(files.contains("K7.jpg"));
        }
        EXPECT_EQ(win->result(), QDialog::Accepted);
        EXPECT_EQ(QFileInfo(gSubDBPath).size(), old.size()) << "last week's file is as big as the build";
        server.reset();
    }
}

namespace {

// A store that fails once data may have gone out, on the file a run cannot
// go without (SUBDB.MDB, SZDB7.MDB) where the server renames nothing, so
// that it goes by a plain store over last week's file. "%1" stands for the
// file's name.
struct PlainStoreFault {
    const char* what;
    std::function<void(FtpServer::Options&, const QString&)> set;
    bool ok;           // sent again in the same run and whole
    const char* words; // in the failure's message
    // The store never went: last week's whole file stays, never called
    // half-written.
    bool kept = false;
    // 中止 once the server's command log shows the line stopAt: an MDTM
    // (before the store), "HOLD" (the store's answer held) or "STALL".
    bool stop = false;
    const char* stopAt = "MDTM";
    // Stopped after the plain store's data all went: the new file stays
    // whole under the name, never deleted; unconfirmed where no answer
    // after the stop told (else published).
    bool whole = false;
    bool unconfirmed = false;
    // The temporary, which a server that renames nothing and refuses
    // deletes keeps, emptied before the plain store: named at the end.
    bool tempKept = false;
    // 中止 while the plain store's data flows (the server's file holds a
    // part of the new one), in place of stopAt.
    bool inData = false;
};

// Clicks button once the server's command log shows the line.
struct StopAt {
    QTimer timer;
    QElapsedTimer clicked; // started as the click comes
    StopAt(const QString& log, const QByteArray& line, QPushButton* button) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, log, line, button] {
            if (!readFile(log).contains(line + "\n")) return;
            timer.stop();
            clicked.start();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        timer.start();
    }
};

const PlainStoreFault kPlainStoreFaults[] = {
    // No room: not sent again, and the cut file is deleted.
    {"every rename refused, a full disk once (452)",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.fullStores = {n + QStringLiteral(":4096:1:452")};
     },
     false, "452 Error writing file"},
    {"every rename refused, the data connection reset once (426)",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.resetStores = {n + QStringLiteral(":4096")};
     },
     true, ""},
    {"Pure-FTPd -G, a full disk once (451)",
     [](FtpServer::Options& o, const QString& n) {
         o.noRnfr = true;
         o.fullStores = {n + QStringLiteral(":0:1:451")};
     },
     true, ""},
    {"every rename refused, held short with a 226 once",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.shortStores = {n + QStringLiteral(":4096")};
     },
     true, ""},
    {"every rename refused, the disk stays full",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.fullStores = {n + QStringLiteral(":4096:100:452")};
     },
     false, "452 Error writing file"},
    // Dropped before any data went: last week's file untouched, sent again.
    {"every rename refused, the STOR dropped once",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.drops = {QStringLiteral("STOR ") + n + QStringLiteral(":1")};
     },
     true, ""},
    // The name's questions before the store never answered: nothing was
    // sent, and last week's file is as it was.
    {"every rename refused, the connection dropped at MDTM on every try",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.drops = {QStringLiteral("MDTM ") + n + QStringLiteral(":1000")};
     },
     false, "", true},
    {"every rename refused, 中止 while the server hangs on MDTM",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.stalls = {QStringLiteral("MDTM ") + n + QStringLiteral(":1")};
     },
     false, "", true, true},
    // Stopped before any data went, with no time to tell last week's file
    // by: it stays, never taken for a cut one.
    {"every rename refused, no MDTM, 中止 while the server hangs on the plain store's STOR",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.denied = {QStringLiteral("MDTM")};
         o.stalls = {QStringLiteral("STOR ") + n + QStringLiteral(":1")};
     },
     false, "", true, true, "STALL"},
    // The data all in, the server's 226 still to come: the connection that
    // waits for it is left, and the name asked on a new one.
    {"every rename refused, 中止 while the server holds the plain store's 226",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.holds = {QStringLiteral("STOR ") + n + QStringLiteral(":3")};
     },
     false, "", false, true, "HOLD", true},
    {"every rename refused and deletes too, 中止 while the server holds the plain store's 226",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.noDelete = true;
         o.holds = {QStringLiteral("STOR ") + n + QStringLiteral(":3")};
     },
     false, "", false, true, "HOLD", true, false, true},
    {"every rename refused, 中止 while the server hangs on the SIZE after the plain store",
     [](FtpServer::Options& o, const QString& n) {
         o.noRename = true;
         o.stalls = {QStringLiteral("SIZE ") + n + QStringLiteral(":1:1")};
     },
     false, "", false, true, "STALL", true, true},
    // The data slowed so that the click lands while it flows: the cut file
    // is the run's own and goes, and the end says so. The server reads in
    // bursts (some 64 KiB at 20000 bytes a second, 8 KiB at 4000), then
    // pauses about two seconds: the head office's database (100 KiB) and
    // the store's (16 KiB) each take more than one burst.
    {.what = "every rename refused, 中止 while the plain store's data flows",
     .set =
         [](FtpServer::Options& o, const QString& n) {
             o.noRename = true;
             o.throttle = n == QLatin1String("SUBDB.MDB") ? 20000 : 4000;
         },
     .ok = false,
     .words = "",
     .stop = true,
     .inData = true},
};

// Clicks button once the server's file at path holds a part of the file at
// local, its beginning and less than all of it: the store is under way.
struct StopInData {
    QTimer timer;
    qsizetype logAt = -1; // the command log's length at the click
    StopInData(const QString& path, const QString& local, const QString& log, QPushButton* button) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, path, local, log, button] {
            const QByteArray now = readFile(path);
            if (now.isEmpty()) return;
            const QByteArray whole = readFile(local);
            if (now.size() >= whole.size() || !whole.startsWith(now)) return;
            timer.stop();
            logAt = readFile(log).size();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        timer.start();
    }
};

// The verbs of the command log from offset on.
QStringList commandsFrom(const QString& log, qsizetype offset) {
    return QString::fromUtf8(readFile(log).mid(offset)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// After a click during the plain store's data nothing is stored or renamed,
// and the one change is the delete of the cut file.
void stoppedInData(const QStringList& after) {
    const std::string all = after.join(' ').toStdString();
    for (const char* verb : {"STOR", "APPE", "RNFR", "RNTO"})
        EXPECT_FALSE(after.contains(QString::fromLatin1(verb))) << verb << " after 中止: " << all;
    EXPECT_EQ(after.count(QStringLiteral("DELE")), 1) << all;
}

// Last week's file an hour older, so that its time tells it from the new one.
void olderByAnHour(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

// Last week's file cut by a plain store is never reported as an overwrite
// refused: the store is sent again while the server answers, and where it
// never lands whole the message says the file on the server may be
// incomplete; stopped while its data flows, the cut file is deleted and the
// end says so.
TEST_F(NetUpload, PlainStoreCut) {
    const QByteArray old = lastWeek();
    for (const PlainStoreFault& k : kPlainStoreFaults) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        writeFile(remote("SUBDB.MDB"), old);
        if (k.whole) olderByAnHour(remote("SUBDB.MDB"));
        FtpServer::Options o;
        k.set(o, QStringLiteral("SUBDB.MDB"));
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        reopen();
        std::unique_ptr<StopAt> stop;
        std::unique_ptr<StopInData> inData;
        if (k.inData)
            inData = std::make_unique<StopInData>(remote("SUBDB.MDB"), gSubDBPath, o.commandLog, win->cmdNetStart);
        else if (k.stop)
            stop = std::make_unique<StopAt>(o.commandLog, k.stopAt, win->cmdNetStart);
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        const QString end = MsgBox::shownBoxes()[1].text;
        EXPECT_FALSE(end.contains(QStringLiteral("上書きも拒否されました"))) << end.toStdString();
        if (k.whole) {
            EXPECT_FALSE(stop->timer.isActive()) << "stopped at " << k.stopAt;
            EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath)) << "the new file stays whole";
            EXPECT_FALSE(end.contains(QStringLiteral("書き込みの途中"))) << end.toStdString();
            EXPECT_FALSE(end.contains(QStringLiteral("削除しました"))) << end.toStdString();
            EXPECT_FALSE(QFile::exists(remote("R1.jpg"))) << "nothing sent after 中止";
            // Named as unconfirmed, or, where the server showed it whole, sent.
            if (k.unconfirmed)
                EXPECT_EQ(end, QStringLiteral("中止しました。\n\nサーバーの SUBDB.MDB が今回送ったファイルか"
                                              "確かめられませんでした。もう一度アップロードしてください。"));
            else
                EXPECT_TRUE(end.startsWith(QStringLiteral("中止しました。献立データと、写真と盛付指示書 0 件を送信しました。")))
                    << end.toStdString();
            EXPECT_EQ(groupsOf(end).value(kKeptHeading), k.tempKept ? QStringList{kUploadTemp} : QStringList())
                << end.toStdString();
            if (k.tempKept) {
                EXPECT_EQ(QFileInfo(remote(frmNetTrans::kTempName)).size(), 0) << "emptied";
            } else {
                EXPECT_FALSE(QFile::exists(remote(frmNetTrans::kTempName)));
            }
        } else if (k.ok) {
            EXPECT_EQ(end, QStringLiteral("アップロード完了"));
            EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        } else if (k.kept) {
            EXPECT_TRUE(end.startsWith(k.stop ? QStringLiteral("中止しました。")
                                              : QStringLiteral("サーバーとの接続が切れました。")))
                << end.toStdString();
            EXPECT_FALSE(end.contains(QStringLiteral("書き込みの途中"))) << end.toStdString();
            EXPECT_EQ(readFile(remote("SUBDB.MDB")), old) << "last week's whole file is kept";
            EXPECT_FALSE(QFile::exists(remote("R1.jpg"))) << "nothing sent after the failure";
        } else {
            const QString cleared = QStringLiteral("サーバーの SUBDB.MDB は書き込みの途中で、削除しました。"
                                                   "もう一度アップロードするまで、各店舗には新しい献立データが届きません。");
            if (k.inData) {
                EXPECT_FALSE(inData->timer.isActive()) << "stopped while the data flowed";
                EXPECT_EQ(end, QStringLiteral("中止しました。\n\n") + cleared);
                stoppedInData(commandsFrom(o.commandLog, inData->logAt));
            } else {
                EXPECT_TRUE(end.startsWith(QStringLiteral("転送に失敗しました。 (") + QString::fromUtf8(k.words)))
                    << end.toStdString();
                EXPECT_TRUE(end.endsWith(QStringLiteral("\n\n") + cleared)) << end.toStdString();
            }
            EXPECT_FALSE(QFile::exists(remote("SUBDB.MDB"))) << "no cut file is left to be fetched";
            EXPECT_FALSE(QFile::exists(remote(frmNetTrans::kTempName))) << "the temporary is cleared first";
            EXPECT_FALSE(QFile::exists(remote("R1.jpg"))) << "nothing sent after the failure";
        }
        server.reset();
    }
}

// 中止 while the server hangs on the question after the temporary's store:
// no answer told what the temporary holds, so it stays, and is named for
// whoever runs the server; last week's file is untouched.
TEST_F(NetUpload, AbortInTheTemporarysCheck) {
    const QByteArray old = lastWeek();
    writeFile(remote("SUBDB.MDB"), old);
    FtpServer::Options o;
    o.stalls = {QStringLiteral("SIZE SUBDB.$$$:1")};
    const QTemporaryDir logs;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    reopen();
    StopAt stop(o.commandLog, "STALL", win->cmdNetStart);
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_FALSE(stop.timer.isActive());
    EXPECT_EQ(MsgBox::shownBoxes()[1].text,
              QStringLiteral("中止しました。\n\n献立データは送信されていません。サーバーの SUBDB.MDB は以前のままです。"
                             "\n\nサーバーでの状態を確かめられなかったファイルがあります:\n"
                             "SUBDB.$$$ (「新しい献立データ」の一時ファイル)"));
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), old);
    EXPECT_EQ(readFile(remote(frmNetTrans::kTempName)), readFile(gSubDBPath));
}

TEST_F(NetWindows, DownloadPlainStoreCut) {
    for (const PlainStoreFault& k : kPlainStoreFaults) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        FtpServer::Options o;
        k.set(o, QStringLiteral("SZDB7.MDB"));
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        publish();
        writeFile(remote("SZDB7.MDB"), "last week's");
        frmNetRecive win;
        std::unique_ptr<StopAt> stop;
        std::unique_ptr<StopInData> inData;
        if (k.inData)
            inData = std::make_unique<StopInData>(remote("SZDB7.MDB"), gTransPath, o.commandLog, win.cmdExec);
        else if (k.stop)
            stop = std::make_unique<StopAt>(o.commandLog, k.stopAt, win.cmdExec);
        download(win, false);
        ASSERT_EQ(shownTexts().size(), 1);
        const QString end = shownTexts()[0];
        EXPECT_FALSE(end.contains(QStringLiteral("上書きも拒否されました"))) << end.toStdString();
        if (k.whole) {
            EXPECT_FALSE(stop->timer.isActive()) << "stopped at " << k.stopAt;
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath)) << "the new file stays whole";
            EXPECT_FALSE(end.contains(QStringLiteral("書き込みの途中"))) << end.toStdString();
            EXPECT_FALSE(end.contains(QStringLiteral("削除しました"))) << end.toStdString();
            if (k.unconfirmed) {
                EXPECT_EQ(end, QStringLiteral("中止しました。\n\nサーバーの SZDB7.MDB が今回送ったファイルか"
                                              "確かめられませんでした。もう一度ダウンロードしてください。"));
                EXPECT_EQ(received(), 0);
            } else {
                // Sent, and the stop holds: nothing is fetched or merged.
                EXPECT_EQ(end, withLeft(QStringLiteral("中止しました。\n\n店舗のデータは送信しました。献立データは取り込んでいません。"),
                                        k.tempKept ? QStringList{kStoreTemp} : QStringList(), {}));
                EXPECT_EQ(received(), 0);
            }
            if (k.tempKept) {
                EXPECT_EQ(QFileInfo(remote("SZDB7.$$$")).size(), 0) << "emptied";
            } else {
                EXPECT_FALSE(QFile::exists(remote("SZDB7.$$$")));
            }
        } else if (k.ok) {
            EXPECT_EQ(end, QStringLiteral("ダウンロード完了"));
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
            EXPECT_EQ(received(), 1);
        } else if (k.kept) {
            EXPECT_TRUE(end.startsWith(k.stop ? QStringLiteral("中止しました。")
                                              : QStringLiteral("サーバーとの接続が切れました。")))
                << end.toStdString();
            EXPECT_FALSE(end.contains(QStringLiteral("書き込みの途中"))) << end.toStdString();
            EXPECT_EQ(readFile(remote("SZDB7.MDB")), "last week's") << "last week's whole file is kept";
            EXPECT_EQ(received(), 0);
        } else {
            const QString cleared = QStringLiteral("サーバーの SZDB7.MDB は書き込みの途中で、削除しました。"
                                                   "もう一度ダウンロードするまで、本部には新しい店舗のデータが届きません。");
            if (k.inData) {
                EXPECT_FALSE(inData->timer.isActive()) << "stopped while the data flowed";
                EXPECT_EQ(end, QStringLiteral("中止しました。\n\n") + cleared);
                stoppedInData(commandsFrom(o.commandLog, inData->logAt));
            } else {
                EXPECT_TRUE(end.startsWith(QStringLiteral("転送に失敗しました。 (") + QString::fromUtf8(k.words)))
                    << end.toStdString();
                EXPECT_TRUE(end.endsWith(QStringLiteral("\n\n") + cleared)) << end.toStdString();
            }
            EXPECT_FALSE(QFile::exists(remote("SZDB7.MDB")));
            EXPECT_EQ(received(), 0);
        }
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

namespace {

// 中止 at one step of putting the run's main file in place ("%1" is its
// name, "%2" its temporary's): the server's answer to that step is held,
// the server hangs on it, or the step reaches the server late, and the
// click comes meanwhile.
struct PublicationStop {
    const char* what;
    std::function<void(FtpServer::Options&, const QString&, const QString&)> set;
    const char* stopAt; // the command log's line the click waits for
    // What the server holds afterwards under the name: the new file, or
    // last week's (never moved, or put back where the run had moved it
    // aside).
    enum Left { Sent, Kept } left;
    // The renames the server gets after the click: one that was on its way
    // to it (late), and last week's file put back.
    int rnfrAfter = 0, rntoAfter = 0;
    // Files of the run the server keeps, named at the end: the whole
    // temporary (the server refuses deletes), last week's file aside.
    bool tempKept = false, asideKept = false;
    // No answer after the click told what the server holds: the end says
    // the file could not be confirmed and names the temporary as of
    // unknown state, whatever the server holds.
    bool untold = false;
    // The step reaches the server seconds after the click: the server is
    // looked at once it has, and the end must be true of it then.
    bool late = false;
    // The command log's lines just before stopAt, where the row's count of
    // commands (a hold's skip) relies on them.
    const char* stopsAfter = "";
    // The end comes within this many milliseconds of the click (0: not
    // measured): what the stop still does is bounded in all.
    int endsWithinMs = 0;
};

const PublicationStop kPublicationStops[] = {
    {.what = "the answer to the rename into place held: the server renamed",
     .set = [](FtpServer::Options& o, const QString& n,
               const QString&) { o.holds = {QStringLiteral("RNTO ") + n + ":3"}; },
     .stopAt = "HOLD",
     .left = PublicationStop::Sent},
    // The server hangs on each step the stop still takes: the check of the
    // rename (the temporary's second SIZE), then the delete of the
    // temporary (its second DELE). Both together end within the stop's one
    // bound; nothing tells what the rename did (its answer, held past the
    // hearing-out, comes too late to count).
    {.what = "the answer to the rename into place held, the server hanging on the check and the delete after it",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString& t) {
             o.holds = {QStringLiteral("RNTO ") + n + ":7"};
             o.stalls = {QStringLiteral("SIZE ") + t + ":1:1", QStringLiteral("DELE ") + t + ":1:1"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Sent,
     .untold = true,
     .endsWithinMs = 20000},
    {.what = "the server hangs on the check after the rename",
     .set = [](FtpServer::Options& o, const QString& n,
               const QString&) { o.stalls = {QStringLiteral("SIZE ") + n + ":1"}; },
     .stopAt = "STALL",
     .left = PublicationStop::Sent},
    {.what = "the answer to RNFR of the temporary held",
     .set = [](FtpServer::Options& o, const QString&,
               const QString& t) { o.holds = {QStringLiteral("RNFR ") + t + ":3"}; },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    // The answer to RNFR comes a moment after the click, sooner than the
    // client's next progress call: the RNTO that would follow it at once
    // never goes, and last week's file stays.
    {.what = "the answer to RNFR of the temporary given 0.3 s after the click",
     .set = [](FtpServer::Options& o, const QString&,
               const QString& t) { o.holds = {QStringLiteral("RNFR ") + t + ":0.3"}; },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    {.what = "the answer to RNFR of the temporary given 0.8 s after the click",
     .set = [](FtpServer::Options& o, const QString&,
               const QString& t) { o.holds = {QStringLiteral("RNFR ") + t + ":0.8"}; },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    // The same for the rename aside: last week's file never leaves its name.
    {.what = "no rename onto a file, the answer to RNFR of the rename aside given 0.3 s after the click",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("RNFR ") + n + ":0.3"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    {.what = "no rename onto a file, the answer to RNFR of the rename aside given 0.8 s after the click",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("RNFR ") + n + ":0.8"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    {.what = "the answer to the delete before the temporary's store held",
     .set = [](FtpServer::Options& o, const QString&,
               const QString& t) { o.holds = {QStringLiteral("DELE ") + t + ":3"}; },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    {.what = "the temporary's 226 held, its data all in",
     .set = [](FtpServer::Options& o, const QString&,
               const QString& t) { o.holds = {QStringLiteral("STOR ") + t + ":3"}; },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    // The whole temporary a server without deletes keeps is named.
    {.what = "deletes refused, the temporary's 226 held, its data all in",
     .set =
         [](FtpServer::Options& o, const QString&, const QString& t) {
             o.noDelete = true;
             o.holds = {QStringLiteral("STOR ") + t + ":3"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept,
     .tempKept = true},
    // Last week's file moved aside goes back under its name.
    {.what = "no rename onto a file, the answer to the rename aside held: the server moved it",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("RNTO ") + n + ".old:3"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept,
     .rnfrAfter = 1,
     .rntoAfter = 1},
    // The rename aside, sent before the click, reaches the server after
    // it: heard out, and last week's file put back.
    {.what = "no rename onto a file, the rename aside reaching the server 3 s late",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.lates = {QStringLiteral("RNTO ") + n + ".old:3"};
         },
     .stopAt = "LATE",
     .left = PublicationStop::Kept,
     .rnfrAfter = 1,
     .rntoAfter = 2,
     .late = true},
    // The rename onto last week's file refused, 中止 while the question
    // about the temporary's size is still being answered (its SIZE
    // answered, the REST libcurl sends after it held; the first REST is the
    // check after the temporary's store): nothing moves after it.
    {.what = "no rename onto a file, the temporary's size asked after the refused rename, REST held",
     .set =
         [](FtpServer::Options& o, const QString&, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("REST:3:1:1")};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept,
     .stopsAfter = "RNFR\nRNTO\nSIZE\nREST"},
    {.what = "every rename refused, the temporary's size asked after the refused rename, REST held",
     .set =
         [](FtpServer::Options& o, const QString&, const QString&) {
             o.noRename = true;
             o.holds = {QStringLiteral("REST:3:1:1")};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept,
     .stopsAfter = "RNFR\nRNTO\nSIZE\nREST"},
    {.what = "every rename refused, the refusal of the rename aside held",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRename = true;
             o.holds = {QStringLiteral("RNTO ") + n + ".old:3"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Kept},
    // The name's questions answered "in use" (a Windows server while a
    // scanner holds the file): the file is there, so it was not moved.
    {.what = "no rename onto a file, the name's questions answered in use, the server hangs on the rename aside",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.inUse = {n};
             o.stalls = {QStringLiteral("RNTO ") + n + ".old:1"};
         },
     .stopAt = "STALL",
     .left = PublicationStop::Kept},
    // The new file in place after the move aside: last week's copy goes, or
    // is named where the server will not delete it.
    {.what = "no rename onto a file, the answer to the rename into place after the move aside held",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("RNTO ") + n + ":3:1:1"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Sent},
    {.what = "no rename onto a file nor deletes, the answer to the rename into place after the move aside held",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noRenameOver = true;
             o.noDelete = true;
             o.holds = {QStringLiteral("RNTO ") + n + ":3:1:1"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Sent,
     .asideKept = true},
    // The rename into place reaches the server after the click: the new
    // file is in place, and said to be.
    {.what = "deletes refused, the rename into place reaching the server 3 s late",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.noDelete = true;
             o.lates = {QStringLiteral("RNTO ") + n + ":3"};
         },
     .stopAt = "LATE",
     .left = PublicationStop::Sent,
     .rntoAfter = 1,
     .late = true},
    // One session per address, the stopped one still counted: no log-in
    // after the click gets through, so nothing tells what the rename did.
    // The answer is held past the time the stopped connection is heard out
    // (an answer that comes within it tells, as the next row shows).
    {.what = "one session per address, the answer to the rename into place held past the hearing-out: the server renamed",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.maxPerIp = QStringLiteral("1:600");
             o.holds = {QStringLiteral("RNTO ") + n + ":7"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Sent,
     .untold = true},
    // The same server where nothing renames onto a file: the answer to the
    // rename into place after the move aside comes while the stopped
    // connection is heard out, and it alone tells that the new file is in
    // place. Last week's copy stays aside, its delete never reaching the
    // server, and is named.
    {.what = "one session per address, no rename onto a file, the answer to the rename into place after the "
             "move aside held within the hearing-out",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.maxPerIp = QStringLiteral("1:600");
             o.noRenameOver = true;
             o.holds = {QStringLiteral("RNTO ") + n + ":3:1:1"};
         },
     .stopAt = "HOLD",
     .left = PublicationStop::Sent,
     .asideKept = true},
    {.what = "one session per address, the server hangs on the rename into place",
     .set =
         [](FtpServer::Options& o, const QString& n, const QString&) {
             o.maxPerIp = QStringLiteral("1:600");
             o.stalls = {QStringLiteral("RNTO ") + n + ":1"};
         },
     .stopAt = "STALL",
     .left = PublicationStop::Kept,
     .untold = true},
};

// The verbs the server's command log shows from the click's line on.
QStringList commandsAfter(const QString& log, const char* line) {
    QStringList all = QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype at = all.indexOf(QString::fromLatin1(line));
    return at < 0 ? QStringList() : all.mid(at + 1);
}

// Once 中止 is clicked nothing more is stored, and nothing renamed but what
// the row allows (a rename on its way, last week's file put back: exactly
// those); the only other change is one delete of the run's own file.
void nothingChangedAfter(const QStringList& after, int rnfr = 0, int rnto = 0) {
    const std::string all = after.join(' ').toStdString();
    for (const char* verb : {"STOR", "APPE"})
        EXPECT_FALSE(after.contains(QString::fromLatin1(verb))) << verb << " after 中止: " << all;
    EXPECT_EQ(after.count(QStringLiteral("RNFR")), rnfr) << all;
    EXPECT_EQ(after.count(QStringLiteral("RNTO")), rnto) << all;
    EXPECT_LE(after.count(QStringLiteral("DELE")), 1) << all;
}

// The click came where the row means it to: after the commands its count
// of commands relies on.
void stoppedWhereMeant(const QString& log, const PublicationStop& k) {
    if (!*k.stopsAfter) return;
    const QByteArray all = readFile(log);
    const QByteArray before = all.left(all.indexOf(QByteArray(k.stopAt) + '\n'));
    EXPECT_TRUE(before.endsWith(QByteArray(k.stopsAfter) + '\n')) << "stopped elsewhere: " << before.toStdString();
}

// What a stop of the row leaves on the server beside the name, and how the
// end names it: temp and aside the paths of the temporary and of last
// week's file aside, tempLine and asideLine their lines at the end.
void checkLeftAfterStop(const PublicationStop& k, const QString& end, const QString& temp,
                        const QString& aside, const QString& tempLine, const QString& asideLine,
                        const QByteArray& old) {
    if (k.tempKept) {
        EXPECT_TRUE(QFile::exists(temp)) << "the server keeps it";
    } else if (!k.untold) {
        EXPECT_FALSE(QFile::exists(temp)) << "the whole temporary is not left";
    }
    goneOrNamed(end, temp, tempLine);
    if (k.asideKept) {
        EXPECT_EQ(readFile(aside), old) << "last week's file aside";
    } else {
        EXPECT_FALSE(QFile::exists(aside)) << "last week's file left aside";
    }
    goneOrNamed(end, aside, asideLine);
    const QMap<QString, QStringList> g = groupsOf(end);
    EXPECT_EQ(g.value(kKeptHeading),
              (k.tempKept ? QStringList{tempLine} : k.asideKept ? QStringList{asideLine} : QStringList()))
        << end.toStdString();
    EXPECT_EQ(g.value(kUnknownHeading), k.untold ? QStringList{tempLine} : QStringList()) << end.toStdString();
}

} // namespace

// 中止 while the database is put in place: what the server holds is asked
// and said, also where a rename sent before the click reaches the server
// after it, or its answer comes while the stopped connection is heard out;
// the stop holds (a whole temporary is not put in place, and goes
// where the server allows; last week's file moved aside goes back, or, once
// the new file is in place, goes), every file of the run left on the server
// is named, and nothing else changes on the server.
TEST_F(NetUpload, StopWhileItIsPutInPlace) {
    const QByteArray old = lastWeek();
    const QString kept = QStringLiteral("献立データは送信されていません。サーバーの SUBDB.MDB は以前のままです。");
    const QString untold = QStringLiteral(
        "サーバーの SUBDB.MDB が今回送ったファイルか確かめられませんでした。もう一度アップロードしてください。");
    for (const PublicationStop& k : kPublicationStops) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        writeFile(remote("SUBDB.MDB"), old);
        FtpServer::Options o;
        k.set(o, QStringLiteral("SUBDB.MDB"), frmNetTrans::kTempName);
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        reopen();
        StopAt stop(o.commandLog, k.stopAt, win->cmdNetStart);
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        EXPECT_FALSE(stop.timer.isActive());
        if (k.endsWithinMs > 0) EXPECT_LT(stop.clicked.elapsed(), k.endsWithinMs);
        const QString end = MsgBox::shownBoxes()[1].text;
        if (k.late) QTest::qWait(4000);
        EXPECT_FALSE(QFile::exists(remote("R1.jpg"))) << "nothing sent after 中止";
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), k.left == PublicationStop::Sent ? readFile(gSubDBPath) : old);
        checkLeftAfterStop(k, end, remote(frmNetTrans::kTempName), remote("SUBDB.MDB.old"), kUploadTemp,
                           QStringLiteral("SUBDB.MDB.old (以前の SUBDB.MDB)"), old);
        if (k.untold) {
            EXPECT_EQ(end, withLeft(QStringLiteral("中止しました。\n\n") + untold, {}, {kUploadTemp}));
        } else if (k.left == PublicationStop::Kept) {
            EXPECT_EQ(end, withLeft(QStringLiteral("中止しました。\n\n") + kept,
                                    k.tempKept ? QStringList{kUploadTemp} : QStringList(), {}));
        } else {
            EXPECT_TRUE(end.startsWith(QStringLiteral("中止しました。献立データと、写真と盛付指示書 0 件を送信しました。")))
                << end.toStdString();
        }
        nothingChangedAfter(commandsAfter(o.commandLog, k.stopAt), k.rnfrAfter, k.rntoAfter);
        stoppedWhereMeant(o.commandLog, k);
        server.reset();
    }
}

// A server that renames nothing, gone once it answered the EPSV of the
// plain store of SUBDB.MDB: no STOR went, so last week's file stands as it
// was and is said to, and this run's data is named as not sent, never as a
// file that could not be confirmed.
TEST_F(NetUpload, ServerGoneRightBeforeThePlainStore) {
    const QByteArray old = lastWeek();
    // A run without the fault tells which EPSV comes right before the
    // plain store: the one before the second STOR (the first is the
    // temporary's).
    int epsvBefore = -1;
    {
        writeFile(remote("SUBDB.MDB"), old);
        FtpServer::Options o;
        o.noRename = true;
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        int stores = 0, epsv = 0;
        for (const QString& c : QString::fromUtf8(readFile(o.commandLog)).split(QLatin1Char('\n'))) {
            if (c == QLatin1String("EPSV")) ++epsv;
            if (c == QLatin1String("STOR") && ++stores == 2) break;
        }
        ASSERT_EQ(stores, 2);
        epsvBefore = epsv;
        server.reset();
    }
    MsgBox::clearShown();
    emptyServer();
    writeFile(remote("SUBDB.MDB"), old);
    FtpServer::Options o;
    o.noRename = true;
    o.vanish = QStringLiteral("EPSV:%1").arg(epsvBefore - 1);
    start(o);
    reopen(3000);
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(shownTexts().size(), 2);
    EXPECT_TRUE(server->gone());
    const QString end = shownTexts()[1];
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), old);
    EXPECT_TRUE(end.endsWith(QStringLiteral("\n\n献立データは送信されていません。サーバーの SUBDB.MDB は以前のままです。")))
        << end.toStdString();
    EXPECT_FALSE(end.contains(QStringLiteral("確かめられませんでした"))) << end.toStdString();
}

// The server gone right after it answered RNFR of the whole temporary
// (350): the run ends by itself, the temporary it leaves is named, and the
// end says truly what SUBDB.MDB may hold.
TEST_F(NetUpload, ServerGoneAfterTheTemporarysRnfr) {
    const QByteArray old = lastWeek();
    writeFile(remote("SUBDB.MDB"), old);
    FtpServer::Options o;
    o.vanish = QStringLiteral("RNFR SUBDB.$$$:0");
    start(o);
    reopen(3000);
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(shownTexts().size(), 2);
    EXPECT_TRUE(server->gone());
    const QString end = shownTexts()[1];
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), old);
    EXPECT_EQ(readFile(remote(frmNetTrans::kTempName)), readFile(gSubDBPath));
    // Whether the rename went no answer told: neither sent nor as it was.
    EXPECT_TRUE(end.startsWith(QStringLiteral("転送に失敗しました。"))) << end.toStdString();
    EXPECT_TRUE(end.endsWith(
        withLeft(frmNetTrans::PublishedNote(FtpClient::TargetState::Unconfirmed), {}, {kUploadTemp})))
        << end.toStdString();
    EXPECT_FALSE(QFile::exists(remote("R1.jpg"))) << "nothing sent after the failure";
}

// The same at the store's download, for its own file: the stop holds, so
// nothing is fetched or merged, and the box says whether the store's data
// went.
TEST_F(NetWindows, DownloadStopWhileItIsPutInPlace) {
    for (const PublicationStop& k : kPublicationStops) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        FtpServer::Options o;
        k.set(o, QStringLiteral("SZDB7.MDB"), QStringLiteral("SZDB7.$$$"));
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        publish();
        writeFile(remote("SZDB7.MDB"), "last week's");
        writeFile(gSubDBPath, "previous download");
        frmNetRecive win;
        StopAt stop(o.commandLog, k.stopAt, win.cmdExec);
        download(win, true);
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_FALSE(stop.timer.isActive());
        if (k.endsWithinMs > 0) EXPECT_LT(stop.clicked.elapsed(), k.endsWithinMs);
        const QString end = shownTexts()[0];
        if (k.late) QTest::qWait(4000);
        EXPECT_EQ(readFile(gSubDBPath), "previous download") << "nothing fetched after 中止";
        EXPECT_EQ(received(), 0) << "nothing merged after 中止";
        EXPECT_EQ(win.lblProgress->text(), QStringLiteral("データ転送中断"));
        EXPECT_EQ(readFile(remote("SZDB7.MDB")),
                  k.left == PublicationStop::Sent ? readFile(gTransPath) : QByteArray("last week's"));
        checkLeftAfterStop(k, end, remote("SZDB7.$$$"), remote("SZDB7.MDB.old"), kStoreTemp,
                           QStringLiteral("SZDB7.MDB.old (以前の SZDB7.MDB)"), "last week's");
        const QStringList kept = k.tempKept    ? QStringList{kStoreTemp}
                                 : k.asideKept ? QStringList{QStringLiteral("SZDB7.MDB.old (以前の SZDB7.MDB)")}
                                               : QStringList();
        const QString note =
            k.untold ? QStringLiteral("サーバーの SZDB7.MDB が今回送ったファイルか確かめられませんでした。"
                                      "もう一度ダウンロードしてください。")
            : k.left == PublicationStop::Sent
                ? QStringLiteral("店舗のデータは送信しました。献立データは取り込んでいません。")
                : QStringLiteral("店舗のデータは送信されていません。サーバーの SZDB7.MDB は以前のままです。");
        EXPECT_EQ(end, withLeft(QStringLiteral("中止しました。\n\n") + note, kept,
                                k.untold ? QStringList{kStoreTemp} : QStringList()));
        nothingChangedAfter(commandsAfter(o.commandLog, k.stopAt), k.rnfrAfter, k.rntoAfter);
        stoppedWhereMeant(o.commandLog, k);
        server.reset();
    }
}

namespace {

// The server closes the connection at a store ("421", the command not
// carried out), and 中止 comes while the run finds out what the store left
// ("%1" the file's name): while the answer to the question on the new
// log-in is held, or in the pause before a new log-in on a server that
// takes one session per address (the closed one still counted a while, so
// the new log-in is refused).
struct LostStoreStop {
    const char* what;
    std::function<void(FtpServer::Options&, const QString&)> set;
    const char* stopAt;
    // The end comes within this many milliseconds of the click (0: not
    // measured).
    int boxWithinMs = 0;
};

const LostStoreStop kLostStoreStops[] = {
    {"the answer to the question on the new log-in held",
     [](FtpServer::Options& o, const QString& n) {
         o.closes = {QStringLiteral("STOR ") + n + ":1"};
         o.holds = {QStringLiteral("SIZE ") + n + ":3"};
     },
     "HOLD"},
    // A click in the pause ends the run at once.
    {"one session per address, 中止 in the pause before a new log-in",
     [](FtpServer::Options& o, const QString& n) {
         o.closes = {QStringLiteral("STOR ") + n + ":1"};
         o.maxPerIp = QStringLiteral("1:600");
     },
     "LIMIT", 2000},
};

// Clicks at the row's line and measures the time from the click to the
// end's box.
struct TimedStop {
    StopAt stop;
    qint64 boxAfterMs = -1;
    TimedStop(const QString& log, const QByteArray& line, QPushButton* button) : stop(log, line, button) {
        MsgBox::setObserver([this](const MsgBox::Shown&) {
            if (stop.clicked.isValid()) boxAfterMs = stop.clicked.elapsed();
        });
    }
    ~TimedStop() { MsgBox::setObserver(nullptr); }
};

// Nothing stored or renamed after the click.
void nothingSentAfter(const QStringList& after) {
    for (const char* verb : {"STOR", "APPE", "RNFR", "RNTO"})
        EXPECT_FALSE(after.contains(QString::fromLatin1(verb)))
            << verb << " after 中止: " << after.join(' ').toStdString();
}

} // namespace

// A picture's store and the temporary's lost with their connection, then
// 中止 while the run asks what the store left: nothing is stored, deleted to
// be stored again or renamed after the click, and the end is true of the
// server: this week's database in place (the picture's row) or last week's
// as it was (the temporary's).
TEST_F(NetUpload, StopAfterALostStore) {
    const QByteArray old = lastWeek();
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    for (const LostStoreStop& k : kLostStoreStops) {
        for (const QString& file : {QStringLiteral("R1.jpg"), frmNetTrans::kTempName}) {
            SCOPED_TRACE(k.what);
            SCOPED_TRACE(file.toStdString());
            MsgBox::clearShown();
            emptyServer();
            writeFile(remote("SUBDB.MDB"), old);
            FtpServer::Options o;
            k.set(o, file);
            const QTemporaryDir logs;
            o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
            start(o);
            reopen();
            TimedStop stop(o.commandLog, k.stopAt, win->cmdNetStart);
            MsgBox::pushAnswer(QMessageBox::Yes);
            QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
            ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
            EXPECT_FALSE(stop.stop.timer.isActive());
            if (k.boxWithinMs > 0) {
                EXPECT_GE(stop.boxAfterMs, 0);
                EXPECT_LT(stop.boxAfterMs, k.boxWithinMs);
            }
            const QString end = MsgBox::shownBoxes()[1].text;
            EXPECT_FALSE(QFile::exists(remote("R1.jpg"))) << "nothing sent after 中止";
            // Its 421 came before any data: nothing of it on the server,
            // yet only the answer to a question could have told.
            if (file == QLatin1String("R1.jpg")) {
                EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
                EXPECT_TRUE(end.startsWith(QStringLiteral("中止しました。献立データと、写真と盛付指示書 0 件を送信しました。\n\n")))
                    << end.toStdString();
                EXPECT_EQ(groupsOf(end), (QMap<QString, QStringList>{
                                             {QStringLiteral("送信できなかったファイルがあります:"),
                                              {"A" + dst + ".xls", "K7.jpg", QStringLiteral("和") + dst + ".xls"}},
                                             {kUnknownHeading, {"R1.jpg"}}}))
                    << end.toStdString();
            } else {
                EXPECT_EQ(readFile(remote("SUBDB.MDB")), old);
                EXPECT_EQ(end, withLeft(QStringLiteral("中止しました。\n\n献立データは送信されていません。"
                                                       "サーバーの SUBDB.MDB は以前のままです。"),
                                        {}, {kUploadTemp}));
            }
            nothingSentAfter(commandsAfter(o.commandLog, k.stopAt));
            server.reset();
        }
    }
}

// The same at the store's download, for its own file: last week's stays
// as it was, and nothing is fetched or merged.
TEST_F(NetWindows, DownloadStopAfterALostStore) {
    for (const LostStoreStop& k : kLostStoreStops) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        FtpServer::Options o;
        k.set(o, QStringLiteral("SZDB7.$$$"));
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        publish();
        writeFile(remote("SZDB7.MDB"), "last week's");
        writeFile(gSubDBPath, "previous download");
        frmNetRecive win;
        TimedStop stop(o.commandLog, k.stopAt, win.cmdExec);
        download(win, true);
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_FALSE(stop.stop.timer.isActive());
        if (k.boxWithinMs > 0) {
            EXPECT_GE(stop.boxAfterMs, 0);
            EXPECT_LT(stop.boxAfterMs, k.boxWithinMs);
        }
        const QString end = shownTexts()[0];
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), "last week's");
        EXPECT_EQ(end, withLeft(QStringLiteral("中止しました。\n\n店舗のデータは送信されていません。"
                                               "サーバーの SZDB7.MDB は以前のままです。"),
                                {}, {kStoreTemp}));
        EXPECT_EQ(readFile(gSubDBPath), "previous download") << "nothing fetched after 中止";
        EXPECT_EQ(received(), 0) << "nothing merged after 中止";
        nothingSentAfter(commandsAfter(o.commandLog, k.stopAt));
        server.reset();
    }
}

namespace {

// Files a run moved or stored on the server beside its main file ("%1" its
// name, "%2" its temporary's, in set): last week's copy aside, a copy the
// server stored beside the temporary, the temporary cleared before a plain
// store, a copy aside an earlier run left. Each row's fault leaves the main
// file holding this run's data; the end names every such file the server
// holds, and names none as kept that it no longer holds.
struct LeftCopy {
    const char* what;
    std::function<void(FtpServer::Options&, const QString&, const QString&)> set;
    int timeoutMs = 0; // how long the window waits for an answer; 0: as the program does
    // 中止 once the server's command log shows this line; none without.
    const char* stopAt = nullptr;
    // Before the run: last week's main file, and a copy aside an earlier
    // run left.
    bool main = true;
    bool oldAside = false;
    // How the run ends: the window's success, a stop once the file went, or
    // the failure whose text is failure (then what is known of the main
    // file).
    enum End { Done, Stopped, Failed } end = Done;
    const char* failure = "";
    // The end's lines under the heading of files the server kept, and of
    // files not confirmed: "aside" last week's copy aside, "beside" the
    // copy the server stored beside the temporary ("%2.1").
    QStringList kept = {}, unknown = {};
    // The delete of last week's copy aside got no answer while the client
    // listened: named as not confirmed, or where the server's close let the
    // name be asked on a new connection, found gone and not named.
    bool asideUntold = false;
    // A command reaches the server this long after the end: the server is
    // looked at once it has carried it out.
    int lateMs = 0;
};

const LeftCopy kLeftCopies[] = {
    // The server deletes at once and holds its answer. (The first delete of
    // the aside name clears it before the move.)
    {.what = "no rename onto a file, the answer to the delete of the copy aside held beyond the wait",
     .set =
         [](FtpServer::Options& o, const QString& m, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("DELE ") + m + ".old:12:1:1"};
         },
     .timeoutMs = 3000,
     .asideUntold = true},
    {.what = "no rename onto a file, the answer to the delete of the copy aside held, 中止 meanwhile",
     .set =
         [](FtpServer::Options& o, const QString& m, const QString&) {
             o.noRenameOver = true;
             o.holds = {QStringLiteral("DELE ") + m + ".old:7:1:1"};
         },
     .stopAt = "HOLD",
     .end = LeftCopy::Stopped,
     .asideUntold = true},
    // The delete reaches the server after the client has stopped listening
    // (a loaded network): the server, which keeps the connection open,
    // still carries it out.
    {.what = "no rename onto a file, the delete of the copy aside reaching the server 9 s late",
     .set =
         [](FtpServer::Options& o, const QString& m, const QString&) {
             o.noRenameOver = true;
             o.lates = {QStringLiteral("DELE ") + m + ".old:9:1:1"};
         },
     .timeoutMs = 3000,
     .unknown = {"aside"},
     .lateMs = 3000},
    {.what =
         "no rename onto a file, the delete of the copy aside reaching the server 9 s late, 中止 meanwhile",
     .set =
         [](FtpServer::Options& o, const QString& m, const QString&) {
             o.noRenameOver = true;
             o.lates = {QStringLiteral("DELE ") + m + ".old:9:1:1"};
         },
     .stopAt = "LATE",
     .end = LeftCopy::Stopped,
     .unknown = {"aside"},
     .lateMs = 5000},
    // The temporary's delete before its store, the clearing of the aside
    // name, then the delete of the copy aside.
    {.what = "no rename onto a file, the connection closed in place of the answer to the delete of the copy "
             "aside",
     .set =
         [](FtpServer::Options& o, const QString&, const QString&) {
             o.noRenameOver = true;
             o.loseReply = QStringLiteral("DELE:1:2");
         }},
    // The first rename onto the name is the refused one.
    {.what = "no rename onto a file, the server gone once it answered the rename into place",
     .set =
         [](FtpServer::Options& o, const QString& m, const QString&) {
             o.noRenameOver = true;
             o.vanish = QStringLiteral("RNTO ") + m + ":1";
         },
     .timeoutMs = 3000,
     .end = LeftCopy::Failed,
     .failure = "サーバーが接続を受け付けませんでした。しばらくしてからもう一度実行してください。",
     .kept = {"aside"}},
    {.what = "no rename onto a file, the check after the rename into place never answered",
     .set =
         [](FtpServer::Options& o, const QString& m, const QString&) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("SIZE ") + m + ":1000"};
         },
     .timeoutMs = 1000,
     .end = LeftCopy::Failed,
     .failure = "サーバーが応答しません。",
     .kept = {"aside"}},
    // The check after the temporary's store lost (its first SIZE is asked
    // before the store): the store is sent again onto the name the server
    // will not free, and goes beside it; the first copy, whole, is put in
    // place.
    {.what = "stores under new names, deletes refused, the check after the temporary's store lost",
     .set =
         [](FtpServer::Options& o, const QString&, const QString& t) {
             o.autorename = true;
             o.noDelete = true;
             o.drops = {QStringLiteral("SIZE ") + t + ":1:1"};
         },
     .kept = {"beside"}},
    {.what = "a copy aside an earlier run left, no main file", .set = {}, .main = false, .oldAside = true},
    {.what = "a copy aside an earlier run left beside last week's file", .set = {}, .oldAside = true},
    {.what = "deletes refused, a copy aside an earlier run left",
     .set = [](FtpServer::Options& o, const QString&, const QString&) { o.noDelete = true; },
     .oldAside = true,
     .kept = {"aside"}},
    // The temporary's delete before the plain store carried out, its
    // answer lost (the first delete of a file that is there: vsftpd's words
    // for a missing one come before the count); the next one is refused in
    // those words, which do not say the file is missing.
    {.what =
         "every rename refused, vsftpd's words, the answer to the temporary's delete before the plain store "
         "lost",
     .set =
         [](FtpServer::Options& o, const QString&, const QString&) {
             o.noRename = true;
             o.vsftpd = true;
             o.loseReply = QStringLiteral("DELE:1");
         }},
};

// What a failure says of the main file ("%1") once the server answered the
// rename into place and nothing could be checked after it.
const QString kAnsweredInPlace =
    QStringLiteral("サーバーは %1 を今回送ったファイルに置き換えたと答えましたが、確かめられませんでした。");

// The end of a LeftCopy row, head its first part, against what the server
// in dir holds: main the window's file, temp its temporary's name, words
// what the user knows the temporary as; old is last week's file. The group
// under skipped (the files a stopped upload never sent) is not the row's.
void expectLeftTrue(const LeftCopy& k, const QString& end, const QString& head, const QString& dir,
                    const QString& main, const QString& temp, const QString& words, const QByteArray& old,
                    const QString& skipped = QString()) {
    const QString asideLine = main + QStringLiteral(".old (以前の %1)").arg(main);
    const QString tempLine = temp + QStringLiteral(" (%1の一時ファイル)").arg(words);
    const QString besideLine = temp + QStringLiteral(".1 (%1の一時ファイル)").arg(words);
    const auto groups = [&](const QStringList& kept, const QStringList& unknown) {
        QMap<QString, QStringList> out;
        for (const auto& [heading, codes] :
             {std::pair{kKeptHeading, kept}, std::pair{kUnknownHeading, unknown}}) {
            for (const QString& c : codes)
                out[heading] << (c == QLatin1String("aside") ? asideLine : besideLine);
            if (!codes.isEmpty()) out[heading].sort();
        }
        return out;
    };
    EXPECT_TRUE(end == head || end.startsWith(head + QStringLiteral("\n\n"))) << end.toStdString();
    QMap<QString, QStringList> got = groupsOf(end);
    got.remove(skipped);
    if (k.asideUntold) {
        EXPECT_TRUE(got == groups(k.kept, k.unknown) ||
                    got == groups(k.kept, k.unknown + QStringList{"aside"}))
            << end.toStdString();
    } else {
        EXPECT_EQ(got, groups(k.kept, k.unknown)) << end.toStdString();
    }
    const QStringList kept = got.value(kKeptHeading);
    const struct {
        QString name, line;
    } files[] = {{main + ".old", asideLine}, {temp, tempLine}, {temp + ".1", besideLine}};
    for (const auto& f : files) {
        const QString path = QDir(dir).filePath(f.name);
        goneOrNamed(end, path, f.line);
        if (!QFileInfo::exists(path)) {
            EXPECT_FALSE(kept.contains(f.line)) << f.name.toStdString() << " named as kept, yet gone";
        }
    }
    if (k.kept.contains(QStringLiteral("aside"))) {
        EXPECT_EQ(readFile(QDir(dir).filePath(main + ".old")), old) << "last week's copy aside";
    }
}

} // namespace

// Every file the run moved or stored beside its main file is named at the
// end of the upload while the server holds it, and never named as kept
// once the server deleted it: last week's copy aside whose delete went
// unanswered (with 中止 and without), or that stays after a failure once
// the new file was in place (the end then says what is known of
// SUBDB.MDB); a copy of the temporary the server stored beside it; a copy
// aside an earlier run left; the temporary whose delete before a plain
// store lost its answer.
TEST_F(NetUpload, CopiesLeftOnTheServerAreNamed) {
    const QByteArray old = lastWeek();
    for (const LeftCopy& k : kLeftCopies) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        if (k.main) writeFile(remote("SUBDB.MDB"), old);
        if (k.oldAside) writeFile(remote("SUBDB.MDB.old"), old);
        FtpServer::Options o;
        if (k.set) k.set(o, QStringLiteral("SUBDB.MDB"), frmNetTrans::kTempName);
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        reopen(k.timeoutMs);
        std::unique_ptr<StopAt> stop;
        if (k.stopAt) stop = std::make_unique<StopAt>(o.commandLog, k.stopAt, win->cmdNetStart);
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(shownTexts().size(), 2);
        if (stop) {
            EXPECT_FALSE(stop->timer.isActive()) << "never stopped";
        }
        const QString end = shownTexts()[1];
        QTest::qWait(k.lateMs);
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        const QString head =
            k.end == LeftCopy::Done ? QStringLiteral("アップロード完了")
            : k.end == LeftCopy::Stopped
                ? QStringLiteral("中止しました。献立データと、写真と盛付指示書 0 件を送信しました。")
                : QString::fromUtf8(k.failure) + QStringLiteral("\n\n") + kAnsweredInPlace.arg("SUBDB.MDB");
        // A stopped run sends no picture or workbook, and names them.
        expectLeftTrue(k, end, head, home.path(), QStringLiteral("SUBDB.MDB"), frmNetTrans::kTempName,
                       QStringLiteral("「新しい献立データ」"), old,
                       k.end == LeftCopy::Stopped ? QStringLiteral("送信できなかったファイルがあります:")
                                                  : QString());
        server.reset();
    }
}

// The same at the store's download, for its own file.
TEST_F(NetWindows, DownloadCopiesLeftOnTheServerAreNamed) {
    for (const LeftCopy& k : kLeftCopies) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        FtpServer::Options o;
        if (k.set) k.set(o, QStringLiteral("SZDB7.MDB"), QStringLiteral("SZDB7.$$$"));
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        publish();
        if (k.main) writeFile(remote("SZDB7.MDB"), "last week's");
        if (k.oldAside) writeFile(remote("SZDB7.MDB.old"), "last week's");
        std::unique_ptr<frmNetRecive> win;
        if (k.timeoutMs > 0)
            win = std::make_unique<Impatient<frmNetRecive>>(k.timeoutMs);
        else
            win = std::make_unique<frmNetRecive>();
        std::unique_ptr<StopAt> stop;
        if (k.stopAt) stop = std::make_unique<StopAt>(o.commandLog, k.stopAt, win->cmdExec);
        download(*win, false);
        ASSERT_EQ(shownTexts().size(), 1);
        if (stop) {
            EXPECT_FALSE(stop->timer.isActive()) << "never stopped";
        }
        const QString end = shownTexts()[0];
        QTest::qWait(k.lateMs);
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
        EXPECT_EQ(received(), k.end == LeftCopy::Done ? 1 : 0);
        const QString head =
            k.end == LeftCopy::Done ? QStringLiteral("ダウンロード完了")
            : k.end == LeftCopy::Stopped
                ? QStringLiteral(
                      "中止しました。\n\n店舗のデータは送信しました。献立データは取り込んでいません。")
                : QString::fromUtf8(k.failure) + QStringLiteral("\n\n") + kAnsweredInPlace.arg("SZDB7.MDB");
        expectLeftTrue(k, end, head, home.path(), QStringLiteral("SZDB7.MDB"), QStringLiteral("SZDB7.$$$"),
                       QStringLiteral("「店舗の送信データ」"), "last week's");
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

// 中止 while the answer to the command right before the fetch of SUBDB.MDB
// is held (libcurl's REST, once SUBDB.MDB's size was answered): the stop
// holds, so SUBDB.MDB is neither fetched nor merged, and the end says the
// store's data went.
TEST_F(NetWindows, DownloadStopRightBeforeTheFetch) {
    // A run without the fault tells which REST comes right before the
    // first RETR, SUBDB.MDB's.
    int restBefore = 0;
    {
        FtpServer::Options o;
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        publish();
        frmNetRecive win;
        download(win, false);
        ASSERT_EQ(received(), 1);
        int rest = 0;
        for (const QString& c : QString::fromUtf8(readFile(o.commandLog)).split(QLatin1Char('\n'))) {
            if (c == QLatin1String("REST")) ++rest;
            if (c == QLatin1String("RETR")) break;
        }
        ASSERT_GT(rest, 0);
        restBefore = rest - 1;
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
    MsgBox::clearShown();
    FtpServer::Options o;
    o.holds = {QStringLiteral("REST:3:1:%1").arg(restBefore)};
    const QTemporaryDir logs;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    publish();
    writeFile(gSubDBPath, "previous download");
    frmNetRecive win;
    StopAt stop(o.commandLog, "HOLD", win.cmdExec);
    download(win, true);
    EXPECT_FALSE(stop.timer.isActive());
    EXPECT_EQ(shownTexts(),
              QStringList{QStringLiteral("中止しました。\n\n店舗のデータは送信しました。献立データは取り込んでいません。")});
    EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
    EXPECT_EQ(readFile(gSubDBPath), "previous download") << "nothing fetched after 中止";
    EXPECT_EQ(received(), 0) << "nothing merged after 中止";
    const QStringList after = commandsAfter(o.commandLog, "HOLD");
    EXPECT_FALSE(after.contains(QStringLiteral("RETR"))) << after.join(' ').toStdString();
}

// 中止 while the server holds its answer to the listing of pictures and
// workbooks (MLSD, or LIST where there is none): the database fetched whole
// before it is merged, nothing is fetched after it, and the end begins
// "中止しました。" as every stop's does, saying what came.
TEST_F(NetWindows, DownloadStopDuringTheListing) {
    for (const bool mlsd : {true, false}) {
        const QString verb = mlsd ? QStringLiteral("MLSD") : QStringLiteral("LIST");
        SCOPED_TRACE(verb.toStdString());
        // A run without the fault tells how many listings come before the
        // one after SUBDB.MDB's fetch.
        int listingsBefore = 0;
        {
            FtpServer::Options o;
            o.noMlsd = !mlsd;
            const QTemporaryDir logs;
            o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
            start(o);
            publish();
            frmNetRecive win;
            download(win, false);
            ASSERT_EQ(received(), 1);
            for (const QString& c : QString::fromUtf8(readFile(o.commandLog)).split(QLatin1Char('\n'))) {
                if (c == QLatin1String("RETR")) break;
                if (c == verb) ++listingsBefore;
            }
            server.reset();
            emptyServer();
            Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
        }
        MsgBox::clearShown();
        FtpServer::Options o;
        o.noMlsd = !mlsd;
        o.holds = {QStringLiteral("%1:3:1:%2").arg(verb).arg(listingsBefore)};
        const QTemporaryDir logs;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        publish();
        frmNetRecive win;
        StopAt stop(o.commandLog, "HOLD", win.cmdExec);
        download(win, true);
        EXPECT_FALSE(stop.timer.isActive()) << "clicked while the listing's answer was held";
        const QStringList all = QString::fromUtf8(readFile(o.commandLog)).split(QLatin1Char('\n'));
        ASSERT_GE(all.indexOf(QStringLiteral("HOLD")), 1);
        EXPECT_EQ(all[all.indexOf(QStringLiteral("HOLD")) - 1], verb) << "stopped at the listing";
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("中止しました。店舗のデータを送信し、献立データを取り込みました。"
                                                           "写真と盛付指示表は 0 件取得しました。")});
        EXPECT_EQ(win.lblProgress->text(), QStringLiteral("データ転送中断"));
        EXPECT_EQ(received(), 1) << "the database fetched whole before the stop is merged";
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
        EXPECT_FALSE(commandsAfter(o.commandLog, "HOLD").contains(QStringLiteral("RETR")));
        EXPECT_TRUE(QDir(NetFiles::ReceivedPicDir()).entryList(QDir::Files).isEmpty());
        server.reset();
        emptyServer();
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE HID = ?"), {r1});
    }
}

namespace {

const QString kShutOut =
    QStringLiteral("サーバーが接続を受け付けませんでした。しばらくしてからもう一度実行してください。");

} // namespace

// A server that refuses every log-in of the run from the first (one session
// per address, and another session holds it): one series of pauses, then the
// run ends with a failure that says so, in seconds, having knocked a few
// times only; nothing is sent.
TEST_F(NetUpload, RefusedFromTheFirstLogIn) {
    FtpServer::Options o;
    o.maxPerIp = QStringLiteral("1:600");
    const QTemporaryDir logs;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    const HeldSession other(server->port());
    ASSERT_TRUE(other.greeting.startsWith("220")) << other.greeting.toStdString();
    MsgBox::pushAnswer(QMessageBox::Yes);
    QElapsedTimer run;
    run.start();
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    const qint64 ms = run.elapsed();
    EXPECT_LT(ms, 15000);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    const QString end = MsgBox::shownBoxes()[1].text;
    EXPECT_TRUE(end.startsWith(kShutOut)) << end.toStdString();
    const QStringList log = QString::fromUtf8(readFile(o.commandLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GT(log.count(QStringLiteral("LIMIT")), 0);
    EXPECT_LE(log.count(QStringLiteral("LIMIT")), 6) << log.join(' ').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("USER"))) << log.join(' ').toStdString();
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(win->busy());
}

// The same at the store's download.
TEST_F(NetWindows, DownloadRefusedFromTheFirstLogIn) {
    FtpServer::Options o;
    o.maxPerIp = QStringLiteral("1:600");
    const QTemporaryDir logs;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    publish();
    writeFile(gSubDBPath, "previous download");
    const HeldSession other(server->port());
    ASSERT_TRUE(other.greeting.startsWith("220")) << other.greeting.toStdString();
    frmNetRecive win;
    QElapsedTimer run;
    run.start();
    download(win, true);
    const qint64 ms = run.elapsed();
    EXPECT_LT(ms, 15000);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(kShutOut)) << shownTexts()[0].toStdString();
    const QStringList log = QString::fromUtf8(readFile(o.commandLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GT(log.count(QStringLiteral("LIMIT")), 0);
    EXPECT_LE(log.count(QStringLiteral("LIMIT")), 6) << log.join(' ').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("USER"))) << log.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(remote("SZDB7.MDB")));
    EXPECT_EQ(readFile(gSubDBPath), "previous download");
    EXPECT_EQ(received(), 0);
    EXPECT_FALSE(win.busy());
}

// Pictures and workbooks whose stores fail after part of the data went out
// (a disk that fills, a data connection reset): what the server holds is
// asked, and a short or empty file of this run never stays published under
// its name where the server allows its delete; it is named as not sent, or,
// where the delete is refused, as of unknown state. A server that kept last
// week's workbook of this week's size and stored this one as "name.1" is
// shown by that new name: the workbook is named as not sent.
TEST_F(NetUpload, FailedStoresAskTheServer) {
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    const QString bookA = "A" + dst + ".xls", bookJ = QStringLiteral("和") + dst + ".xls";
    const QStringList all = {"K7.jpg", "R1.jpg", bookA, bookJ};
    const auto full = [](FtpServer::Options& o) {
        o.fullStores = {"R1.jpg:77824:100:452", "K7.jpg:0:100:451", "*.xls:0:100:452"};
    };
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        QStringList notSent, unknown; // named so at the end
        QStringList gone;             // not on the server at the end
        bool lastWeeksBook = false;   // last week's A workbook, of this week's size, is there
        // Left cut where the server will not delete them: moved to
        // "name.cut", where no store takes them, and named so.
        QStringList aside = {};
        bool lastWeeksPics = false;   // last week's pictures (other sizes) are there
        bool unlisted = false;        // no file list: last week's files are not cleared, and said so
        QStringList emptied = {};     // as aside, where the server renames nothing: emptied
        QStringList kept = {};        // left on the server, named for whoever runs it
        // Of those aside, the ones whose whole copy, stored beside the cut
        // one, then took the name.
        QStringList placed = {};
    } cases[] = {
        {"a disk that fills, deletes allowed", full, all, {}, all},
        {"data connections reset, deletes allowed",
         [](FtpServer::Options& o) { o.resetStores = {"R1.jpg:4096:100", "K7.jpg:0:100", "*.xls:0:100"}; },
         all,
         {},
         all},
        // Part of this run's file the server will not delete: kept from
        // the stores, named so, never as a plain success.
        {"a disk that fills, deletes refused",
         [&](FtpServer::Options& o) {
             full(o);
             o.noDelete = true;
         },
         {},
         {},
         {},
         false,
         all},
        // Nor renames: an empty file over each (it needs no room).
        {"a disk that fills in three files, deletes and renames refused",
         [](FtpServer::Options& o) {
             o.fullStores = {"R1.jpg:4096:1:452", "K7.jpg:4096:1:452", "*.xls:3:1:452"};
             o.noDelete = true;
             o.noRename = true;
         },
         {},
         {},
         {},
         false,
         {},
         false,
         false,
         {"K7.jpg", "R1.jpg", bookA},
         // The temporary, which no delete or rename clears, emptied.
         {QStringLiteral("SUBDB.$$$ (「新しい献立データ」の一時ファイル)")}},
        // vsftpd, ProFTPD and Pure-FTPd open the file before the data
        // connection; a 425 with no 1xx has emptied it all the same.
        {"425 after the file was opened, deletes allowed",
         [](FtpServer::Options& o) { o.openThen425 = {"K7.jpg"}; },
         {"K7.jpg"},
         {},
         {"K7.jpg"},
         false,
         {},
         true},
        {"425 after the file was opened, deletes refused",
         [](FtpServer::Options& o) {
             o.openThen425 = {"K7.jpg"};
             o.noDelete = true;
         },
         {},
         {},
         {},
         false,
         {"K7.jpg"},
         true},
        {"425 once, then the data connection is made", [](FtpServer::Options& o) { o.openThen425 = {"K7.jpg:1"}; },
         {},
         {},
         {},
         false,
         {},
         true},
        // SIZE of a missing name refused, answered once the store is there.
        {"an account that may store but not list",
         [](FtpServer::Options& o) { o.noList = true; },
         {},
         {},
         {},
         false,
         {},
         false,
         true},
        // The first try cut under the name, which the server keeps; the
        // next stored whole as "R1.jpg.1", which takes the name once the
        // cut one is aside.
        {"Pure-FTPd -r -K, R1.jpg cut on its first try",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
             o.resetStores = {"R1.jpg:4096"};
         },
         {},
         {},
         {},
         false,
         {"R1.jpg"},
         false,
         false,
         {},
         {},
         {"R1.jpg"}},
        {"Pure-FTPd -r -K, last week's workbook of this week's size",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
         },
         {bookA},
         {},
         {},
         true},
        // Names the program makes go in the server's encoding.
        {"a server that refuses UTF-8 (CP932 names)",
         [](FtpServer::Options& o) { o.encoding = QStringLiteral("cp932"); },
         {},
         {},
         {}},
        // The cut files are deleted under the names the server holds.
        {"a CP932 server, a disk that fills, deletes allowed",
         [&](FtpServer::Options& o) {
             full(o);
             o.encoding = QStringLiteral("cp932");
             o.japanese = true;
         },
         all,
         {},
         all},
        // It refuses UTF-8 but holds UTF-8 names: they go in UTF-8.
        {"inetutils ftpd", [](FtpServer::Options& o) { o.inetutils = true; }, {}, {}, {}},
        {"inetutils ftpd, a disk that fills",
         [&](FtpServer::Options& o) {
             full(o);
             o.inetutils = true;
         },
         all,
         {},
         all},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        if (k.lastWeeksBook) writeFile(remote(bookA), "book Z");
        if (k.lastWeeksPics)
            for (const QString& f : {QStringLiteral("K7.jpg"), QStringLiteral("R1.jpg")})
                writeFile(remote(f), QByteArray(5000, 'w'));
        FtpServer::Options o;
        k.set(o);
        start(o);
        reopen();
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        const MsgBox::Shown& end = MsgBox::shownBoxes()[1];
        EXPECT_TRUE(end.text.startsWith(QStringLiteral("アップロード完了"))) << end.text.toStdString();
        const RunFiles left = runFiles(k.kept, k.notSent, k.unknown, {}, k.aside, k.emptied);
        EXPECT_EQ(groupsOf(end.text), groupsOf(frmNetTrans::DoneText(left))) << end.text.toStdString();
        // A warning for every file named, whatever its group.
        const bool named =
            !k.notSent.isEmpty() || !k.unknown.isEmpty() || !k.aside.isEmpty() || !k.emptied.isEmpty();
        EXPECT_EQ(end.icon, named || k.unlisted ? QMessageBox::Warning : QMessageBox::NoIcon);
        EXPECT_EQ(end.text.contains(QStringLiteral("ファイル一覧を取得できなかった")), k.unlisted)
            << end.text.toStdString();
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        for (const QString& f : all) {
            if (k.gone.contains(f)) {
                EXPECT_FALSE(QFile::exists(remote(f))) << f.toStdString();
            } else if (k.aside.contains(f)) {
                const QByteArray whole = f == "K7.jpg"   ? hoDishPic
                                         : f == "R1.jpg" ? hoRecipePic
                                         : f == bookA    ? QByteArray("book A")
                                                         : QByteArray("book 和");
                if (k.placed.contains(f)) {
                    EXPECT_EQ(readFile(remote(f)), whole) << f.toStdString();
                    EXPECT_EQ(QDir(home.path()).entryList({f + ".*"}, QDir::Files), QStringList{f + ".cut"});
                } else {
                    EXPECT_FALSE(QFile::exists(remote(f))) << f.toStdString();
                }
                EXPECT_TRUE(QFile::exists(remote(f + ".cut"))) << f.toStdString();
                EXPECT_LT(QFileInfo(remote(f + ".cut")).size(), whole.size()) << f.toStdString();
            } else if (k.emptied.contains(f)) {
                EXPECT_TRUE(QFile::exists(remote(f))) << f.toStdString();
                EXPECT_EQ(QFileInfo(remote(f)).size(), 0) << f.toStdString();
            } else if (k.notSent.isEmpty() && k.unknown.isEmpty()) {
                EXPECT_TRUE(QFile::exists(remote(f))) << f.toStdString();
            }
        }
        if (k.notSent.isEmpty() && k.unknown.isEmpty() && k.aside.isEmpty() && k.emptied.isEmpty()) {
            EXPECT_EQ(readFile(remote(bookJ)), QByteArray("book 和"));
            EXPECT_EQ(readFile(remote("R1.jpg")), hoRecipePic);
        }
        if (k.lastWeeksBook) {
            EXPECT_EQ(readFile(remote(bookA)), "book Z");
            EXPECT_EQ(readFile(remote(bookA + ".1")), "book A");
        }
        server.reset();
    }
}

// Two workbooks whose names the server's encoding makes one ("朝〜" and
// "朝～" are one in CP932) are not stored over each other: the second is
// named as not sent and the first stays whole. A server that keeps UTF-8
// names holds both.
TEST_F(NetUpload, NamesTheServerMakesOne) {
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    const QString first = QStringLiteral("朝〜") + dst + ".xls", second = QStringLiteral("朝～") + dst + ".xls";
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool one; // the server holds the two names as one
    } cases[] = {
        {"a Japanese Windows server (CP932)",
         [](FtpServer::Options& o) {
             o.encoding = QStringLiteral("cp932");
             o.japanese = true;
         },
         true},
        {"inetutils ftpd (UTF-8 names)", [](FtpServer::Options& o) { o.inetutils = true; }, false},
    };
    Db::exec(QStringLiteral("UPDATE RKIND SET NAME2 = ? WHERE ID = ?"), {QStringLiteral("朝〜"), w.codes.kindA});
    Db::exec(QStringLiteral("UPDATE RKIND SET NAME2 = ? WHERE ID = ?"), {QStringLiteral("朝～"), w.codes.kindB});
    writeFile(QDir(gProgDir).filePath(QStringLiteral("朝〜260302.xls")), "book 1");
    writeFile(QDir(gProgDir).filePath(QStringLiteral("朝～260302.xls")), "book 2");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        FtpServer::Options o;
        k.set(o);
        start(o);
        reopen();
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
        const QString end = MsgBox::shownBoxes()[1].text;
        EXPECT_EQ(end, frmNetTrans::DoneText(k.one ? runFiles({}, {second}) : RunFiles()));
        // A CP932 server's disk holds the one name as "～".
        EXPECT_EQ(readFile(remote(k.one ? second : first)), "book 1");
        if (!k.one) EXPECT_EQ(readFile(remote(second)), "book 2");
        server.reset();
    }
}

namespace {

QString uploadBook() {
    return QStringLiteral("A") + kSrc.addMonths(1).toString("yyMMdd") + QStringLiteral(".xls");
}

// One step of the upload that goes wrong, and how the run ends.
struct UploadCut {
    enum Note { kNone, kGone, kMaybeGone }; // what a failure says of SUBDB.MDB
    enum Old { kOld, kNew, kNone_ };        // what SUBDB.MDB holds after a failed run
    const char* what;
    std::function<void(FtpServer::Options&)> set;
    int timeoutMs; // how long the window waits for an answer; 0: as the program does
    bool ok;
    Note note = kNone;
    const char* error = "サーバーとの接続が切れました。"; // how a failure starts
    Old after = kOld;
    RunFiles files = {}; // named at the end of a run that published
    bool r1 = true;      // R1.jpg is on the server, whole
    bool first = false;  // no SUBDB.MDB on the server before the run
    // Every listing hides the temporary, and nothing else shows it: the
    // run takes it for gone, and it stays whole, unnamed.
    bool tempHidden = false;
};

class NetUploadCut : public NetUpload {
  protected:
    void run(const UploadCut& k) {
        const QByteArray old = lastWeek();
        const QString book = uploadBook();
        const QString gone = QStringLiteral(
            "サーバーには今 SUBDB.MDB がありません (以前のファイルは SUBDB.MDB.old にあります)。"
            "もう一度アップロードするまで、各店舗では公開データが見つかりません。");
        const QString maybeGone =
            QStringLiteral("サーバーには今 SUBDB.MDB がないかもしれません (以前のファイルは SUBDB.MDB.old "
                           "にあるかもしれません)。もう一度アップロードするまで、"
                           "各店舗では公開データが見つからないことがあります。");
        SCOPED_TRACE(k.what);
        MsgBox::clearShown();
        emptyServer();
        if (!k.first) writeFile(remote("SUBDB.MDB"), old);
        FtpServer::Options o;
        k.set(o);
        start(o);
        reopen(k.timeoutMs);
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(shownTexts().size(), 2);
        const QString end = shownTexts()[1];
        if (k.ok) {
            EXPECT_EQ(end, frmNetTrans::DoneText(k.files));
            EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
            EXPECT_FALSE(QFileInfo::exists(remote(frmNetTrans::kTempName)));
            if (k.r1)
                EXPECT_EQ(readFile(remote("R1.jpg")), hoRecipePic);
            else
                EXPECT_FALSE(QFileInfo::exists(remote("R1.jpg"))) << "a short picture is not left";
            EXPECT_EQ(readFile(remote("K7.jpg")), hoDishPic);
            EXPECT_EQ(readFile(remote(book)), "book A");
        } else {
            EXPECT_TRUE(end.startsWith(QString::fromUtf8(k.error))) << end.toStdString();
            EXPECT_EQ(end.endsWith(QStringLiteral("\n\n") + gone), k.note == UploadCut::kGone)
                << end.toStdString();
            EXPECT_EQ(end.endsWith(QStringLiteral("\n\n") + maybeGone), k.note == UploadCut::kMaybeGone)
                << end.toStdString();
            // The whole temporary goes where the server allows it, and is
            // named where it stays.
            if (k.tempHidden) {
                EXPECT_EQ(readFile(remote(frmNetTrans::kTempName)), readFile(gSubDBPath));
            } else {
                goneOrNamed(end, remote(frmNetTrans::kTempName), kUploadTemp);
            }
            switch (k.after) {
            case UploadCut::kOld:
                EXPECT_EQ(readFile(remote("SUBDB.MDB")), old);
                break;
            case UploadCut::kNew:
                EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
                break;
            case UploadCut::kNone_:
                EXPECT_FALSE(QFileInfo::exists(remote("SUBDB.MDB")));
                if (!k.first) {
                    EXPECT_EQ(readFile(remote("SUBDB.MDB.old")), old) << "last week's file is aside";
                }
                break;
            }
            EXPECT_FALSE(QFileInfo::exists(remote("R1.jpg"))) << "nothing sent after the failure";
        }
        server.reset();
    }
};

} // namespace

// The connection cut, the server hanging, or answering oddly, at one step of
// the upload. The new SUBDB.MDB is published once the server says so, never
// because a listing cut short leaves SUBDB.$$$ out or because SUBDB.$$$
// cannot be sized (last week's file is as big as the new one); a rename the
// server confirmed is checked on SUBDB.MDB alone; a step that keeps failing
// ends the run and says what the stores may now find; a picture or workbook
// whose check got no answer is sent again, never deleted, and one the server
// keeps short is sent again.
TEST_F(NetUploadCut, ConnectionCutAtOneStep) {
    const UploadCut cases[] = {
        {"no rename onto a file, every listing cut before SUBDB.$$$",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.cutLists = {QStringLiteral("SUBDB.$$$:100")};
         },
         0, true},
        {"the same without SIZE",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.cutLists = {QStringLiteral("SUBDB.$$$:100")};
         },
         0, true},
        // The first SIZE of SUBDB.$$$ checks the store; the second asks for
        // its size before the old file is deleted.
        {"no rename onto a file, the check of SUBDB.$$$ dropped once",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.drops = {QStringLiteral("SIZE SUBDB.$$$:1:1")};
         },
         0, true},
        {"no rename onto a file, the check of SUBDB.$$$ dropped every time",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.drops = {QStringLiteral("SIZE SUBDB.$$$:1000:1")};
         },
         0, false},
        // A Windows server: RNFR answers 350, RNTO onto the old file is
        // refused, and SUBDB.$$$ is "in use" while a scanner holds it.
        {"no rename onto a file, SUBDB.$$$ in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
         },
         0, false, UploadCut::kNone, "転送に失敗しました。"},
        // Nothing moves before the server has shown it renames: the old
        // file stays in place.
        {"no rename onto a file, no connection after the first rename",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.drops = {QStringLiteral("RNFR:1000:1")};
         },
         0, false, UploadCut::kNone, "サーバーとの接続が切れました。", UploadCut::kOld},
        // The rename confirmed, its check lost: where only a listing shows
        // files, SUBDB.MDB is asked for again, not SUBDB.$$$.
        // (Two listings check the store of SUBDB.$$$.)
        {"neither SIZE nor STAT, the check after a confirmed rename dropped",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.drops = {QStringLiteral("MLSD:1:2")};
         },
         0, true},
        {"neither SIZE nor STAT, the check after a confirmed rename dropped every time",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.drops = {QStringLiteral("MLSD:1000:2")};
         },
         0, false, UploadCut::kNone, "サーバーとの接続が切れました。", UploadCut::kNew},
        // The same where the rename came after the old file went aside:
        // the rename was confirmed, so SUBDB.MDB is not missing. (Two more
        // listings check SUBDB.$$$'s size before the old file moves.)
        {"no rename onto a file, neither SIZE nor STAT, the check after a confirmed rename dropped every "
         "time",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.noStat = true;
             o.drops = {QStringLiteral("MLSD:1000:4")};
         },
         0, false, UploadCut::kNone, "サーバーとの接続が切れました。", UploadCut::kNew},
        // The first rename's answer lost; on the next try RNFR answers 350,
        // the rename is refused and SUBDB.$$$ is "in use": not renamed, and
        // last week's SUBDB.MDB is not published as this week's.
        {"no rename onto a file, the first rename's answer lost, SUBDB.$$$ in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
             o.loseReply = QStringLiteral("RNTO:1");
         },
         0, false, UploadCut::kNone, "転送に失敗しました。"},
        // Every question about SUBDB.MDB refused "in use": the new file was
        // renamed in place, but never seen whole, so the run does not end
        // as published.
        {"no rename onto a file, SUBDB.MDB's questions refused in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.inUse = {QStringLiteral("SUBDB.MDB")};
         },
         0, false, UploadCut::kNone, "転送に失敗しました。", UploadCut::kNew},
        {"no rename onto a file and no deletes, neither SIZE nor STAT, every listing cut before SUBDB.MDB",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noDelete = true;
             o.noSize = true;
             o.noStat = true;
             o.cutLists = {QStringLiteral("SUBDB.MDB:1000")};
         },
         0, false, UploadCut::kNone, "", UploadCut::kOld, {}, true, false, true},
        // A server that refuses every rename gets SUBDB.MDB by a plain
        // store, checked whole.
        {"every rename refused, a first upload",
         [](FtpServer::Options& o) { o.noRename = true; },
         0,
         true,
         UploadCut::kNone,
         "",
         UploadCut::kNew,
         {},
         true,
         true},
        {"every rename refused", [](FtpServer::Options& o) { o.noRename = true; }, 0, true},
        // MLSD gives no sizes and there is neither SIZE nor STAT: LIST
        // tells the files the server kept short.
        {"neither SIZE nor STAT, MLSD without sizes, SUBDB.$$$ kept short once",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
             o.shortStores = {QStringLiteral("SUBDB.$$$:4096")};
         },
         0, true},
        {"neither SIZE nor STAT, MLSD without sizes, a picture and a workbook kept short once",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
             o.shortStores = {QStringLiteral("R1.jpg:4096"), uploadBook() + QStringLiteral(":3")};
         },
         0, true},
        // Whole on the server, but its check refused "in use": named as of
        // unknown state, never deleted, never as not sent.
        {"the check of a picture answered in use",
         [](FtpServer::Options& o) { o.inUse = {QStringLiteral("R1.jpg")}; }, 0, true, UploadCut::kNone, "",
         UploadCut::kOld, runFiles({}, {}, {"R1.jpg"})},
        {"the check of a picture answered in use with 450",
         [](FtpServer::Options& o) {
             o.inUse = {QStringLiteral("R1.jpg")};
             o.refusal = 450;
         },
         0, true, UploadCut::kNone, "", UploadCut::kOld, runFiles({}, {}, {"R1.jpg"})},
        {"the check of a picture dropped",
         [](FtpServer::Options& o) { o.drops = {QStringLiteral("SIZE R1.jpg:1")}; }, 0, true},
        // Whole on the server, but never seen so: kept and named.
        {"the check of a picture dropped every time",
         [](FtpServer::Options& o) { o.drops = {QStringLiteral("SIZE R1.jpg:100")}; }, 0, true,
         UploadCut::kNone, "", UploadCut::kOld, runFiles({}, {}, {"R1.jpg"})},
        {"the check of a workbook dropped",
         [](FtpServer::Options& o) {
             o.drops = {QStringLiteral("SIZE ") + uploadBook() + QStringLiteral(":1")};
         },
         0, true},
        // The server answered 226, but kept the file short.
        {"a picture kept short once",
         [](FtpServer::Options& o) { o.shortStores = {QStringLiteral("R1.jpg:4096")}; }, 0, true},
        {"a picture kept short, without SIZE",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.shortStores = {QStringLiteral("R1.jpg:4096")};
         },
         0, true},
        {"a workbook kept short once",
         [](FtpServer::Options& o) { o.shortStores = {uploadBook() + QStringLiteral(":3")}; }, 0, true},
        {"a picture kept short every time",
         [](FtpServer::Options& o) { o.shortStores = {QStringLiteral("R1.jpg:4096:100")}; }, 0, true,
         UploadCut::kNone, "", UploadCut::kOld, runFiles({}, {"R1.jpg"}), false},
        // A server whose "no such file" is worded its own way: its listing
        // shows the name free, so a picture kept short is sent again, or,
        // kept short every time, deleted and named.
        {"a picture kept short once, words in Japanese",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.shortStores = {QStringLiteral("R1.jpg:4096")};
         },
         0, true},
        {"a picture kept short once, IIS's detailed replies",
         [](FtpServer::Options& o) {
             o.iisDetailed = true;
             o.japanese = true;
             o.shortStores = {QStringLiteral("R1.jpg:4096")};
         },
         0, true},
        {"a picture kept short every time, words in Japanese",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.shortStores = {QStringLiteral("R1.jpg:4096:100")};
         },
         0, true, UploadCut::kNone, "", UploadCut::kOld, runFiles({}, {"R1.jpg"}), false},
    };
    for (const UploadCut& k : cases)
        run(k);
}

// The same where the server leaves one answer unanswered: the program waits
// three seconds here.
TEST_F(NetUploadCut, ServerHangsAtOneStep) {
    const UploadCut cases[] = {
        {"no rename onto a file, the clearing of the aside name unanswered once",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("DELE SUBDB.MDB.old:1")};
         },
         3000, true},
        {"no rename onto a file, the move aside unanswered once",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:1")};
         },
         3000, true},
        // The move aside never reached the file, but no answer tells: it
        // may be missing, no more.
        {"no rename onto a file, the move aside unanswered, then no connection",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:1")};
             o.drops = {QStringLiteral("SIZE SUBDB.MDB:1000")};
         },
         3000, false, UploadCut::kMaybeGone},
        // The old file aside, then the rename into its place unanswered and
        // no connection: the name is empty, and the message says where last
        // week's file is.
        {"no rename onto a file, the rename after the move aside unanswered, then no connection",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:2")};
             o.drops = {QStringLiteral("RNFR:1000:3")};
         },
         3000, false, UploadCut::kGone, "サーバーとの接続が切れました。", UploadCut::kNone_},
        {"the check of a picture unanswered once",
         [](FtpServer::Options& o) { o.stalls = {QStringLiteral("SIZE R1.jpg:1")}; }, 3000, true},
        {"the check of a picture unanswered every time",
         [](FtpServer::Options& o) { o.stalls = {QStringLiteral("SIZE R1.jpg:11")}; }, 3000, true,
         UploadCut::kNone, "", UploadCut::kOld, runFiles({}, {}, {"R1.jpg"})},
        {"the check of a workbook unanswered once",
         [](FtpServer::Options& o) {
             o.stalls = {QStringLiteral("SIZE ") + uploadBook() + QStringLiteral(":1")};
         },
         3000, true},
        // The first rename goes unanswered; on the next try RNFR answers
        // 350, the rename is refused and SUBDB.$$$ is "in use".
        {"no rename onto a file, the first rename unanswered, SUBDB.$$$ in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
             o.stalls = {QStringLiteral("RNTO:1")};
         },
         3000, false, UploadCut::kNone, "転送に失敗しました。"},
        {"a picture's store unanswered once",
         [](FtpServer::Options& o) { o.stalls = {QStringLiteral("STOR R1.jpg:1")}; }, 3000, true},
    };
    for (const UploadCut& k : cases)
        run(k);
}

// The server gone for the rest of the run once a picture's store was
// answered, onto last week's picture of the same size that it would not
// delete: the run ends by itself within its tries. What the run never sent
// is named as not sent; the picture the server took in, whose check the
// loss cut, as not known (its bytes are this week's), never as not sent;
// last week's files whose delete got no answer as not known, never as kept.
TEST_F(NetUpload, ServerGoneAfterAStoreEndsTheRun) {
    const QString notSent = QStringLiteral("送信できなかったファイルがあります:");
    const QString unknown = QStringLiteral("サーバーでの状態を確かめられなかったファイルがあります:");
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    // As groupsOf gives them: sorted.
    const QStringList others{"A" + dst + ".xls", "K7.jpg", QStringLiteral("和") + dst + ".xls"};
    const QStringList all{"A" + dst + ".xls", "K7.jpg", "R1.jpg", QStringLiteral("和") + dst + ".xls"};
    enum R1 { New, Old, None };
    struct Gone {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        QMap<QString, QStringList> groups;
        R1 r1; // what the server's R1.jpg holds afterwards
    };
    const Gone rows[] = {
        // Each new log-in closed at once: the loss is one to try again.
        {"the connection cut at the picture's MDTM, each new log-in closed",
         [](FtpServer::Options& o) {
             o.drops = {QStringLiteral("MDTM R1.jpg:1000:1"), QStringLiteral("USER:1000:1")};
         },
         {{notSent, others}, {unknown, {"R1.jpg"}}}, New},
        // The server's process ended: every new connection refused.
        {"the server gone once it answered the SIZE after the picture's store",
         [](FtpServer::Options& o) { o.vanish = QStringLiteral("SIZE R1.jpg:2"); },
         {{notSent, others}, {unknown, {"R1.jpg"}}}, New},
        {"the server gone once it answered the SIZE before the picture's store",
         [](FtpServer::Options& o) { o.vanish = QStringLiteral("SIZE R1.jpg:1"); }, {{notSent, all}}, Old},
        // A delete that got no answer, on the connection that went or on
        // a new one refused, is no refusal: last week's workbooks are not
        // named as files the server would not delete.
        {"deletes allowed, the server gone once it deleted last week's R1.jpg",
         [](FtpServer::Options& o) {
             o.noDelete = false;
             o.vanish = QStringLiteral("DELE R1.jpg:0");
         },
         {{notSent, all}, {unknown, {"OLD.XLS", "OLD2.XLS"}}}, None},
    };
    const QByteArray old(hoRecipePic.size(), 'w');
    for (const Gone& g : rows) {
        SCOPED_TRACE(g.what);
        MsgBox::clearShown();
        emptyServer();
        FtpServer::Options o;
        o.noDelete = true;
        g.set(o);
        start(o);
        writeFile(remote("R1.jpg"), old);
        if (!o.noDelete) {
            writeFile(remote("OLD.XLS"), "last week's");
            writeFile(remote("OLD2.XLS"), "last week's");
        }
        reopen(3000);
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
        ASSERT_EQ(shownTexts().size(), 2);
        const QString end = shownTexts()[1];
        EXPECT_EQ(groupsOf(end), g.groups) << end.toStdString();
        EXPECT_EQ(QFileInfo::exists(remote("R1.jpg")), g.r1 != None);
        if (g.r1 != None) {
            EXPECT_EQ(readFile(remote("R1.jpg")), g.r1 == New ? hoRecipePic : old);
        }
        EXPECT_FALSE(win->busy());
        EXPECT_FALSE(win->isVisible()) << "the window closed";
        server.reset();
    }
}

// No to the question: nothing is built or sent and the window stays.
TEST_F(NetUpload, AskedFirst) {
    start();
    writeFile(remote("R9.jpg"), "kept");
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton); // the default answer: No
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(win->isVisible());
    EXPECT_FALSE(QFileInfo::exists(gSubDBPath));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"R9.jpg"});
    EXPECT_FALSE(server->log().contains("USER"));
}

// 中  止 while a picture or a workbook travels: that file is deleted on the
// server, and the run stops there: no further picture or workbook is sent,
// and the end says it was stopped, how many went (the files the server now
// holds with this week's bytes) and, by name, what did not. The window is
// locked meanwhile, but for the abort buttons.
TEST_F(NetUpload, AbortInAFile) {
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    const QString bookA = "A" + dst + ".xls", bookB = QStringLiteral("和") + dst + ".xls";
    struct Row {
        const char* what;
        QString big;   // the local file made big enough to be stopped in
        QString label; // the progress label's start while it travels
        int sent;
        QStringList notSent; // sorted, as groupsOf gives them
    };
    const Row rows[] = {
        {"the recipe picture, the first file", QDir(gRpicDir).filePath("R1.jpg"),
         QStringLiteral("[レシピ写真 3月2日A定食] 転送中"), 0, {bookA, "K7.jpg", "R1.jpg", bookB}},
        {"the dish picture, after the recipe picture", QDir(gKpicDir).filePath("K7.jpg"),
         QStringLiteral("[献立写真 1/1 "), 1, {bookA, "K7.jpg", bookB}},
        {"the second workbook, after both pictures and the first", QDir(gProgDir).filePath(QStringLiteral("和260302.xls")),
         QStringLiteral("[盛付指示書 和"), 3, {bookB}},
    };
    // Where each file the run sends comes from.
    QMap<QString, QString> local{
        {"R1.jpg", QDir(gRpicDir).filePath("R1.jpg")},
        {"K7.jpg", QDir(gKpicDir).filePath("K7.jpg")},
        {bookA, QDir(gProgDir).filePath("A260302.xls")},
        {bookB, QDir(gProgDir).filePath(QStringLiteral("和260302.xls"))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MsgBox::clearShown();
        emptyServer();
        writeFile(local["R1.jpg"], hoRecipePic);
        writeFile(local["K7.jpg"], hoDishPic);
        writeFile(local[bookA], "book A");
        writeFile(local[bookB], QByteArray("book 和"));
        writeFile(r.big, bytes('B', 600000));
        FtpServer::Options o;
        o.throttle = 100000;
        start(o);
        gTestHost = server->host();
        gTestID = QStringLiteral("ex");
        gTestPass = kPass;
        gNetHost.clear(); // テスト uses only the test server's settings
        reopen();
        LabelWatch lw(win->lblProgress);
        bool locked = false;
        lw.act = [&](const QString& label) {
            // An upload may show 100% while the server still reads it.
            if (!label.startsWith(r.label) || !label.contains(QStringLiteral("転送中"))) return false;
            locked = !win->List1->isEnabled() && !win->optRknd[0]->isEnabled() && !win->DTPicker2->isEnabled() &&
                     !win->cmdAdd->isEnabled() && !win->cmdLimit->isEnabled() && !win->cmdEnd->isEnabled() &&
                     win->cmdTest->isEnabled() && win->cmdNetStart->text() == QStringLiteral("中  止");
            QTest::mouseClick(win->cmdTest, Qt::LeftButton);
            return true;
        };
        QTest::mouseClick(win->cmdTest, Qt::LeftButton);
        EXPECT_TRUE(locked) << lw.seen.join("|").toStdString();
        // No question for the test server.
        ASSERT_EQ(shownTexts().size(), 1);
        const QString end = shownTexts()[0];
        EXPECT_TRUE(end.startsWith(
            QStringLiteral("中止しました。献立データと、写真と盛付指示書 %1 件を送信しました。\n\n").arg(r.sent)))
            << end.toStdString();
        EXPECT_FALSE(end.contains(QStringLiteral("完了")));
        EXPECT_EQ(groupsOf(end),
                  (QMap<QString, QStringList>{{QStringLiteral("送信できなかったファイルがあります:"), r.notSent}}));
        EXPECT_EQ(win->lblProgress->text(), QStringLiteral("データ転送中断"));
        // The count is of what the server holds: each file there is whole.
        QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_TRUE(files.removeOne("SUBDB.MDB"));
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
        EXPECT_EQ(files.size(), r.sent) << files.join(" ").toStdString();
        for (const QString& f : files) {
            EXPECT_FALSE(r.notSent.contains(f)) << f.toStdString();
            EXPECT_EQ(readFile(remote(f)), readFile(local.value(f))) << f.toStdString();
        }
        server.reset();
    }
}

// 中止 while the server hangs on one delete of last week's pictures: no
// further file is deleted, and the one whose delete was stopped is named as
// of unknown state (the server may have carried it out).
TEST_F(NetUpload, AbortInClearing) {
    const QTemporaryDir logs;
    FtpServer::Options o;
    o.stalls = {QStringLiteral("DELE old3.jpg:1")};
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    const QStringList old = {"old1.jpg", "old2.jpg", "old3.jpg", "old4.jpg", "old5.jpg", "OLD.XLS"};
    for (const QString& f : old)
        writeFile(remote(f), "o");
    StopAt stop(o.commandLog, "STALL", win->cmdNetStart);
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    EXPECT_FALSE(stop.timer.isActive()) << "stopped in the clearing";
    ASSERT_EQ(shownTexts().size(), 2);
    const QString end = shownTexts()[1];
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    EXPECT_TRUE(end.startsWith(QStringLiteral("中止しました。献立データと、写真と盛付指示書 0 件を送信しました。\n\n")))
        << end.toStdString();
    EXPECT_EQ(groupsOf(end), (QMap<QString, QStringList>{
                                 {QStringLiteral("送信できなかったファイルがあります:"),
                                  {"A" + dst + ".xls", "K7.jpg", "R1.jpg", QStringLiteral("和") + dst + ".xls"}},
                                 {QStringLiteral("サーバーでの状態を確かめられなかったファイルがあります:"),
                                  {"old3.jpg"}}}))
        << end.toStdString();
    // Not one delete after the stopped one.
    const QByteArray log = readFile(o.commandLog);
    EXPECT_FALSE(log.mid(log.indexOf("STALL\n")).contains("DELE\n")) << log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(remote("old3.jpg")));
    EXPECT_TRUE(QFileInfo::exists(remote("OLD.XLS"))) << "*.xls are cleared after *.jpg";
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), readFile(gSubDBPath));
}

// A build that cannot be made sends nothing.
TEST_F(NetUpload, FailedBuildSendsNothing) {
    start();
    QDir().mkpath(QDir(gSubDBPath).filePath("x")); // SUBDB.MDB is a folder
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(shownTexts()[1], QStringLiteral("作業ファイルが作成できません"));
    EXPECT_FALSE(server->log().contains("USER"));
    EXPECT_EQ(win->result(), QDialog::Accepted);
}

// The items: lines, adding, deleting, changing dates, renumbering, checks.
TEST_F(NetUpload, Items) {
    Globals::setToday(QDate(2012, 3, 21));
    win->Clear();
    win->SetRange(kSrc, kDst);
    ASSERT_GE(win->optRknd.size(), 2);
    EXPECT_TRUE(win->optRknd[0]->isChecked());
    for (QPushButton* b : {win->cmdAdd, win->cmdDel, win->cmdSrc, win->cmdDst})
        EXPECT_TRUE(b->isEnabled());
    QTest::mouseClick(win->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(win->List1->count(), 1);
    EXPECT_EQ(win->List1->item(0)->text(), QStringLiteral("2012/03/21(水) --> 2012/04/04(水)"));
    QTest::mouseClick(win->cmdAdd, Qt::LeftButton);
    clickOpt(win->optRknd[1]);
    EXPECT_EQ(win->List1->count(), 0);
    QTest::mouseClick(win->cmdAdd, Qt::LeftButton);
    // Friday 23 picked: 23, 24 and (after Sunday) 26, across the kinds in
    // item order. The picker starts on Thursday 22 (a preset: no renumbering).
    win->SetRange(kSrc, QDate(2012, 3, 22));
    EXPECT_EQ(win->Items().items()[0].DstDate, QDate(2012, 4, 4));
    win->DTPicker2->setFocus();
    win->DTPicker2->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(win->DTPicker2, Qt::Key_Up);
    ASSERT_EQ(win->DTPicker2->date(), QDate(2012, 3, 23));
    QVector<QDate> dst;
    for (const auto& it : win->Items().items())
        dst << it.DstDate;
    EXPECT_EQ(dst, (QVector<QDate>{{2012, 3, 23}, {2012, 3, 24}, {2012, 3, 26}}));
    QTest::keyClick(win->DTPicker2, Qt::Key_Up);
    QTest::keyClick(win->DTPicker2, Qt::Key_Up); // Sunday 25: 25, 26, 27
    EXPECT_EQ(win->Items().items()[0].DstDate, QDate(2012, 3, 25));
    EXPECT_EQ(win->Items().items()[2].DstDate, QDate(2012, 3, 27));

    // Two items of one kind with one source date: refused at the upload.
    start();
    MsgBox::clearShown();
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("転送元の日付が重なっています"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
    // A new source date through the date dialog; then one destination twice.
    clickOpt(win->optRknd[0]);
    win->List1->setCurrentRow(1);
    onModal<frmDate>([](frmDate* d) {
        d->setDt(QDate(2012, 3, 22));
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(win->cmdSrc, Qt::LeftButton);
    EXPECT_EQ(win->List1->item(1)->text(), QStringLiteral("2012/03/22(木) --> 2012/03/26(月)"));
    onModal<frmDate>([](frmDate* d) {
        d->setDt(QDate(2012, 3, 25));
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(win->cmdDst, Qt::LeftButton);
    MsgBox::clearShown();
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("転送先の日付が重なっています"));
    EXPECT_TRUE(win->isVisible());
    EXPECT_FALSE(QFileInfo::exists(gSubDBPath));

    // Deleting the first line leaves the second addressing its own item.
    win->List1->setCurrentRow(0);
    QTest::mouseClick(win->cmdDel, Qt::LeftButton);
    ASSERT_EQ(win->List1->count(), 1);
    EXPECT_EQ(win->List1->item(0)->text(), QStringLiteral("2012/03/22(木) --> 2012/03/25(日)"));
    EXPECT_EQ(win->Items().count(), 2);

    // Test settings missing; an empty list does nothing at all.
    gTestHost = QStringLiteral(" ");
    MsgBox::clearShown();
    QTest::mouseClick(win->cmdTest, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("テスト用ネットワーク設定がされていません")});
    win->Clear();
    MsgBox::clearShown();
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    Globals::setToday(QDate());
}

// The end of a run names the files it could not leave as meant, by what is
// known of them, ten at most a group; a name is in one group, the last
// noted.
TEST(NetTransText, DoneText) {
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("R%1.jpg").arg(i);
    const QString kept = QStringLiteral("サーバーから削除できなかったファイルが残っています:");
    const QString unknown = QStringLiteral("サーバーでの状態を確かめられなかったファイルがあります:");
    const struct {
        RunFiles files;
        QString upload, download;
    } cases[] = {
        {{}, QStringLiteral("アップロード完了"), QStringLiteral("ダウンロード完了")},
        {runFiles({"old.jpg", "OLD.XLS"}),
         QStringLiteral("アップロード完了\n\n") + kept + QStringLiteral("\nold.jpg\nOLD.XLS"), QString()},
        {runFiles(twelve),
         QStringLiteral("アップロード完了\n\n") + kept + QLatin1Char('\n') + twelve.mid(0, 10).join('\n') +
             QStringLiteral("\nほか2件"),
         QString()},
        {runFiles({"old.jpg"}, {"K7.jpg"}, {"R1.jpg"}),
         QStringLiteral("アップロード完了\n\n") + kept +
             QStringLiteral("\nold.jpg\n\n送信できなかったファイルがあります:\nK7.jpg\n\n") + unknown +
             QStringLiteral("\nR1.jpg"),
         QString()},
        {runFiles({}, {"R1.jpg", "A260406.xls"}), QString(),
         QStringLiteral("ダウンロード完了\n\n取得できなかったファイルがあります:\nR1.jpg\nA260406.xls")},
    };
    for (const auto& c : cases) {
        if (!c.upload.isEmpty()) {
            EXPECT_EQ(frmNetTrans::DoneText(c.files), c.upload);
        }
        if (!c.download.isEmpty()) {
            EXPECT_EQ(frmNetRecive::DoneText(c.files), c.download);
        }
    }
    RunFiles f;
    f.note(RunFiles::Unknown, QStringLiteral("R1.jpg"));
    f.note(RunFiles::NotDone, QStringLiteral("R1.jpg"));
    EXPECT_EQ(f.notDone, QStringList{"R1.jpg"});
    EXPECT_TRUE(f.unknown.isEmpty());
    f.forget(QStringLiteral("R1.jpg"));
    EXPECT_TRUE(f.empty());
}

TEST(NetTransItems, Rules) {
    NetTransItems it;
    EXPECT_TRUE(it.SetNdt(1, QDate(2012, 1, 31)));
    EXPECT_EQ(it.items()[0].DstDate, QDate(2012, 2, 29)); // the month's last day
    EXPECT_EQ(NetTransItems::GetDateText(QDate(2012, 3, 25)), QStringLiteral("2012/03/25(日)"));
    EXPECT_TRUE(it.SetNdt(2, QDate(2012, 1, 31)));
    EXPECT_FALSE(it.ChkDstDate()); // the same date in two kinds
    it.SetDst(1, QDate(2012, 3, 1));
    it.SetNdt(1, QDate(2012, 2, 1));
    it.SetDst(2, QDate(2012, 3, 1));
    EXPECT_FALSE(it.ChkDstDate());
    it.SetDst(2, QDate(2012, 2, 29));
    EXPECT_TRUE(it.ChkDstDate());
    it.Clear();
    for (int i = 0; i < NetTransItems::kAddLimit; ++i)
        ASSERT_TRUE(it.Add(1, QDate(2012, 1, 1)));
    EXPECT_FALSE(it.Add(1, QDate(2012, 1, 1))); // 499 items: 追加 does nothing
    EXPECT_TRUE(it.SetNdt(1, QDate(2012, 1, 1)));
    EXPECT_FALSE(it.SetNdt(1, QDate(2012, 1, 1))); // 500 places
}

// The program's links open the windows modally: the download with both boxes
// unticked; the upload empty, its picker on the first shown day and the
// first kind chosen; 制限設定 opens the limits over it.
TEST_F(NetWindows, OpenedThroughTheLinks) {
    WindowLinks::links() = {};
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().storeDownload);
    ASSERT_TRUE(WindowLinks::links().headUpload);
    bool seen = false;
    onModal<frmNetRecive>([&](frmNetRecive* f) {
        seen = !f->chkRPhoto->isChecked() && !f->chkKPhoto->isChecked() && f->lblProgress->text().isEmpty();
        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
    });
    WindowLinks::links().storeDownload(nullptr);
    EXPECT_TRUE(seen);

    seen = false;
    bool limits = false;
    onModal<frmNetTrans>([&](frmNetTrans* f) {
        seen = f->DTPicker2->date() == kDst && f->Items().count() == 0 && f->optRknd[0]->isChecked() &&
               f->cmdAdd->isEnabled() && f->List1->count() == 0;
        onModal<frmPubLimit>([&](frmPubLimit* p) {
            limits = p->parentWidget() == f;
            QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(f->cmdLimit, Qt::LeftButton);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    WindowLinks::links().headUpload(nullptr, kDst);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(limits);
    WindowLinks::links() = {};
}

// Until a kind is chosen, the item buttons are disabled.
TEST_F(NetWindows, UploadWithoutKind) {
    frmNetTrans f;
    for (QPushButton* b : {f.cmdAdd, f.cmdDel, f.cmdSrc, f.cmdDst})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(f.cmdNetStart->text(), QStringLiteral("アップロード"));
    EXPECT_TRUE(f.cmdEnd->isEnabled());
    f.show();
    clickOpt(f.optRknd[1]);
    EXPECT_TRUE(f.cmdAdd->isEnabled());
}


// A picture sent again after its check was lost goes beside the name on a
// server that stores under new names and keeps the name's file (Pure-FTPd
// -r -K): the first copy, whole, stays under the name, and the copy beside
// it, the run's own, is named where the server will not delete it.
TEST_F(NetUpload, ACopyBesideAPictureSentAgainIsNamed) {
    FtpServer::Options o;
    o.autorename = true;
    o.noDelete = true;
    // The first SIZE of R1.jpg is the clearing's, before its store.
    o.drops = {QStringLiteral("SIZE R1.jpg:1:1")};
    start(o);
    reopen();
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win->cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(readFile(remote("R1.jpg")), hoRecipePic);
    ASSERT_TRUE(QFile::exists(remote("R1.jpg.1"))) << "the server keeps the copy beside";
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, frmNetTrans::DoneText(runFiles({QStringLiteral("R1.jpg.1")}, {})));
}
