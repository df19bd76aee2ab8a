// The market-price download window against a real FTP server on 127.0.0.1.
#include "data/Codec.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "exchange/frmFTP.h"

#include "app/FillLinks.h"
#include "calc/QtPrint.h"
#include "support/Files.h"
#include "support/FtpServer.h"
#include "support/HeldSession.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/WindowLinks.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records every status line the window shows; may act on one.
class Recording : public frmFTP {
  public:
    QStringList lines;
    std::function<void(const QString&)> onLine;
    void DispMsg(const QString& t) override {
        lines << t;
        if (onLine) onLine(t);
        frmFTP::DispMsg(t);
    }
    void DispMsg2(const QString& t) override {
        lines << QStringLiteral("  ") + t;
        frmFTP::DispMsg2(t);
    }
};

QByteArray csv(int code, const QString& market) {
    QStringList rows = {QStringLiteral("見出し"), QStringLiteral("見出し")};
    rows << QStringLiteral("20121105,13300,%1,%2,,,,,,千葉,,1000,800,600,5,秀,L,キャベツ")
                .arg(market)
                .arg(code);
    return Codec::toCp932(rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

class FtpWindow : public ::testing::Test {
  protected:
    ProgDir dir{ProgDir::Db::Empty};
    QTemporaryDir home;
    std::unique_ptr<FtpServer> server;
    int cabbage = 0;

    void SetUp() override {
        MsgBox::startScript();
        const QDir h(home.path());
        auto put = [&](const QString& rel, const QByteArray& b) {
            QDir().mkpath(QFileInfo(h.filePath(rel)).path());
            writeFile(h.filePath(rel), b);
        };
        put(QStringLiteral("SEIKA-SHIJYO/東京/ORIGIN/b.csv"), csv(2, QStringLiteral("東京")));
        put(QStringLiteral("SEIKA-SHIJYO/東京/ORIGIN/a.CSV"), csv(1, QStringLiteral("東京")));
        put(QStringLiteral("SEIKA-SHIJYO/東京/ORIGIN/readme.txt"), "x");
        QDir().mkpath(h.filePath(QStringLiteral("SEIKA-SHIJYO/東京/ORIGIN/x.csv")));
        put(QStringLiteral("SEIKA-SHIJYO/東京/MODIFY/m.csv"), csv(3, QStringLiteral("東京")));
        put(QStringLiteral("SEIKA-SHIJYO/OSAKA/ORIGIN/o.csv"), csv(4, QStringLiteral("大阪")));
        put(QStringLiteral("SEIKA-SHIJYO/TODAY/ORIGIN/t.csv"), csv(5, QStringLiteral("今日")));
        put(QStringLiteral("SEIKA-SHIJYO/plain.csv"), csv(6, QStringLiteral("x")));
        QDir().mkpath(h.filePath(QStringLiteral("empty")));
        cabbage = int(DbRow(QStringLiteral("ZMASTER"))
                          .set(QStringLiteral("NAME"), QStringLiteral("キャベツ"))
                          .set(QStringLiteral("SCODE"), QStringLiteral("1"))
                          .insert());
        Db::exec(QStringLiteral(
            "INSERT INTO SKIDX (DATE, SCODE, CODE, KAKAKU, TANKA) VALUES ('2000-01-01', 1, 1, 1, 7)"));
        gShikyouID = QStringLiteral("market");
        gShikyouPass = QStringLiteral("pw");
    }
    void TearDown() override { Globals::resetSettings(); }

    void start(FtpServer::Options o = {}) {
        o.accounts.push_back({QStringLiteral("market"), QStringLiteral("pw"), home.path()});
        o.accounts.push_back(
            {QStringLiteral("bare"), QStringLiteral("pw"), QDir(home.path()).filePath("empty")});
        server = std::make_unique<FtpServer>(o);
        ASSERT_TRUE(server->started());
        gShikyouHost = server->host();
    }
    // Opens the window and waits until its market list is read, as long
    // as the server takes (the window's own timeout ends a server that
    // hangs).
    static void open(Recording& w) {
        w.show();
        while (w.busy())
            QTest::qWait(10);
    }
    static QStringList items(const frmFTP& w) {
        QStringList out;
        for (int i = 0; i < w.List1->count(); ++i)
            out << w.List1->item(i)->text();
        out.sort();
        return out;
    }
    static void tickAll(frmFTP& w) { QTest::mouseClick(w.cmdSelAll, Qt::LeftButton); }
    static void read(frmFTP& w) { QTest::mouseClick(w.cmdRead, Qt::LeftButton); }
    QString local(const QString& rel) const {
        return QDir(gShikyouDir).filePath(QStringLiteral("SEIKA-SHIJYO/") + rel);
    }
    static QStringList files(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    static int skidx() { return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM SKIDX")).toInt(); }
    static void expectIdle(const frmFTP& w) {
        EXPECT_FALSE(w.busy());
        EXPECT_EQ(w.cmdRead->text(), QStringLiteral("読み込み"));
    }
    // Every market ticked and read: the run fails, idle again, the failure
    // lines shown (the second starting with line2), never "読み込み完了",
    // and SKIDX keeps its before rows.
    static void expectFailedRun(Recording& w, const QString& line2, int before) {
        tickAll(w);
        read(w);
        expectIdle(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("接続に失敗しました。"));
        EXPECT_TRUE(w.lblMsg2->text().startsWith(line2)) << w.lblMsg2->text().toStdString();
        EXPECT_FALSE(w.lines.contains(QStringLiteral("読み込み完了")));
        EXPECT_EQ(skidx(), before);
    }
};

TEST_F(FtpWindow, MarketListAndRun) {
    FtpServer::Options o;
    o.forged = {QStringLiteral("d:../escape"),  QStringLiteral("../evil.csv"),   QStringLiteral("d:.hidden"),
                QStringLiteral("sub/x.csv"),    QStringLiteral("..\\evil2.csv"), QStringLiteral(".evil3.csv"),
                QStringLiteral("evil4\x01.csv")};
    start(o);
    writeFile(QDir(gProgDir).filePath("stale.txt"), "keep");
    QDir().mkpath(local(QStringLiteral("OLD/ORIGIN")));
    writeFile(local(QStringLiteral("OLD/ORIGIN/old.csv")), csv(9, QStringLiteral("古")));

    Recording w;
    EXPECT_TRUE(w.busy()) << "connecting from the event loop, not in the constructor";
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("接続処理中"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("市況取り込み"));
    open(w);
    EXPECT_EQ(items(w), (QStringList{"OSAKA", "東京"}));
    EXPECT_FALSE(w.lblMsg->isVisible());
    for (int i = 0; i < w.List1->count(); ++i)
        EXPECT_EQ(w.List1->item(i)->checkState(), Qt::Unchecked);

    tickAll(w);
    w.lines.clear();
    read(w);
    expectIdle(w);
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
    EXPECT_FALSE(w.lblMsg2->isVisible());
    // Plain *.csv files only, forged names neither fetched nor counted; the
    // market without MODIFY passed over; the old local copy gone.
    EXPECT_EQ(files(local(QString())), (QStringList{"OSAKA/ORIGIN/o.csv", "東京/MODIFY/m.csv",
                                                    "東京/ORIGIN/a.CSV", "東京/ORIGIN/b.csv"}));
    EXPECT_TRUE(QFile::exists(QDir(gProgDir).filePath("stale.txt")));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("[a.CSV]転送中")));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("  東京:ORIGIN (1/2)")));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("  東京:ORIGIN (2/2)")));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("  東京:MODIFY (1/1)")));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("  OSAKA:ORIGIN (1/1)")));
    EXPECT_TRUE(w.lines.contains(QStringLiteral("材料マスターを更新しています")));
    EXPECT_EQ(w.lines.last(), QStringLiteral("読み込み完了"));
    // Imported and applied.
    EXPECT_EQ(skidx(), 4);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT SIJOU FROM SKIDX WHERE CODE = 4")).toString(),
              QStringLiteral("大阪"));
    EXPECT_EQ(readMoney(Db::scalar(QStringLiteral("SELECT SIKYOU FROM ZMASTER WHERE ID = ?"), {cabbage})),
              Money::fromInt(200));
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_FALSE(server->log().contains(QStringLiteral("evil"))) << "forged names are never asked for";

    // Passive and active alike; a second run from idle connects again.
    gPassiveMode = -1;
    read(w);
    expectIdle(w);
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
    EXPECT_EQ(skidx(), 4);
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FtpWindow, LogInFailures) {
    start();
    struct Case {
        QString host, user, pass;
        QString line2;
        bool stopServer = false;
    };
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(server->port());
    const Case cases[] = {
        {server->host(), "market", "wrong", "認証エラー[12014]"},
        {server->host(), "bare", "pw", ""}, // no SEIKA-SHIJYO
        {"no.such.host.invalid", "market", "pw", "ホスト名エラー[11001]"},
        {closed, "market", "pw", "接続エラー[10061]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString() + " " + c.line2.toStdString());
        if (c.stopServer) server.reset();
        gShikyouHost = c.host;
        gShikyouID = c.user;
        gShikyouPass = c.pass;
        Recording w;
        open(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("接続に失敗しました。"));
        EXPECT_TRUE(w.lblMsg->isVisible());
        EXPECT_TRUE(w.lblMsg2->isVisible());
        if (c.line2.isEmpty())
            EXPECT_TRUE(w.lblMsg2->text().startsWith(QStringLiteral("エラーコード[")))
                << w.lblMsg2->text().toStdString();
        else
            EXPECT_EQ(w.lblMsg2->text(), c.line2);
        EXPECT_FALSE(w.lblMsg2->text().contains(c.pass));
        EXPECT_FALSE(w.cmdRead->isEnabled());
        EXPECT_EQ(w.List1->count(), 0);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
}

// A server that takes one session per address while another program holds
// it refuses every log-in of the run: the window says it could not connect,
// and the box why, in the server's words, never as a lost connection alone.
// Nothing is imported. Once the other session ends, the same window's next
// run logs in again and imports.
TEST_F(FtpWindow, ServerRefusingEveryLogIn) {
    FtpServer::Options o;
    o.maxPerIp = QStringLiteral("1");
    const QTemporaryDir logs;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    Recording w;
    open(w);
    ASSERT_EQ(items(w), (QStringList{"OSAKA", "東京"}));
    const int before = skidx();
    {
        // The window's own session at load may take a moment to end.
        std::unique_ptr<HeldSession> other;
        for (int i = 0; i < 50 && !(other && other->greeting.startsWith("220")); ++i) {
            if (other) QTest::qWait(100);
            other = std::make_unique<HeldSession>(server->port());
        }
        ASSERT_TRUE(other->greeting.startsWith("220")) << other->greeting.toStdString();
        const qsizetype knocked = readFile(o.commandLog).count("LIMIT\n");
        expectFailedRun(w, QStringLiteral("接続エラー[10057]"), before);
        EXPECT_TRUE(w.lblMsg2->isVisible());
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        const MsgBox::Shown box = MsgBox::shownBoxes()[0];
        EXPECT_EQ(box.text, QStringLiteral("接続に失敗しました。\nサーバーが接続を受け付けませんでした。"
                                           "しばらくしてからもう一度実行してください。"
                                           " (421 There are too many connections from your internet address.)"));
        EXPECT_EQ(box.title, QStringLiteral("接続エラー"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(readFile(o.commandLog).count("LIMIT\n") - knocked, 4) << "one series of pauses";
    }
    MsgBox::clearShown();
    read(w);
    expectIdle(w);
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
    EXPECT_EQ(skidx(), 4);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

// A connection dropped during a listing, a listing cut inside a line (at
// another place when listed again), or a file that ends early with a clean
// close, ends the run: nothing imported, no part of a file kept, the
// failure lines shown, never "読み込み完了", and the window idle again.
TEST_F(FtpWindow, CutRunEnds) {
    struct Case {
        const char* what;
        QStringList drops = {}, cutRetrs = {}, cutInside = {};
        bool mlsdNoSize = false;
        bool noStat = false;
    } const cases[] = {
        // The third listing: the market list, OSAKA/ORIGIN, then this.
        {"listing dropped", {QStringLiteral("MLSD:1:2")}, {}},
        // A server without SIZE: only the listed size tells the file short.
        {"file cut short", {}, {QStringLiteral("b.csv:10")}},
        // Listed without sizes: STAT tells it after the transfer.
        {"file cut short, listed without sizes", {}, {QStringLiteral("b.csv:10")}, {}, true},
        // ... and LIST where there is no STAT either.
        {"file cut short, listed without sizes, no STAT", {}, {QStringLiteral("b.csv:10")}, {}, true, true},
        {"listing cut inside a line, at two places",
         {},
         {},
         {QStringLiteral("b.csv:1"), QStringLiteral("a.CSV:1")}},
        // The same garbled last line every time: two listings agree, but
        // the line cannot be read.
        {"listing cut inside the same line every time", {}, {}, {QStringLiteral("b.csv:3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(local(QString())).removeRecursively();
        const int before = skidx();
        FtpServer::Options o;
        o.drops = c.drops;
        o.cutRetrs = c.cutRetrs;
        o.cutListsInside = c.cutInside;
        o.mlsdNoSize = c.mlsdNoSize;
        o.noStat = c.noStat;
        o.noSize = true;
        start(o);
        Recording w;
        open(w);
        expectFailedRun(w, QStringLiteral("接続エラー[10057]"), before);
        EXPECT_FALSE(files(local(QString())).contains(QStringLiteral("東京/ORIGIN/b.csv")));
        // The next run works.
        read(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
        EXPECT_EQ(skidx(), 4);
        w.reject();
    }
}

// A listing cut inside a line, or at a line's end, once is listed again,
// and the run imports every file; so does one whose listings give no sizes.
TEST_F(FtpWindow, ListingsReadWhole) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
    } cases[] = {
        {"cut inside a line once",
         [](FtpServer::Options& o) { o.cutListsInside = {QStringLiteral("b.csv")}; }},
        {"LIST cut inside a line once",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.cutListsInside = {QStringLiteral("b.csv")};
         }},
        {"without sizes", [](FtpServer::Options& o) { o.mlsdNoSize = true; }},
        {"without sizes, neither SIZE nor STAT",
         [](FtpServer::Options& o) {
             o.mlsdNoSize = true;
             o.noStat = true;
         }},
        // One listing of a folder ended cleanly before a file's line: the
        // next two agree, and every file is imported.
        {"cut at a line's end once", [](FtpServer::Options& o) { o.cutLists = {QStringLiteral("b.csv:1")}; }},
        {"LIST cut at a line's end once",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.cutLists = {QStringLiteral("b.csv:1")};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(local(QString())).removeRecursively();
        FtpServer::Options o;
        o.noSize = true;
        c.set(o);
        start(o);
        Recording w;
        open(w);
        tickAll(w);
        read(w);
        expectIdle(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
        EXPECT_EQ(skidx(), 4);
        EXPECT_TRUE(files(local(QString())).contains(QStringLiteral("東京/ORIGIN/b.csv")));
        w.reject();
    }
}

// A market's folder refused in other words than "no such folder" (550, or
// 450, which libcurl alone takes for an empty folder) ends the run: SKIDX
// keeps its rows, nothing says "読み込み完了", and the failure names the
// market. A folder that is truly absent is still passed over: OSAKA has no
// MODIFY, and OSAKA alone imports.
TEST_F(FtpWindow, RefusedFolderEndsTheRun) {
    for (const int code : {550, 450}) {
        SCOPED_TRACE(code);
        QDir(local(QString())).removeRecursively();
        const int before = skidx();
        FtpServer::Options o;
        o.refusedFolders = {QStringLiteral("MODIFY")};
        o.refusal = code;
        start(o);
        Recording w;
        open(w);
        expectFailedRun(w, QStringLiteral("エラーコード["), before);
        EXPECT_TRUE(w.lblMsg2->text().endsWith(QStringLiteral(" 東京"))) << w.lblMsg2->text().toStdString();
        // OSAKA alone: its MODIFY is absent, not refused.
        for (int i = 0; i < w.List1->count(); ++i)
            w.List1->item(i)->setCheckState(
                w.List1->item(i)->text() == QStringLiteral("OSAKA") ? Qt::Checked : Qt::Unchecked);
        read(w);
        expectIdle(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
        EXPECT_EQ(skidx(), 1);
        w.reject();
    }
}

// Servers that word things their own way: what the market folder's whole
// listing shows decides. A market without MODIFY is passed over on each;
// one whose MODIFY the server cannot open ends the run, however the server
// says so (Pure-FTPd's "Can't check for file existence", vsftpd's success
// with the folder's own line, words in Japanese, an empty listing of a
// folder the market's listing shows no one may read, or of another
// account's folder that its facts or its refused CWD show); a market the server
// has just listed but then cannot find ends it too, naming the market. A
// market whose ORIGIN holds only an entry named ORIGIN is read as it is,
// and an empty MODIFY is empty however the server words it.
TEST_F(FtpWindow, ServersOfEveryWording) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        const char* failedIn; // the market the run ends in; "" when it imports
        // Made on the server for this case only ("/" at the end: a folder),
        // each in a market of its own (so none imports a price).
        QStringList made = {};
        // A market deleted on the server once the window has listed it.
        const char* goneBeforeRun = "";
    } cases[] = {
        {"Pure-FTPd", [](FtpServer::Options& o) { o.pureFtpd = true; }, ""},
        {"Pure-FTPd, 東京's MODIFY unreadable",
         [](FtpServer::Options& o) {
             o.pureFtpd = true;
             o.refusedFolders = {QStringLiteral("MODIFY")};
         },
         "東京"},
        {"vsftpd", [](FtpServer::Options& o) { o.noMlsd = true; }, ""},
        // cmds_denied=SIZE,MDTM: libcurl's own SIZE before RETR would take
        // the 550 for "no such file".
        {"vsftpd refusing SIZE and MDTM",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.denied = {QStringLiteral("SIZE"), QStringLiteral("MDTM")};
         },
         ""},
        {"vsftpd, 東京's MODIFY unreadable",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableFolders = {QStringLiteral("MODIFY")};
         },
         "東京"},
        {"a Japanese Windows server, names in CP932",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.encoding = QStringLiteral("cp932");
         },
         ""},
        {"a Japanese Windows server, names in CP932, 東京's MODIFY refused",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.encoding = QStringLiteral("cp932");
             o.refusedFolders = {QStringLiteral("MODIFY")};
         },
         "東京"},
        // It refuses UTF-8 but holds UTF-8 names: the markets read as they
        // are, in the list and in a failure.
        {"inetutils ftpd, names in UTF-8", [](FtpServer::Options& o) { o.inetutils = true; }, ""},
        {"inetutils ftpd, 東京's MODIFY refused",
         [](FtpServer::Options& o) {
             o.inetutils = true;
             o.refusedFolders = {QStringLiteral("MODIFY")};
         },
         "東京"},
        // Listed as an empty folder, as ProFTPD without MLSD and Pure-FTPd's
        // LIST list a folder the account cannot read; only the market's
        // listing shows it ("d---------", "d-wx-wx-wx", "d-wx--x--x").
        {"ProFTPD without MLSD, 東京's MODIFY unreadable",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("MODIFY")};
         },
         "東京"},
        {"ProFTPD without MLSD, 東京's MODIFY written and entered but not read",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("MODIFY:333")};
         },
         "東京"},
        {"ProFTPD without MLSD, the market 東京 unreadable",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("東京")};
         },
         "東京"},
        {"Pure-FTPd's LIST, 東京's MODIFY unreadable",
         [](FtpServer::Options& o) {
             o.pureFtpd = true;
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("MODIFY:311")};
         },
         "東京"},
        // Another account's folder (root's, 0700), listed as empty; its line
        // in the listing above shows its owner's read permission. Its MLST
        // facts, or without MLST its refused CWD, end the run.
        {"ProFTPD without MLSD, 東京's MODIFY another account's",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.otherAccounts = {QStringLiteral("MODIFY")};
         },
         "東京"},
        {"ProFTPD without MLSD, the market 東京 another account's",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.otherAccounts = {QStringLiteral("東京")};
         },
         "東京"},
        {"a server without MLST, 東京's MODIFY another account's",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noMlst = true;
             o.otherAccounts = {QStringLiteral("MODIFY")};
         },
         "東京"},
        {"IIS, detailed replies", [](FtpServer::Options& o) { o.iisDetailed = true; }, ""},
        {"a missing folder answered 450", [](FtpServer::Options& o) { o.absentCode = 450; }, ""},
        // Listed, but not there when asked for.
        {"a market listed that is not there",
         [](FtpServer::Options& o) { o.forged = {QStringLiteral("d:幻")}; }, "幻"},
        // Gone by the time of the run, on a server that lists a missing
        // folder as an empty one.
        {"Pure-FTPd's LIST, a market gone by the time of the run",
         [](FtpServer::Options& o) {
             o.pureFtpd = true;
             o.noMlsd = true;
         },
         "NAGOYA",
         {"SEIKA-SHIJYO/NAGOYA/ORIGIN/n.csv"},
         "NAGOYA"},
        // The only entry bears the folder's name: not vsftpd's answer for a
        // folder it cannot open, which is the folder's line in its market's
        // listing.
        {"vsftpd, NAGOYA's ORIGIN holding only a folder ORIGIN",
         [](FtpServer::Options& o) { o.noMlsd = true; },
         "",
         {"SEIKA-SHIJYO/NAGOYA/ORIGIN/ORIGIN/"}},
        {"vsftpd, NAGOYA's ORIGIN holding only a file ORIGIN",
         [](FtpServer::Options& o) { o.noMlsd = true; },
         "",
         {"SEIKA-SHIJYO/NAGOYA/ORIGIN/ORIGIN"}},
        {"MLSD, NAGOYA's ORIGIN holding only a folder ORIGIN",
         [](FtpServer::Options&) {},
         "",
         {"SEIKA-SHIJYO/NAGOYA/ORIGIN/ORIGIN/"}},
        {"NAGOYA's MODIFY empty, answered 450 No files found",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noFilesFound = 450;
         },
         "",
         {"SEIKA-SHIJYO/NAGOYA/MODIFY/"}},
        {"NAGOYA's MODIFY empty, answered 550 No files found.",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noFilesFound = 550;
         },
         "",
         {"SEIKA-SHIJYO/NAGOYA/MODIFY/"}},
        {"NAGOYA's MODIFY empty, listed as . and .. alone",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.dotLines = true;
         },
         "",
         {"SEIKA-SHIJYO/NAGOYA/MODIFY/"}},
    };
    const QDir h(home.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(local(QString())).removeRecursively();
        const int before = skidx();
        QStringList markets = {QStringLiteral("OSAKA"), QStringLiteral("東京")};
        for (const QString& m : c.made) {
            if (m.endsWith(QLatin1Char('/'))) {
                h.mkpath(m);
            } else {
                h.mkpath(QFileInfo(h.filePath(m)).path());
                writeFile(h.filePath(m), "0");
            }
            if (!markets.contains(m.section(QLatin1Char('/'), 1, 1)))
                markets << m.section(QLatin1Char('/'), 1, 1);
        }
        FtpServer::Options o;
        c.set(o);
        start(o);
        Recording w;
        open(w);
        const QString failedIn = QString::fromUtf8(c.failedIn);
        if (o.forged.size()) markets << o.forged[0].mid(2);
        markets.sort();
        EXPECT_EQ(items(w), markets);
        if (*c.goneBeforeRun)
            ASSERT_TRUE(QDir(h.filePath(QStringLiteral("SEIKA-SHIJYO/") + QString::fromUtf8(c.goneBeforeRun)))
                            .removeRecursively());
        if (failedIn.isEmpty()) {
            tickAll(w);
            read(w);
            expectIdle(w);
            EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
            EXPECT_EQ(skidx(), 4);
            EXPECT_EQ(files(local(QString())), (QStringList{"OSAKA/ORIGIN/o.csv", "東京/MODIFY/m.csv",
                                                            "東京/ORIGIN/a.CSV", "東京/ORIGIN/b.csv"}));
        } else {
            expectFailedRun(w, QString(), before);
            EXPECT_TRUE(w.lblMsg2->text().endsWith(QLatin1Char(' ') + failedIn))
                << w.lblMsg2->text().toStdString();
        }
        w.reject();
        for (const QString& m : c.made)
            QDir(h.filePath(m.section(QLatin1Char('/'), 0, 1))).removeRecursively();
    }
}

// A market folder the server cannot open is no market: the list is not
// read, and the root folder never shows as one.
TEST_F(FtpWindow, UnreadableMarketFolder) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
    } cases[] = {
        {"vsftpd",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableFolders << QStringLiteral("SEIKA-SHIJYO");
         }},
        {"refused", [](FtpServer::Options& o) { o.refusedFolders << QStringLiteral("SEIKA-SHIJYO"); }},
        // Listed as an empty folder; the log-in folder's listing shows that
        // no one may read it.
        {"ProFTPD without MLSD",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty << QStringLiteral("SEIKA-SHIJYO");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpServer::Options o;
        c.set(o);
        start(o);
        Recording w;
        open(w);
        EXPECT_EQ(w.List1->count(), 0);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("接続に失敗しました。"));
        EXPECT_FALSE(w.cmdRead->isEnabled());
        w.reject();
    }
}

// Servers that refuse UTF-8, with a price file of a Japanese name: fetched
// under the name it reads as, and imported. A Japanese Windows server's names
// are CP932; inetutils ftpd holds UTF-8 names, read as they are.
TEST_F(FtpWindow, Cp932PriceFileName) {
    const QDir h(home.path());
    ASSERT_TRUE(QFile::rename(h.filePath(QStringLiteral("SEIKA-SHIJYO/東京/MODIFY/m.csv")),
                              h.filePath(QStringLiteral("SEIKA-SHIJYO/東京/MODIFY/修正価格.csv"))));
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
    } cases[] = {
        {"a Japanese Windows server (CP932)", [](FtpServer::Options& o) { o.encoding = QStringLiteral("cp932"); }},
        {"inetutils ftpd (UTF-8 names)", [](FtpServer::Options& o) { o.inetutils = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpServer::Options o;
        c.set(o);
        start(o);
        Recording w;
        open(w);
        EXPECT_EQ(items(w), (QStringList{QStringLiteral("OSAKA"), QStringLiteral("東京")}));
        tickAll(w);
        read(w);
        expectIdle(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
        EXPECT_EQ(skidx(), 4);
        EXPECT_EQ(files(local(QString())),
                  (QStringList{"OSAKA/ORIGIN/o.csv", QStringLiteral("東京/MODIFY/修正価格.csv"), "東京/ORIGIN/a.CSV",
                               "東京/ORIGIN/b.csv"}));
        EXPECT_TRUE(w.lines.contains(QStringLiteral("[修正価格.csv]転送中"))) << w.lines.join('|').toStdString();
        w.reject();
    }
}

// "中止" while a file's data flows: that file completes, nothing after it is
// fetched, nothing imported, and the run says it was stopped; closing is
// refused meanwhile by every way.
TEST_F(FtpWindow, AbortAndCloseWhileBusy) {
    start();
    // Big enough for their data to be seen flowing, at loopback speed.
    const QByteArray big = csv(1, QStringLiteral("東京")) + QByteArray(48 * 1024 * 1024, ' ');
    for (const char* f : {"a.CSV", "b.csv"})
        writeFile(QDir(home.path()).filePath(QStringLiteral("SEIKA-SHIJYO/東京/ORIGIN/") + f), big);
    Recording w;
    open(w);
    for (int i = 0; i < w.List1->count(); ++i)
        if (w.List1->item(i)->text() == QStringLiteral("東京")) w.List1->item(i)->setCheckState(Qt::Checked);
    QVector<bool> visible;
    // The clicks come while a file's data flows: part of it, less than
    // half, in the hidden file the fetch writes beside its target.
    QStringList whole; // the files fetched by then, and the one flowing
    QTimer flowing;
    flowing.setInterval(5);
    QObject::connect(&flowing, &QTimer::timeout, &w, [&] {
        QString part;
        for (const QString& f : files(local(QString()))) {
            const qint64 size = QFileInfo(local(f)).size();
            if (f.endsWith(QStringLiteral(".part")) && size > 0 && size < big.size() / 2) part = f;
        }
        if (part.isEmpty()) return;
        flowing.stop();
        for (const QString& f : files(local(QString())))
            if (!f.endsWith(QStringLiteral(".part"))) whole << f;
        const QString name = part.section(QLatin1Char('/'), -1);
        whole << part.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/') + name.mid(1, name.size() - 6);
        whole.sort();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        visible << w.isVisible();
        QTest::keyClick(&w, Qt::Key_Escape);
        visible << w.isVisible();
        w.close();
        visible << w.isVisible();
        QTest::mouseClick(w.cmdRead, Qt::LeftButton);
    });
    w.onLine = [&](const QString& t) {
        if (t.endsWith(QStringLiteral("]転送中")) && !flowing.isActive() && visible.isEmpty()) flowing.start();
    };
    read(w);
    EXPECT_FALSE(flowing.isActive()) << "clicked while a file's data flowed";
    expectIdle(w);
    EXPECT_EQ(visible, (QVector<bool>{true, true, true}));
    // The flowing file whole, nothing after it, no part left.
    EXPECT_EQ(files(local(QString())), whole);
    for (const QString& f : whole)
        EXPECT_EQ(QFileInfo(local(f)).size(),
                  QFileInfo(QDir(home.path()).filePath(QStringLiteral("SEIKA-SHIJYO/") + f)).size())
            << f.toStdString();
    EXPECT_EQ(skidx(), 1);
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("中止しました。"));
    EXPECT_TRUE(w.lblMsg2->isVisible());
    EXPECT_EQ(w.lblMsg2->text(), QStringLiteral("市況データは取り込んでいません。"));
    EXPECT_FALSE(w.lines.contains(QStringLiteral("読み込み完了")));
    EXPECT_FALSE(w.lines.contains(QStringLiteral("材料マスターを更新しています")));
}

// 中止 while the server is slow to answer a market's listing or a price
// file's RETR (its answer held back), or never answers it: the wait ends at
// the click, and the run ends within seconds saying it was stopped, never
// that the connection failed. Nothing is imported.
TEST_F(FtpWindow, AbortEndsAWaitForTheServer) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        QByteArray wait; // the command log's word once the wait has begun
    } cases[] = {
        {"the market's MLSD answer held",
         [](FtpServer::Options& o) { o.holds = {QStringLiteral("MLSD 東京:20")}; }, "HOLD\n"},
        {"the market's LIST answer held",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.holds = {QStringLiteral("LIST 東京:20")};
         },
         "HOLD\n"},
        {"the market's MLSD never answered", [](FtpServer::Options& o) { o.stalls = {QStringLiteral("MLSD 東京:1")}; },
         "STALL\n"},
        {"a price file's RETR answer held", [](FtpServer::Options& o) { o.holds = {QStringLiteral("RETR a.CSV:20")}; },
         "HOLD\n"},
        {"a price file's RETR never answered",
         [](FtpServer::Options& o) { o.stalls = {QStringLiteral("RETR a.CSV:1")}; }, "STALL\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(local(QString())).removeRecursively();
        const int before = skidx();
        const QTemporaryDir logs;
        FtpServer::Options o;
        c.set(o);
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        Recording w;
        open(w);
        for (int i = 0; i < w.List1->count(); ++i)
            if (w.List1->item(i)->text() == QStringLiteral("東京")) w.List1->item(i)->setCheckState(Qt::Checked);
        QElapsedTimer sinceClick;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, &w, [&] {
            if (!readFile(o.commandLog).contains(c.wait)) return;
            watch.stop();
            sinceClick.start();
            QTest::mouseClick(w.cmdRead, Qt::LeftButton);
        });
        w.lines.clear();
        watch.start();
        read(w);
        const qint64 ms = sinceClick.isValid() ? sinceClick.elapsed() : -1;
        EXPECT_FALSE(watch.isActive()) << "clicked while the server kept its answer";
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 3000) << "the run ended within seconds of the click";
        expectIdle(w);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("中止しました。"));
        EXPECT_TRUE(w.lblMsg2->isVisible());
        EXPECT_EQ(w.lblMsg2->text(), QStringLiteral("市況データは取り込んでいません。"));
        EXPECT_FALSE(w.lines.contains(QStringLiteral("接続に失敗しました。"))) << w.lines.join('|').toStdString();
        EXPECT_FALSE(w.lines.contains(QStringLiteral("読み込み完了")));
        EXPECT_FALSE(w.lines.contains(QStringLiteral("材料マスターを更新しています")));
        EXPECT_EQ(skidx(), before);
        w.reject();
    }
}

// A server that lists with "ls -l" only, owner and group as numbers: the
// same markets and files as from any other server.
TEST_F(FtpWindow, NumericOwnerListing) {
    FtpServer::Options o;
    o.numericOwner = true;
    o.noMlsd = true;
    start(o);
    Recording w;
    open(w);
    EXPECT_EQ(items(w), (QStringList{"OSAKA", "東京"}));
    tickAll(w);
    read(w);
    expectIdle(w);
    EXPECT_EQ(files(local(QString())), (QStringList{"OSAKA/ORIGIN/o.csv", "東京/MODIFY/m.csv",
                                                    "東京/ORIGIN/a.CSV", "東京/ORIGIN/b.csv"}));
    EXPECT_EQ(skidx(), 4);
    EXPECT_FALSE(server->log().contains(QStringLiteral("MLSD")));
}

// A double-click on 読み込み is one click: its second half, arriving while
// the run waits for the server, does not stop it (no 中止), so the run
// imports as one click's run does.
TEST_F(FtpWindow, DoubleClickRunsOnce) {
    start();
    Recording w;
    open(w);
    tickAll(w);
    bool second = false;
    QTimer::singleShot(0, &w, [&] {
        second = w.busy();
        QTest::mouseDClick(w.cmdRead, Qt::LeftButton);
        QTest::mouseRelease(w.cmdRead, Qt::LeftButton);
    });
    read(w);
    expectIdle(w);
    EXPECT_TRUE(second) << "the second half came during the run";
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了"));
    EXPECT_EQ(w.lines.count(QStringLiteral("材料マスターを更新しています")), 1);
    EXPECT_EQ(skidx(), 4);
}

// No market ticked: the run says so and does nothing: no connection, the
// local copy, SKIDX and the prices as they were.
TEST_F(FtpWindow, NoMarketTicked) {
    start();
    QDir().mkpath(local(QStringLiteral("OLD/ORIGIN")));
    writeFile(local(QStringLiteral("OLD/ORIGIN/old.csv")), csv(9, QStringLiteral("古")));
    const QVariant price = Db::scalar(QStringLiteral("SELECT SIKYOU FROM ZMASTER WHERE ID = ?"), {cabbage});
    Recording w;
    open(w);
    const int logIns = server->log().count(QStringLiteral("USER"));
    w.lines.clear();
    read(w);
    expectIdle(w);
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("市場が選択されていません。"));
    EXPECT_FALSE(w.lblMsg2->isVisible());
    EXPECT_FALSE(w.lines.contains(QStringLiteral("読み込み完了")));
    EXPECT_EQ(files(local(QString())), QStringList{"OLD/ORIGIN/old.csv"});
    EXPECT_EQ(skidx(), 1);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT SIKYOU FROM ZMASTER WHERE ID = ?"), {cabbage}), price);
    EXPECT_EQ(server->log().count(QStringLiteral("USER")), logIns);
}

} // namespace

namespace {

// The selection list's 市況取込 opens a new window each time, modally; one
// that cannot connect stays open with its two lines until closed.
TEST_F(FtpWindow, OpenedThroughTheLink) {
    WindowLinks::links() = {};
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().marketPrices);
    gShikyouHost = QStringLiteral("bad host");
    QStringList seen;
    onModal<frmFTP>([&](frmFTP* f) {
        QTRY_VERIFY(!f->busy());
        seen << f->lblMsg->text() << f->lblMsg2->text();
        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
    });
    WindowLinks::links().marketPrices(nullptr);
    EXPECT_EQ(seen, (QStringList{"接続に失敗しました。", "ホスト名エラー[11001]"}));
    EXPECT_FALSE(basSub::GetSetting("WINPOS", "FTP").isEmpty());
    WindowLinks::links() = {};
}

} // namespace

