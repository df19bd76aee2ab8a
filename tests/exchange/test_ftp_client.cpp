// The FTP client against a real pyftpdlib server on 127.0.0.1.
#include "exchange/FtpClient.h"

#include "calc/QtPrint.h"
#include "data/Codec.h"
#include "support/Files.h"
#include "support/FtpServer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ListCase {
    const char* line;
    bool ok;
    const char* name;
    const char* attr;
    qint64 size;
};

TEST(FtpListing, UnixAndDosLines) {
    const ListCase cases[] = {
        {"drwxr-xr-x   2 owner    group        4096 Jan 01 12:00 TOKYO", true, "TOKYO", "drwxr-xr-x", 4096},
        {"-rw-r--r--   1 owner    group        1234 Dec 12  2025 a.csv", true, "a.csv", "-rw-r--r--", 1234},
        // blanks inside a name and a name of a lone blank-separated word survive
        {"-rw-r--r--   1 owner    group          10 Jan 01 00:00 two  blanks.csv", true, "two  blanks.csv",
         "-rw-r--r--", 10},
        // no group column
        {"-rw-r--r--   1 owner          77 Jan 01 00:00 x.csv", true, "x.csv", "-rw-r--r--", 77},
        {"lrwxrwxrwx   1 owner    group           5 Jan 01 00:00 link -> target", true, "link", "lrwxrwxrwx",
         5},
        // owner and group as numbers (many Linux servers list them so): the
        // size is the number before the date, not the group
        {"-rw-r--r--    1 1001     1001         3000 Dec 13 00:25 R3.jpg", true, "R3.jpg", "-rw-r--r--",
         3000},
        {"-rw-r--r--    1 0        0            3000 Dec 13  2025 K1.jpg", true, "K1.jpg", "-rw-r--r--",
         3000},
        {"-rw-r--r--    1 1001         3000 Dec 13 00:25 nogroup.jpg", true, "nogroup.jpg", "-rw-r--r--",
         3000},
        {"-rw-r--r--    1 ftp      1001     12345678 Mar  5 09:07 big.xls", true, "big.xls", "-rw-r--r--",
         12345678},
        {"-rw-r--r--    1 1001     1001     12345678 Mar  5  2024 a b  c.xls", true, "a b  c.xls",
         "-rw-r--r--", 12345678},
        // leading blanks are part of the name: one blank ends the date
        {"-rw-r--r--    1 1001     1001           10 Dec 13 00:25   lead.jpg", true, "  lead.jpg",
         "-rw-r--r--", 10},
        {"-rw-r--r--    1 1001     1001           10 Dec 13  2025  lead.jpg", true, " lead.jpg", "-rw-r--r--",
         10},
        // a name that looks like a date and a size
        {"-rw-r--r--    1 1001     1001           10 Dec 13 00:25 99 Dec 13 00:25 x", true,
         "99 Dec 13 00:25 x", "-rw-r--r--", 10},
        {"lrwxrwxrwx    1 0        0               5 Dec 13 00:25 a -> b", true, "a", "lrwxrwxrwx", 5},
        {"drwxr-xr-x    2 1001     1001         4096 Dec 13 00:25 TOKYO", true, "TOKYO", "drwxr-xr-x", 4096},
        {"drwxr-xr-x    2 1001     1001         4096 Dec 13  2025 市場 A", true, "市場 A", "drwxr-xr-x",
         4096},
        // devices carry "major, minor" in the size's place
        {"crw-rw-rw-    1 0        0          1,   3 Dec 13 00:25 null", true, "null", "crw-rw-rw-", 0},
        {"brw-rw----    1 root     disk       8,0 Dec 13  2025 sda", true, "sda", "brw-rw----", 0},
        {"-rw-r--r--+   1 1001     1001           10 Dec 13 00:25 acl.jpg", true, "acl.jpg", "-rw-r--r--",
         10},
        {"-rw-r--r--    1 1001     1001           10 Dec 13 00:25 ", false, "", "", 0},
        {"-rw-r--r--    1 1001     1001           10 Dec 13 00:25", false, "", "", 0},
        {"-rw-r--r--    1 1001     1001           10 Foo 13 00:25 x", false, "", "", 0},
        {"-rw-r--r--    1 1001     1001           10 Dec 32 00:25 x", false, "", "", 0},
        {"-rw-r--r--    x 1001     1001           10 Dec 13 00:25 x", false, "", "", 0},
        {"drwxr-xr-x    2 0        0            4096 Dec 13 00:25 ..", false, "", "", 0},
        {"01-02-23  10:15AM       <DIR>          OSAKA", true, "OSAKA", "drwxr-xr-x", 0},
        {"01-02-23  10:15PM                 2048 b c.csv", true, "b c.csv", "-rw-r--r--", 2048},
        {"total 12", false, "", "", 0},
        {"", false, "", "", 0},
        {"drwxr-xr-x   2 owner    group        4096 Jan 01 12:00 .", false, "", "", 0},
        {"garbage line", false, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FtpEntry e;
        ASSERT_EQ(FtpClient::ParseListLine(QString::fromUtf8(c.line), e), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(e.name, QString::fromUtf8(c.name));
        EXPECT_EQ(e.attr, QString::fromUtf8(c.attr));
        EXPECT_EQ(e.size, c.size);
        EXPECT_EQ(e.isDir, e.attr.startsWith(QLatin1Char('d')));
    }
}

TEST(FtpListing, MlsdLines) {
    const ListCase cases[] = {
        {"type=dir;modify=20260101000000;perm=el; 東京 市場", true, "東京 市場", "drwxr-xr-x", 0},
        {"modify=20260101000000;size=350;type=file;unix.mode=0600; a.CSV", true, "a.CSV", "-rw-------", 350},
        // fact names in any case (RFC 3659), as some servers send them
        {"Type=file;Size=1234;Modify=20260101000000;UNIX.mode=0640; Caps.csv", true, "Caps.csv", "-rw-r-----",
         1234},
        {"type=cdir; .", false, "", "", 0},
        {"type=pdir; ..", false, "", "", 0},
        {"type=file;size=1;", false, "", "", 0},
        // the size fact is optional: a size unknown, never 0
        {"type=file;modify=20260101000000; nosize.jpg", true, "nosize.jpg", "-rw-r--r--", -1},
        {"type=file;size=;modify=20260101000000; blank.jpg", true, "blank.jpg", "-rw-r--r--", -1},
        {"no facts here", false, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FtpEntry e;
        ASSERT_EQ(FtpClient::ParseMlsdLine(QString::fromUtf8(c.line), e), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(e.name, QString::fromUtf8(c.name));
        EXPECT_EQ(e.attr, QString::fromUtf8(c.attr));
        EXPECT_EQ(e.size, c.size);
    }
}

TEST(FtpListing, BareNamesAndPatterns) {
    for (const char* ok : {"a.csv", "東京.CSV", "x y.csv", "a..b"})
        EXPECT_TRUE(FtpClient::IsBareName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "../a.csv", "a/b.csv", "a\\b.csv", ".hidden.csv", "a\r\nDELE x"})
        EXPECT_FALSE(FtpClient::IsBareName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(FtpClient::MatchPattern(QStringLiteral("A.CSV"), QStringLiteral("*.csv")));
    EXPECT_TRUE(FtpClient::MatchPattern(QStringLiteral("b.Csv"), QStringLiteral("*.csv")));
    EXPECT_FALSE(FtpClient::MatchPattern(QStringLiteral("a.csv.part"), QStringLiteral("*.csv")));
    EXPECT_FALSE(FtpClient::MatchPattern(QStringLiteral("acsv"), QStringLiteral("*.csv")));
}

class FtpClientServer : public ::testing::Test {
  protected:
    QTemporaryDir home, local;
    std::unique_ptr<FtpServer> server;

    void start(FtpServer::Options o = {}) {
        o.accounts.push_back({QStringLiteral("user"), QStringLiteral("s3cret"), home.path()});
        server = std::make_unique<FtpServer>(o);
        ASSERT_TRUE(server->started());
    }
    QString at(const QString& n) const { return QDir(local.path()).filePath(n); }
    QString remote(const QString& n) const { return QDir(home.path()).filePath(n); }
    // Clicks 中止 on c (Abort) once the server's command log shows line,
    // while an operation runs; watch stays active where it never did.
    static void abortAt(QTimer& watch, FtpClient& c, const QString& log, const QByteArray& line) {
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&watch, &c, line, log] {
            if (!readFile(log).contains(line)) return;
            watch.stop();
            c.Abort();
        });
        watch.start();
    }
};

// Store, list, fetch, rename, delete on one log-in, with a Japanese name and
// a name with blanks; passive (MLSD listing) and then active (LIST listing).
TEST_F(FtpClientServer, StoreListFetchRenameDelete) {
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive, MLSD" : "active, LIST");
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        FtpServer::Options o;
        o.noMlsd = !passive;
        start(o);
        QDir(home.path()).mkdir(QStringLiteral("市場 A"));
        QByteArray body(300000, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 7);
        writeFile(at(QStringLiteral("src.bin")), body);

        FtpClient c;
        c.setPassive(passive);
        int progress = 0;
        c.onProgress = [&](qint64 done, qint64 total) {
            if (total > 0 && done <= total) ++progress;
        };
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")))
            << c.lastError().text.toStdString();
        EXPECT_TRUE(c.LoggedIn());
        ASSERT_TRUE(c.Store(QStringLiteral("市場 A/値 段.csv"), at(QStringLiteral("src.bin"))))
            << c.lastError().text.toStdString();
        EXPECT_EQ(readFile(remote(QStringLiteral("市場 A/値 段.csv"))), body);

        QVector<FtpEntry> es;
        ASSERT_TRUE(c.List(QString(), es)) << c.lastError().text.toStdString();
        ASSERT_EQ(es.size(), 1);
        EXPECT_EQ(es[0].name, QStringLiteral("市場 A"));
        EXPECT_TRUE(es[0].attr.startsWith(QLatin1Char('d')));
        ASSERT_TRUE(c.List(QStringLiteral("市場 A"), es));
        ASSERT_EQ(es.size(), 1);
        EXPECT_EQ(es[0].name, QStringLiteral("値 段.csv"));
        EXPECT_EQ(es[0].size, body.size());
        EXPECT_FALSE(es[0].isDir);

        writeFile(at(QStringLiteral("got.csv")), "old");
        ASSERT_TRUE(c.Fetch(QStringLiteral("市場 A/値 段.csv"), at(QStringLiteral("got.csv"))));
        EXPECT_EQ(readFile(at(QStringLiteral("got.csv"))), body);
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "no temporary file left";

        ASSERT_TRUE(c.Rename(QStringLiteral("市場 A/値 段.csv"), QStringLiteral("新.csv")));
        EXPECT_TRUE(QFile::exists(remote(QStringLiteral("新.csv"))));
        ASSERT_TRUE(c.Delete(QStringLiteral("新.csv")));
        EXPECT_FALSE(QFile::exists(remote(QStringLiteral("新.csv"))));
        // Everything so far on the log-in's one connection (its log comes
        // when it comes: no limit of the test's own).
        QString log;
        while (!log.contains(QStringLiteral("DELE")) && server->running()) {
            QThread::msleep(10);
            log = server->log();
        }
        EXPECT_EQ(log.count(QStringLiteral("session opened")), 1) << log.toStdString();
        EXPECT_FALSE(c.Delete(QStringLiteral("新.csv")));
        EXPECT_GE(c.lastError().number, 20000);

        // A missing folder is refused as such; the log-in goes on.
        EXPECT_FALSE(c.List(QStringLiteral("nothing"), es));
        EXPECT_EQ(c.ListAgreed(QStringLiteral("nothing"), es), FtpClient::FolderState::Absent);
        EXPECT_TRUE(c.List(QString(), es));
        EXPECT_EQ(c.ListAgreed(QString(), es), FtpClient::FolderState::Listed);
        EXPECT_EQ(es.size(), 1);

        EXPECT_GT(progress, 0);
        EXPECT_FALSE(c.Busy());
        c.LogOut();
        EXPECT_FALSE(server->log().contains(QStringLiteral("s3cret")));
        EXPECT_FALSE(c.LoggedIn());
        EXPECT_FALSE(c.List(QString(), es));
        EXPECT_EQ(c.lastError().number, FtpClient::kLostConnection);
        server.reset();
    }
}

// Whether a folder or a file is there, told the same on servers that word
// it each their own way: the server's words where they plainly say "no such
// file", else the whole listing of the folder above. A folder that listing
// shows but that cannot be listed itself (refused, answered with success
// and only its own line, as vsftpd does, or listed as empty while the
// listing above shows no one may read it, as ProFTPD without MLSD and
// Pure-FTPd's LIST do) is refused, never empty; a missing folder that a
// server lists as an empty one is absent. An empty folder is empty however
// the server words it ("No files found", "." and ".." alone); a folder
// holding one entry of its own name is listed, and so is one whose path
// holds words of failure that the server repeats.
TEST_F(FtpClientServer, AbsentAndRefusedOnEveryServer) {
    using FS = FtpClient::FolderState;
    // plain: STAT of a missing file in a folder that cannot be listed says
    // plainly there is none; elsewhere nothing tells.
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool plain = false;
    } servers[] = {
        {"pyftpdlib", [](FtpServer::Options& o) { o.refusedFolders = {QStringLiteral("R")}; }, true},
        {"pyftpdlib refusing with 450",
         [](FtpServer::Options& o) {
             o.refusedFolders = {QStringLiteral("R")};
             o.refusal = 450;
             o.absentCode = 450;
             o.sizeNoSuchFile = true;
         },
         true},
        // Only SIZE tells a file in a folder that cannot be listed.
        {"SIZE saying there is no such file, no STAT",
         [](FtpServer::Options& o) {
             o.refusedFolders = {QStringLiteral("R")};
             o.sizeNoSuchFile = true;
             o.noStat = true;
         },
         true},
        {"Pure-FTPd",
         [](FtpServer::Options& o) {
             o.pureFtpd = true;
             o.refusedFolders = {QStringLiteral("R")};
         }},
        {"vsftpd",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableFolders = {QStringLiteral("R")};
             o.statForm = QStringLiteral("empty");
         }},
        {"vsftpd, no STAT",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noStat = true;
             o.unreadableFolders = {QStringLiteral("R")};
         }},
        {"a Japanese Windows server",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.refusedFolders = {QStringLiteral("R")};
         }},
        {"IIS, detailed replies",
         [](FtpServer::Options& o) {
             o.iisDetailed = true;
             o.noMlsd = true;
             o.refusedFolders = {QStringLiteral("R")};
         },
         true},
        {"a Japanese Windows server, detailed replies, names in CP932",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.iisDetailed = true;
             o.encoding = QStringLiteral("cp932");
             o.refusedFolders = {QStringLiteral("R")};
         }},
        {"ProFTPD without MLSD, R of mode 000",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("R")};
         },
         true},
        {"ProFTPD without MLSD, R of mode 333",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("R:333")};
         },
         true},
        {"Pure-FTPd's LIST",
         [](FtpServer::Options& o) {
             o.pureFtpd = true;
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("R:311")};
         }},
        // R belongs to another account (root's, 0700): listed as empty, its
        // line in the listing above shows its owner's read permission. Its
        // MLST facts tell, or, without MLST, its refused CWD; the empty E
        // stays empty on both.
        {"ProFTPD without MLSD, R another account's",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.otherAccounts = {QStringLiteral("R")};
         }},
        {"a server without MLST, R another account's",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noMlst = true;
             o.otherAccounts = {QStringLiteral("R")};
         }},
        {"a server without MLST, R another account's, answered 450 No files found",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noMlst = true;
             o.noFilesFound = 450;
             o.otherAccounts = {QStringLiteral("R")};
         }},
        {"an empty folder answered 450 No files found",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noFilesFound = 450;
             o.refusedFolders = {QStringLiteral("R")};
         },
         true},
        {"an empty folder answered 550 No files found.",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noFilesFound = 550;
             o.refusedFolders = {QStringLiteral("R")};
         },
         true},
        {"ls -la",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.dotLines = true;
             o.refusedFolders = {QStringLiteral("R")};
         },
         true},
        {"FileZilla Server, repeating the path",
         [](FtpServer::Options& o) {
             o.echoPath = true;
             o.refusedFolders = {QStringLiteral("R")};
         },
         true},
        {"FileZilla Server, repeating the path, LIST",
         [](FtpServer::Options& o) {
             o.echoPath = true;
             o.noMlsd = true;
             o.refusedFolders = {QStringLiteral("R")};
         },
         true},
    };
    QDir h(home.path());
    h.mkpath(QStringLiteral("A/ORIGIN"));
    h.mkpath(QStringLiteral("E"));
    h.mkpath(QStringLiteral("R"));
    writeFile(remote(QStringLiteral("A/ORIGIN/a.csv")), "0123456789");
    writeFile(remote(QStringLiteral("R/r.csv")), "0123456789");
    writeFile(remote(QStringLiteral("f.txt")), "0123");
    const QString failing = QStringLiteral("fail/can't-cannot_denied,unable");
    h.mkpath(failing);
    writeFile(remote(failing + QStringLiteral("/x.csv")), "0");
    h.mkpath(QStringLiteral("O/ORIGIN/ORIGIN")); // a folder holding one folder of its name
    h.mkpath(QStringLiteral("O/MODIFY"));
    writeFile(remote(QStringLiteral("O/MODIFY/MODIFY")), "0"); // and one file
    const struct {
        const char* folder;
        FS state;
        int entries;
    } folders[] = {
        {"A", FS::Listed, 1},
        {"A/ORIGIN", FS::Listed, 1},
        {"E", FS::Listed, 0},
        {"none", FS::Absent, 0},
        {"A/MODIFY", FS::Absent, 0},
        {"none/ORIGIN", FS::Absent, 0},
        {"f.txt", FS::Absent, 0},
        {"R", FS::Failed, 0},
        {"", FS::Listed, 6},
        {"fail", FS::Listed, 1},
        {"fail/can't-cannot_denied,unable", FS::Listed, 1},
        {"O/ORIGIN", FS::Listed, 1},
        {"O/MODIFY", FS::Listed, 1},
    };
    const struct {
        const char* file;
        RemoteFile::Answer answer;
    } files[] = {
        {"f.txt", RemoteFile::Sized},          {"none.txt", RemoteFile::Absent},
        {"A/ORIGIN/a.csv", RemoteFile::Sized}, {"A/ORIGIN/none.csv", RemoteFile::Absent},
        {"none/none.csv", RemoteFile::Absent}, {"R/none.csv", RemoteFile::NoAnswer},
    };
    for (const auto& srv : servers) {
        SCOPED_TRACE(srv.what);
        FtpServer::Options o;
        srv.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        for (const auto& k : folders) {
            SCOPED_TRACE(k.folder);
            QVector<FtpEntry> es;
            EXPECT_EQ(c.ListAgreed(QString::fromUtf8(k.folder), es), k.state)
                << c.lastError().text.toStdString();
            EXPECT_EQ(es.size(), k.entries);
            if (k.state == FS::Failed) {
                EXPECT_TRUE(c.lastError().unknown());
                EXPECT_FALSE(c.lastError().retry());
            }
        }
        for (const auto& k : files) {
            SCOPED_TRACE(k.file);
            const RemoteFile f = c.Examine(QString::fromUtf8(k.file));
            const RemoteFile::Answer want =
                k.answer == RemoteFile::NoAnswer && srv.plain ? RemoteFile::Absent : k.answer;
            EXPECT_EQ(f.answer, want) << c.lastError().text.toStdString();
            EXPECT_EQ(f.answer == RemoteFile::NoAnswer, c.lastError().unknown());
        }
        c.LogOut();
        server.reset();
    }
}

// An empty log-in folder: no folder above shows it, so its own facts (MLST,
// which ProFTPD carries out even where it does not offer it) tell whether
// the account may read it. One no one may read is refused; one that may be
// read is empty, on servers without MLST or without a mode in its facts too.
TEST_F(FtpClientServer, AnEmptyLogInFolder) {
    using FS = FtpClient::FolderState;
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        FS state;
    } cases[] = {
        {"ProFTPD without MLSD, written and entered but not read (333)",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral(".:333")};
         },
         FS::Failed},
        {"ProFTPD without MLSD, entered but not read (311)",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral(".:311")};
         },
         FS::Failed},
        {"ProFTPD without MLSD, readable",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.unreadableEmpty = {QStringLiteral("elsewhere")};
         },
         FS::Listed},
        // "450 No files found" is an empty folder here as elsewhere, unless
        // the log-in folder's facts say no one may read it.
        {"without MLST, answered 450 No files found",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noFilesFound = 450;
         },
         FS::Listed},
        {"ProFTPD without MLSD, 450 No files found, not read (333)",
         [](FtpServer::Options& o) {
             o.noMlsd = true;
             o.noFilesFound = 450;
             o.unreadableEmpty = {QStringLiteral(".:333")};
         },
         FS::Failed},
        {"vsftpd, without MLST", [](FtpServer::Options& o) { o.noMlsd = true; }, FS::Listed},
        {"pyftpdlib", [](FtpServer::Options&) {}, FS::Listed},
        {"Pure-FTPd", [](FtpServer::Options& o) { o.pureFtpd = true; }, FS::Listed},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        QVector<FtpEntry> es;
        EXPECT_EQ(c.ListAgreed(QString(), es), k.state) << c.lastError().text.toStdString();
        EXPECT_TRUE(es.isEmpty());
        if (k.state == FS::Failed) {
            EXPECT_TRUE(c.lastError().unknown());
            EXPECT_FALSE(c.lastError().retry());
        }
        c.LogOut();
        server.reset();
    }
}

// A server whose names are not UTF-8: a name read from its listing is asked
// for again byte for byte, and shown as CP932.
TEST_F(FtpClientServer, NamesGoBackAsTheServerSentThem) {
    FtpServer::Options o;
    o.encoding = QStringLiteral("cp932");
    o.japanese = true;
    start(o);
    QDir(home.path()).mkpath(QStringLiteral("青果/表"));
    writeFile(remote(QStringLiteral("青果/表/値段ソ.csv")), "0123456789");
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    QVector<FtpEntry> top, inner, files;
    ASSERT_EQ(c.ListAgreed(QString(), top), FtpClient::FolderState::Listed)
        << c.lastError().text.toStdString();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(FtpClient::Shown(top[0].name), QStringLiteral("青果"));
    EXPECT_NE(top[0].name, QStringLiteral("青果")) << "not UTF-8 on the way back";
    ASSERT_EQ(c.ListAgreed(top[0].name, inner), FtpClient::FolderState::Listed)
        << c.lastError().text.toStdString();
    ASSERT_EQ(inner.size(), 1);
    const QString folder = top[0].name + QLatin1Char('/') + inner[0].name;
    ASSERT_EQ(c.ListAgreed(folder, files), FtpClient::FolderState::Listed)
        << c.lastError().text.toStdString();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(FtpClient::Shown(files[0].name), QStringLiteral("値段ソ.csv"));
    const QString file = folder + QLatin1Char('/') + files[0].name;
    EXPECT_EQ(c.Examine(file).answer, RemoteFile::Sized) << c.lastError().text.toStdString();
    ASSERT_TRUE(c.Fetch(file, at(QStringLiteral("got.csv")), files[0].size))
        << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(at(QStringLiteral("got.csv"))), "0123456789");
    // Sent back under the name the server gave, into the same folder.
    writeFile(at(QStringLiteral("new.csv")), "abc");
    ASSERT_TRUE(
        c.Store(folder + QLatin1Char('/') + FtpClient::NameOf(Codec::toCp932(QStringLiteral("新.csv"))),
                at(QStringLiteral("new.csv"))))
        << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(remote(QStringLiteral("青果/表/新.csv"))), "abc");
    // Names the program makes go in the server's encoding too: a
    // workbook's name arrives as it reads, and the folder is found.
    ASSERT_TRUE(c.Store(QStringLiteral("青果/表/和260402.xls"), at(QStringLiteral("new.csv"))))
        << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(remote(QStringLiteral("青果/表/和260402.xls"))), "abc");
    EXPECT_EQ(c.ListAgreed(QStringLiteral("青果"), inner), FtpClient::FolderState::Listed);
    // A name that CP932 cannot hold is not sent, and nothing is left.
    StoreOutcome unencodable;
    EXPECT_FALSE(c.Store(QStringLiteral("𠮷.xls"), at(QStringLiteral("new.csv")), &unencodable));
    EXPECT_EQ(unencodable.holds, StoreOutcome::Holds::Nothing);
    EXPECT_FALSE(c.lastError().retry());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());
    // Half-width kana whose CP932 bytes happen to be valid UTF-8 ("ﾃｽ" is
    // C3 BD): read as UTF-8, as every valid UTF-8 name is, but fetched and
    // deleted as the server's bytes.
    writeFile(remote(QStringLiteral("ﾃｽ.csv")), "kana");
    ASSERT_EQ(c.ListAgreed(QString(), top), FtpClient::FolderState::Listed);
    const auto kana = std::find_if(top.begin(), top.end(), [](const FtpEntry& e) { return !e.isDir; });
    ASSERT_NE(kana, top.end());
    EXPECT_EQ(FtpClient::Shown(kana->name), QString::fromUtf8("\xC3\xBD.csv"));
    EXPECT_EQ(FtpClient::BytesOf(kana->name), Codec::toCp932(QStringLiteral("ﾃｽ.csv")));
    ASSERT_TRUE(c.Fetch(kana->name, at(QStringLiteral("kana.csv")), kana->size)) << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(at(QStringLiteral("kana.csv"))), "kana");
    ASSERT_TRUE(c.Delete(kana->name)) << c.lastError().text.toStdString();
    EXPECT_FALSE(QFile::exists(remote(QStringLiteral("ﾃｽ.csv"))));
    c.LogOut();
}

// Names the program makes go in CP932 only on a server that shows it holds
// CP932 names: it refused UTF-8, and says it is Windows or lists CP932
// names (taken from the first listing, or from the listing of the name's
// folder when a name past ASCII comes first). A UNIX server that refuses
// UTF-8 but holds UTF-8 names (inetutils ftpd) gets UTF-8, and its names
// read as they are. Each name arrives as it reads only when it went in the
// server's encoding. Where UTF-8 was taken for want of a sign (no listed
// name reads one way only), a name another program made may be in either
// encoding, and both its forms are given.
TEST_F(FtpClientServer, NamesTheProgramMakesGoInTheServersEncoding) {
    const auto windows = [](FtpServer::Options& o) {
        o.encoding = QStringLiteral("cp932");
        o.japanese = true;
    };
    const auto unixCp932 = [](FtpServer::Options& o) {
        o.encoding = QStringLiteral("cp932");
        o.syst = QStringLiteral("215 UNIX Type: L8");
    };
    const auto inetutils = [](FtpServer::Options& o) { o.inetutils = true; };
    // Half-width kana in CP932 that are valid UTF-8 too ("ﾃｨ" is C3 A8,
    // "è"): no sign of either encoding.
    const QStringList bothKinds = {QStringLiteral("青果.csv"), QStringLiteral("ﾃｨ260330.xls")};
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        QStringList there; // files on the server before the log-in
        bool listFirst;    // the folder is listed before the store
        bool cp932;        // names the program makes go in CP932
        bool either = false; // UTF-8 taken for want of a sign
        bool thereCp932 = false; // the files there are held under their CP932 bytes
    } cases[] = {
        {"UTF-8 taken", [](FtpServer::Options&) {}, {}, false, false},
        {"a Japanese Windows server, nothing listed", windows, {}, false, true},
        {"a Japanese Windows server, its names listed", windows, {QStringLiteral("青果.csv")}, true, true},
        // "写真" in UTF-8 reads as CP932 too: the names tell nothing.
        {"inetutils ftpd, UTF-8 names listed first", inetutils, {QStringLiteral("R 写真1.jpg")}, true, false, true},
        {"inetutils ftpd, UTF-8 names there, a name stored first", inetutils, {QStringLiteral("R 写真1.jpg")},
         false, false, true},
        {"inetutils ftpd, a name that reads as UTF-8 only listed first", inetutils, {QStringLiteral("R写1.jpg")},
         true, false},
        {"inetutils ftpd, nothing past ASCII there", inetutils, {QStringLiteral("R1.jpg")}, true, false, true},
        {"inetutils ftpd holding only CP932 kana names that read as UTF-8 too, listed first", inetutils,
         {QStringLiteral("ﾃｨ260330.xls")}, true, false, true, true},
        {"inetutils ftpd holding only CP932 kana names that read as UTF-8 too, a name stored first", inetutils,
         {QStringLiteral("ﾃｨ260330.xls")}, false, false, true, true},
        {"a UNIX server holding CP932 names, listed first", unixCp932, {QStringLiteral("青果.csv")}, true, true},
        {"a UNIX server holding CP932 names, a name stored first", unixCp932, {QStringLiteral("青果.csv")},
         false, true},
        {"a UNIX server holding both kinds of CP932 names, listed first", unixCp932, bothKinds, true, true},
        {"a UNIX server holding both kinds of CP932 names, a name stored first", unixCp932, bothKinds, false,
         true},
    };
    const QString made = QStringLiteral("朝〜260406.xls");
    writeFile(at(QStringLiteral("book.xls")), "book");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        for (const QString& n : k.there) {
            writeFile(remote(n), "there");
            if (k.thereCp932) renameToBytes(home.path(), n, Codec::toCp932(n));
        }
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")))
            << c.lastError().text.toStdString();
        if (k.listFirst) {
            QVector<FtpEntry> listed;
            ASSERT_TRUE(c.List(QString(), listed)) << c.lastError().text.toStdString();
            ASSERT_EQ(listed.size(), k.there.size());
            for (const FtpEntry& e : listed) {
                // Read as it is; the kana name's bytes read as UTF-8.
                const QString shown = FtpClient::Shown(e.name);
                EXPECT_TRUE(k.there.contains(shown) || shown == QString::fromUtf8("\xC3\xA8"
                                                                                  "260330.xls"))
                    << shown.toStdString();
                ASSERT_TRUE(c.Fetch(e.name, at(QStringLiteral("got")), e.size)) << c.lastError().text.toStdString();
                EXPECT_EQ(readFile(at(QStringLiteral("got"))), "there");
            }
        }
        ASSERT_TRUE(c.Store(made, at(QStringLiteral("book.xls")))) << c.lastError().text.toStdString();
        // The server holds "〜" as CP932 holds it: "～".
        EXPECT_EQ(readFile(remote(k.cp932 ? QStringLiteral("朝～260406.xls") : made)), "book");
        EXPECT_EQ(c.ServerBytes(made), k.cp932 ? Codec::toCp932(made) : made.toUtf8());
        EXPECT_EQ(c.ServerBytes(made) == c.ServerBytes(QStringLiteral("朝～260406.xls")), k.cp932);
        const QList<QByteArray> forms = k.either ? QList<QByteArray>{made.toUtf8(), Codec::toCp932(made)}
                                                 : QList<QByteArray>{c.ServerBytes(made)};
        EXPECT_EQ(c.ServerBytesEither(made), forms);
        EXPECT_EQ(c.ServerBytesEither(QStringLiteral("A260406.xls")), QList<QByteArray>{"A260406.xls"});
        // Every name as the server holds it, in the server's encoding
        // (the kana name reads "è260330.xls" as UTF-8).
        QVector<FtpEntry> listed;
        ASSERT_TRUE(c.List(QString(), listed)) << c.lastError().text.toStdString();
        QList<QByteArray> held, want;
        for (const FtpEntry& e : listed)
            held << FtpClient::BytesOf(e.name);
        want << (k.cp932 ? Codec::toCp932(QStringLiteral("朝～260406.xls")) : made.toUtf8());
        for (const QString& n : k.there)
            want << (k.cp932 || k.thereCp932 ? Codec::toCp932(n) : n.toUtf8());
        std::sort(held.begin(), held.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(held, want);
        c.LogOut();
        server.reset();
    }
}

TEST_F(FtpClientServer, LogInFailuresByClass) {
    start();
    FtpClient c;
    EXPECT_FALSE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("wrong")));
    EXPECT_GE(c.lastError().number, 12000);
    EXPECT_LE(c.lastError().number, 12999);
    EXPECT_FALSE(c.lastError().text.contains(QStringLiteral("wrong")));
    EXPECT_FALSE(c.LoggedIn());

    // A port nobody listens on: the server's, once it has stopped.
    const QString host = server->host();
    server.reset();
    EXPECT_FALSE(c.LogIn(host, QStringLiteral("user"), QStringLiteral("s3cret")));
    EXPECT_GE(c.lastError().number, 10000);
    EXPECT_LE(c.lastError().number, 10999);

    for (const char* h : {"no.such.host.invalid", "bad host", "a/b", "x:99999"}) {
        EXPECT_FALSE(c.LogIn(QString::fromLatin1(h), QStringLiteral("user"), QStringLiteral("s3cret"))) << h;
        EXPECT_GE(c.lastError().number, 11000) << h;
        EXPECT_LE(c.lastError().number, 11999) << h;
    }

    // A server that closes before its greeting: lost, in the user's words
    // alone (no libcurl sentence such as "response reading failed").
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::thread closer([listener] {
        const int s = ::accept(listener, nullptr, nullptr);
        if (s >= 0) ::close(s);
    });
    EXPECT_FALSE(c.LogIn(QStringLiteral("127.0.0.1:%1").arg(ntohs(addr.sin_port)), QStringLiteral("user"),
                         QStringLiteral("s3cret")));
    closer.join();
    ::close(listener);
    EXPECT_EQ(c.lastError().text, QStringLiteral("サーバーとの接続が切れました。"));
    EXPECT_EQ(c.lastError().number, FtpClient::kLostConnection);
}

// The abort flag, set from the progress callback, ends the transfer with
// 11103 and leaves neither the file nor a temporary one. The stop holds for
// the rest of the run: the next fetch fails at once, before it reaches the
// server; the next log-in starts a run that fetches again.
TEST_F(FtpClientServer, AbortThroughProgress) {
    const QTemporaryDir logs;
    FtpServer::Options o;
    o.throttle = 64 * 1024;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    writeFile(remote(QStringLiteral("big.csv")), QByteArray(1024 * 1024, 'x'));
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    c.onProgress = [&](qint64 done, qint64) {
        EXPECT_TRUE(c.Busy());
        if (done > 0) c.Abort();
    };
    EXPECT_FALSE(c.Fetch(QStringLiteral("big.csv"), at(QStringLiteral("big.csv"))));
    EXPECT_EQ(c.lastError().number, FtpClient::kAborted);
    EXPECT_TRUE(c.Stopped());
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    c.onProgress = nullptr;
    writeFile(remote(QStringLiteral("small.csv")), "abc");
    const QByteArray before = readFile(o.commandLog);
    EXPECT_FALSE(c.Fetch(QStringLiteral("small.csv"), at(QStringLiteral("small.csv"))));
    EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
    EXPECT_FALSE(c.lastError().retry());
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("small.csv"))));
    EXPECT_EQ(readFile(o.commandLog), before) << "nothing of it reached the server";
    // A new run.
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    EXPECT_FALSE(c.Stopped());
    EXPECT_TRUE(c.Fetch(QStringLiteral("small.csv"), at(QStringLiteral("small.csv"))))
        << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(at(QStringLiteral("small.csv"))), QByteArray("abc"));
    c.LogOut();
}

// 中止 while the server holds a transfer's final answer (its 226, the data
// all in): libcurl keeps that connection with the answer unread, so no
// later command goes on it. The stopped store is judged by what the server
// then shows under its name, asked on a new connection logged in as the
// first was ("OPTS UTF8 ON" again); every other operation of the stopped
// run fails at once without reaching the server. The next log-in's
// questions each get their own answer.
TEST_F(FtpClientServer, StopAtTheFinalAnswer) {
    const QByteArray body(100 * 1024, 'n');
    const struct {
        const char* what;
        const char* hold;
        std::function<bool(FtpClient&)> op;
        bool ok;         // the store, judged by the server's answers, holds the whole file
        int connections; // the log-ins of the stopped run
    } cases[] = {
        {"STOR's 226", "STOR a.bin:3",
         [this](FtpClient& c) {
             StoreOutcome out;
             const bool ok = c.Store(QStringLiteral("a.bin"), at(QStringLiteral("new.bin")), &out);
             EXPECT_EQ(out.holds, StoreOutcome::Holds::Whole);
             return ok;
         },
         true, 2},
        {"RETR's 226", "RETR a.bin:3",
         [this, &body](FtpClient& c) { return c.Fetch(QStringLiteral("a.bin"), at(QStringLiteral("got.bin")), body.size()); },
         false, 1},
    };
    writeFile(at(QStringLiteral("new.bin")), body);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(remote(f));
        writeFile(remote(QStringLiteral("other.bin")), "seven b");
        if (QString::fromLatin1(k.hold).startsWith(QLatin1String("RETR"))) writeFile(remote(QStringLiteral("a.bin")), body);
        const QTemporaryDir logs;
        FtpServer::Options o;
        o.holds = {QString::fromLatin1(k.hold)};
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        FtpClient c;
        c.setTimeout(20000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        QTimer watch;
        abortAt(watch, c, o.commandLog, "HOLD\n");
        EXPECT_EQ(k.op(c), k.ok) << c.lastError().text.toStdString();
        if (!k.ok) {
            EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        }
        EXPECT_FALSE(watch.isActive()) << "stopped while the answer was held";
        EXPECT_EQ(readFile(remote(QStringLiteral("a.bin"))), body) << "the server's file is whole";
        // The stopped store's check went on a new connection that said
        // what the log-in said of names.
        const QByteArray stopped = readFile(o.commandLog);
        EXPECT_EQ(stopped.count("USER\n"), k.connections) << stopped.constData();
        EXPECT_EQ(stopped.count("OPTS\n"), k.connections) << stopped.constData();
        // The rest of the stopped run reaches nothing.
        qint64 size = -1;
        EXPECT_FALSE(c.Size(QStringLiteral("other.bin"), size));
        EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        EXPECT_FALSE(c.Delete(QStringLiteral("other.bin")));
        EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        EXPECT_TRUE(QFile::exists(remote(QStringLiteral("other.bin"))));
        EXPECT_EQ(readFile(o.commandLog), stopped);
        // A new run: each question gets its own answer.
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        EXPECT_TRUE(c.Size(QStringLiteral("other.bin"), size)) << c.lastError().text.toStdString();
        EXPECT_EQ(size, 7);
        EXPECT_EQ(c.Examine(QStringLiteral("none.bin")).answer, RemoteFile::Absent);
        EXPECT_TRUE(c.Size(QStringLiteral("a.bin"), size));
        EXPECT_EQ(size, body.size());
        ASSERT_TRUE(c.Delete(QStringLiteral("other.bin"))) << c.lastError().text.toStdString();
        EXPECT_FALSE(QFile::exists(remote(QStringLiteral("other.bin"))));
        QVector<FtpEntry> entries;
        ASSERT_TRUE(c.List(QString(), entries)) << c.lastError().text.toStdString();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].name, QStringLiteral("a.bin"));
        c.LogOut();
        const QByteArray log = readFile(o.commandLog);
        EXPECT_EQ(log.count("USER\n"), k.connections + 1) << log.constData();
        EXPECT_EQ(log.count("OPTS\n"), k.connections + 1) << log.constData();
        server.reset();
    }
}

// The server ends the session ("421", closing the connection) at the REST
// libcurl sends after a file's SIZE: what SIZE answered stands, and the next
// command goes on a new connection, after the log-in's "OPTS UTF8 ON" said
// again. A question of its own (DELE, MDTM, STAT) that goes first there
// reaches the server, and its answer is read.
TEST_F(FtpClientServer, FirstQuestionOnANewConnection) {
    const QByteArray body(1000, 'n');
    writeFile(at(QStringLiteral("new.bin")), body);
    const struct {
        const char* verb; // the question that goes first on the new connection
        std::function<void(FtpServer::Options&)> set;
        std::function<void(FtpClient&)> op;
    } cases[] = {
        {"DELE", [](FtpServer::Options&) {},
         [this](FtpClient& c) {
             qint64 size = -1;
             ASSERT_TRUE(c.Size(QStringLiteral("other.bin"), size)) << c.lastError().text.toStdString();
             EXPECT_EQ(size, 7);
             ASSERT_TRUE(c.Delete(QStringLiteral("a.bin"))) << c.lastError().text.toStdString();
             EXPECT_FALSE(QFile::exists(remote(QStringLiteral("a.bin"))));
         }},
        // A server without SIZE: STAT tells the size.
        {"STAT", [](FtpServer::Options& o) { o.noSize = true; },
         [&body](FtpClient& c) {
             qint64 size = -1;
             ASSERT_TRUE(c.Size(QStringLiteral("a.bin"), size)) << c.lastError().text.toStdString();
             EXPECT_EQ(size, body.size());
         }},
        // A server that refuses deletes keeps last week's file of the same
        // size, and drops the connection at the STOR: only the time read
        // before the store, the same after it, shows the name untouched.
        {"MDTM",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.drops = {QStringLiteral("STOR:1")};
         },
         [this, &body](FtpClient& c) {
             StoreOutcome out;
             EXPECT_FALSE(c.Store(QStringLiteral("a.bin"), at(QStringLiteral("new.bin")), &out));
             EXPECT_EQ(out.holds, StoreOutcome::Holds::Old) << c.lastError().text.toStdString();
             EXPECT_EQ(readFile(remote(QStringLiteral("a.bin"))), QByteArray(body.size(), 'o'));
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.verb);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(remote(f));
        writeFile(remote(QStringLiteral("a.bin")), QByteArray(body.size(), 'o'));
        writeFile(remote(QStringLiteral("other.bin")), "seven b");
        const QTemporaryDir logs;
        FtpServer::Options o;
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        o.closes = {QStringLiteral("REST:1")};
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        k.op(c);
        c.LogOut();
        // The log split where each connection logs in: the first ends at
        // the REST answered 421, the second says OPTS, then the question.
        QList<QByteArrayList> connections;
        for (const QByteArray& line : readFile(o.commandLog).split('\n')) {
            if (line == "USER") connections.append(QByteArrayList());
            if (!connections.isEmpty() && !line.isEmpty()) connections.last() << line;
        }
        ASSERT_GE(connections.size(), 2);
        EXPECT_EQ(connections[0].last(), QByteArray("REST"));
        const QByteArrayList& again = connections[1];
        const qsizetype opts = again.indexOf("OPTS");
        ASSERT_GE(opts, 0) << again.join(' ').constData();
        ASSERT_LT(opts + 1, again.size()) << again.join(' ').constData();
        EXPECT_EQ(again[opts + 1], QByteArray(k.verb)) << again.join(' ').constData();
        server.reset();
    }
}

// A server that allows one connection per address (vsftpd's max_per_ip=1,
// Pure-FTPd -C 1) and counts a closed one a moment longer answers the new
// log-in after a dropped connection "421 There are too many connections
// ...": the log-in is tried again after a pause (never after a stop), and
// 中止 ends the pause. Refused through every pause, the run knocks no more.
TEST_F(FtpClientServer, ANewLogInRefusedForAMomentIsTriedAgain) {
    const QByteArray body(100 * 1024, 'n');
    writeFile(at(QStringLiteral("new.bin")), body);
    const QTemporaryDir logs;
    const QString log = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    const auto serve = [&](FtpServer::Options o, const char* limit) {
        QFile::remove(log);
        o.commandLog = log;
        o.maxPerIp = QString::fromLatin1(limit);
        start(o);
    };
    const auto logIn = [&](FtpClient& c) {
        return c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret"));
    };

    {
        SCOPED_TRACE("中止 at a store's held 226: its check logs in again");
        FtpServer::Options o;
        o.holds = {QStringLiteral("STOR a.bin:3")};
        serve(o, "1:0.8");
        FtpClient c;
        c.setTimeout(20000);
        ASSERT_TRUE(logIn(c));
        QTimer watch;
        abortAt(watch, c, log, "HOLD\n");
        StoreOutcome out;
        EXPECT_TRUE(c.Store(QStringLiteral("a.bin"), at(QStringLiteral("new.bin")), &out))
            << c.lastError().text.toStdString();
        EXPECT_FALSE(watch.isActive()) << "stopped while the answer was held";
        EXPECT_EQ(out.holds, StoreOutcome::Holds::Whole);
        EXPECT_TRUE(c.Stopped()) << "the file went whole, and the run stays stopped";
        c.LogOut();
        const QByteArray got = readFile(log);
        EXPECT_GE(got.count("LIMIT\n"), 1) << "the new log-in met the limit";
        EXPECT_LE(got.count("LIMIT\n"), 3) << got.toStdString();
        EXPECT_EQ(got.count("USER\n"), 2) << got.toStdString();
        // The retried connection said what the log-in said of names.
        EXPECT_EQ(got.count("OPTS\n"), 2) << got.toStdString();
        server.reset();
    }
    {
        SCOPED_TRACE("a time limit, then the caller's repeats");
        FtpServer::Options o;
        o.stalls = {QStringLiteral("SIZE:1")};
        serve(o, "1:1");
        writeFile(remote(QStringLiteral("a.bin")), "seven b");
        FtpClient c;
        c.setTimeout(1000);
        ASSERT_TRUE(logIn(c));
        qint64 size = -1;
        EXPECT_FALSE(c.Size(QStringLiteral("a.bin"), size));
        EXPECT_EQ(c.lastError().number, FtpClient::kTimedOut) << c.lastError().text.toStdString();
        // As the windows repeat a step that may be repeated.
        bool ok = false;
        for (int i = 0; i < 10 && !ok; ++i) {
            ok = c.Size(QStringLiteral("a.bin"), size);
            if (!ok && !c.lastError().retry()) break;
        }
        EXPECT_TRUE(ok) << c.lastError().text.toStdString();
        EXPECT_EQ(size, 7);
        c.LogOut();
        const QByteArray got = readFile(log);
        EXPECT_GE(got.count("LIMIT\n"), 1) << "the new log-in met the limit";
        EXPECT_LE(got.count("LIMIT\n"), 3) << got.toStdString();
        EXPECT_EQ(got.count("USER\n"), 2) << got.toStdString();
        // The connection let in after the pauses said what the log-in said
        // of names.
        EXPECT_EQ(got.count("OPTS\n"), 2) << got.toStdString();
        server.reset();
    }
    // A server that counts the dropped connection for long.
    const auto droppedOnce = [&](FtpClient& c) {
        FtpServer::Options o;
        o.stalls = {QStringLiteral("SIZE:1")};
        serve(o, "1:600");
        writeFile(remote(QStringLiteral("a.bin")), "seven b");
        c.setTimeout(1000);
        ASSERT_TRUE(logIn(c));
        qint64 size = -1;
        EXPECT_FALSE(c.Size(QStringLiteral("a.bin"), size));
        EXPECT_EQ(c.lastError().number, FtpClient::kTimedOut) << c.lastError().text.toStdString();
    };
    {
        SCOPED_TRACE("中止 during a pause");
        FtpClient c;
        ASSERT_NO_FATAL_FAILURE(droppedOnce(c));
        QTimer watch;
        abortAt(watch, c, log, "LIMIT\n");
        qint64 size = -1;
        EXPECT_FALSE(c.Size(QStringLiteral("a.bin"), size));
        EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        EXPECT_FALSE(watch.isActive()) << "stopped during the pause";
        EXPECT_EQ(readFile(log).count("LIMIT\n"), 1) << "no log-in after 中止";
        EXPECT_EQ(readFile(log).count("USER\n"), 1);
        server.reset();
    }
    {
        SCOPED_TRACE("refused through every pause");
        FtpClient c;
        ASSERT_NO_FATAL_FAILURE(droppedOnce(c));
        // After a bounded number of log-ins the server is taken as full or
        // gone for now: a failure not to be repeated at once, that says so.
        const QString shutOut = QStringLiteral("サーバーが接続を受け付けませんでした。しばらくしてからもう一度実行してください。");
        qint64 size = -1;
        EXPECT_FALSE(c.Size(QStringLiteral("a.bin"), size));
        EXPECT_FALSE(c.lastError().retry()) << c.lastError().text.toStdString();
        EXPECT_TRUE(c.lastError().text.startsWith(shutOut)) << c.lastError().text.toStdString();
        EXPECT_EQ(readFile(log).count("LIMIT\n"), 4);
        // One series of pauses a run: the run's next operation fails at
        // once, without knocking again.
        EXPECT_FALSE(c.Size(QStringLiteral("a.bin"), size));
        EXPECT_FALSE(c.lastError().retry());
        EXPECT_TRUE(c.lastError().text.startsWith(shutOut)) << c.lastError().text.toStdString();
        EXPECT_EQ(readFile(log).count("LIMIT\n"), 4);
        server.reset();
    }
    {
        SCOPED_TRACE("the first log-in: a wrong password is tried once");
        serve({}, "1:600");
        FtpClient c;
        EXPECT_FALSE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("wrong")));
        EXPECT_GE(c.lastError().number, 12000);
        EXPECT_LE(c.lastError().number, 12999);
        EXPECT_EQ(readFile(log).count("PASS\n"), 1);
        server.reset();
    }
}

// 中止 is one state of the run, whether it came during an operation (a
// question whose answer the server holds, a store whose 226 it holds) or
// between two: every later operation fails with 11103 before it reaches
// the server, until the next log-in starts a new run. Only the clean-up of
// a file this run stored still goes, and a second click ends even that.
TEST_F(FtpClientServer, AStopHoldsUntilTheNextLogIn) {
    const QByteArray body(1000, 'n'), old(1000, 'o');
    writeFile(at(QStringLiteral("new.bin")), body);
    writeFile(at(QStringLiteral("t.MDB")), body);
    const QTemporaryDir logs;
    const QString log = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    const struct {
        const char* what;
        QStringList holds;
        std::function<void(FtpClient&)> stop;
    } moments[] = {
        {"during a question whose answer is held",
         {QStringLiteral("SIZE other.bin:5")},
         [&](FtpClient& c) {
             QTimer watch;
             abortAt(watch, c, log, "HOLD\n");
             qint64 size = -1;
             EXPECT_FALSE(c.Size(QStringLiteral("other.bin"), size));
             EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
             EXPECT_FALSE(watch.isActive());
         }},
        // The stopped store's own questions still go; nothing after them.
        {"during a store whose 226 is held",
         {QStringLiteral("STOR held.bin:5")},
         [&](FtpClient& c) {
             QTimer watch;
             abortAt(watch, c, log, "HOLD\n");
             c.Store(QStringLiteral("held.bin"), at(QStringLiteral("new.bin")));
             EXPECT_FALSE(watch.isActive());
         }},
        {"between two operations", {}, [](FtpClient& c) { c.Abort(); }},
    };
    QVector<FtpEntry> entries;
    const struct {
        const char* what;
        std::function<bool(FtpClient&)> op;
    } ops[] = {
        {"Store", [this](FtpClient& c) { return c.Store(QStringLiteral("b.bin"), at(QStringLiteral("new.bin"))); }},
        {"Store over a name this run stored",
         [this](FtpClient& c) { return c.Store(QStringLiteral("mine.bin"), at(QStringLiteral("new.bin"))); }},
        {"Fetch", [this](FtpClient& c) { return c.Fetch(QStringLiteral("other.bin"), at(QStringLiteral("got.bin"))); }},
        {"Rename", [](FtpClient& c) { return c.Rename(QStringLiteral("other.bin"), QStringLiteral("renamed.bin")); }},
        {"Examine", [](FtpClient& c) { return c.Examine(QStringLiteral("other.bin")).there(); }},
        {"List", [&entries](FtpClient& c) { return c.List(QString(), entries); }},
        {"Delete", [](FtpClient& c) { return c.Delete(QStringLiteral("other.bin")); }},
        {"Delete of a name this run stored", [](FtpClient& c) { return c.Delete(QStringLiteral("mine.bin")); }},
        {"Replace",
         [this, &body](FtpClient& c) {
             return c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), body.size(), at(QStringLiteral("t.MDB")));
         }},
        // Not this run's file: no clean-up of its own.
        {"DeleteIfExists of another name", [](FtpClient& c) { return c.DeleteIfExists(QStringLiteral("other.bin")); }},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(remote(f));
        QFile::remove(log);
        writeFile(remote(QStringLiteral("other.bin")), "seven b");
        writeFile(remote(QStringLiteral("t.$$$")), body);
        writeFile(remote(QStringLiteral("t.MDB")), old);
        FtpServer::Options o;
        o.holds = m.holds;
        o.commandLog = log;
        start(o);
        FtpClient c;
        c.setTimeout(20000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        for (const char* mine : {"mine.bin", "mine2.bin"})
            ASSERT_TRUE(c.Store(QString::fromLatin1(mine), at(QStringLiteral("new.bin"))))
                << c.lastError().text.toStdString();
        m.stop(c);
        EXPECT_TRUE(c.Stopped());
        QStringList held = QDir(home.path()).entryList(QDir::Files);
        const QByteArray stopped = readFile(log);
        for (const auto& k : ops) {
            SCOPED_TRACE(k.what);
            EXPECT_FALSE(k.op(c));
            EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
            EXPECT_FALSE(c.lastError().retry());
            EXPECT_EQ(readFile(log), stopped) << "nothing reached the server";
        }
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), held);
        EXPECT_EQ(readFile(remote(QStringLiteral("other.bin"))), QByteArray("seven b"));
        EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), old);
        EXPECT_EQ(readFile(remote(QStringLiteral("t.$$$"))), body);
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing fetched";
        // The run's own file still goes.
        EXPECT_TRUE(c.DeleteIfExists(QStringLiteral("mine.bin"))) << c.lastError().text.toStdString();
        EXPECT_FALSE(QFile::exists(remote(QStringLiteral("mine.bin"))));
        EXPECT_TRUE(c.Stopped());
        // A second click ends even that.
        c.Abort();
        const QByteArray twice = readFile(log);
        EXPECT_FALSE(c.DeleteIfExists(QStringLiteral("mine2.bin")));
        EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        EXPECT_TRUE(QFile::exists(remote(QStringLiteral("mine2.bin"))));
        EXPECT_EQ(readFile(log), twice);
        // The next log-in starts a run that works.
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        EXPECT_FALSE(c.Stopped());
        qint64 size = -1;
        EXPECT_TRUE(c.Size(QStringLiteral("other.bin"), size)) << c.lastError().text.toStdString();
        EXPECT_EQ(size, 7);
        EXPECT_TRUE(c.Store(QStringLiteral("b.bin"), at(QStringLiteral("new.bin")))) << c.lastError().text.toStdString();
        EXPECT_EQ(readFile(remote(QStringLiteral("b.bin"))), body);
        EXPECT_TRUE(c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), body.size(), at(QStringLiteral("t.MDB"))))
            << c.lastError().text.toStdString();
        EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), body);
        c.LogOut();
        server.reset();
    }
}

// A click reaches the request under way before its next command goes:
// libcurl sends the next command of a request as soon as the reply before
// it is read, and here that reply comes a moment after the click, sooner
// than the next progress call. Nothing of the request goes after the click
// (RNTO after RNFR's 350 above all: it is what publishes), and the server
// holds what it held.
TEST_F(FtpClientServer, AClickReachesARequestBeforeItsNextCommand) {
    const QByteArray body(1000, 'n'), old(1000, 'o');
    writeFile(at(QStringLiteral("t.MDB")), body);
    const struct {
        const char* what;
        QString hold; // the answer held, given this long after it was due
        std::function<void(FtpServer::Options&)> set;
        std::function<bool(FtpClient&)> op;
    } cases[] = {
        {"RNFR's 350, 0.3 s", QStringLiteral("RNFR a.bin:0.3"), {},
         [](FtpClient& c) { return c.Rename(QStringLiteral("a.bin"), QStringLiteral("b.bin")); }},
        {"RNFR's 350, 0.8 s", QStringLiteral("RNFR a.bin:0.8"), {},
         [](FtpClient& c) { return c.Rename(QStringLiteral("a.bin"), QStringLiteral("b.bin")); }},
        {"RNFR of the temporary put in place", QStringLiteral("RNFR t.$$$:0.3"), {},
         [&body](FtpClient& c) {
             return c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), body.size(), {});
         }},
        // The rename onto last week's file refused: it goes aside first,
        // and that rename stops between its two commands.
        {"RNFR of last week's file moved aside", QStringLiteral("RNFR t.MDB:0.3"),
         [](FtpServer::Options& o) { o.noRenameOver = true; },
         [&body](FtpClient& c) {
             return c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), body.size(), {});
         }},
        {"EPSV's answer before a fetch", QStringLiteral("EPSV:0.3"), {},
         [this](FtpClient& c) { return c.Fetch(QStringLiteral("a.bin"), at(QStringLiteral("got.bin")), 7); }},
        // The listing's or the store's data connection asked for: neither
        // the listing nor the STOR goes.
        {"EPSV's answer before a store", QStringLiteral("EPSV:0.3"), {},
         [this](FtpClient& c) { return c.Store(QStringLiteral("b.bin"), at(QStringLiteral("t.MDB"))); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            QFile::remove(remote(f));
        writeFile(remote(QStringLiteral("a.bin")), "seven b");
        writeFile(remote(QStringLiteral("t.$$$")), body);
        writeFile(remote(QStringLiteral("t.MDB")), old);
        const QTemporaryDir logs;
        FtpServer::Options o;
        if (k.set) k.set(o);
        o.holds = {k.hold};
        o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
        start(o);
        FtpClient c;
        c.setTimeout(20000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        QTimer watch;
        abortAt(watch, c, o.commandLog, "HOLD\n");
        EXPECT_FALSE(k.op(c));
        EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        EXPECT_FALSE(watch.isActive()) << "stopped while the answer was held";
        const QByteArray log = readFile(o.commandLog);
        EXPECT_TRUE(log.endsWith("HOLD\n")) << "commands after the click:\n" << log.constData();
        EXPECT_EQ(readFile(remote(QStringLiteral("a.bin"))), QByteArray("seven b"));
        EXPECT_FALSE(QFile::exists(remote(QStringLiteral("b.bin"))));
        EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), old);
        EXPECT_EQ(readFile(remote(QStringLiteral("t.$$$"))), body);
        EXPECT_FALSE(QFile::exists(remote(QStringLiteral("t.MDB.old"))));
        // The next log-in's rename goes whole.
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        EXPECT_TRUE(c.Rename(QStringLiteral("a.bin"), QStringLiteral("b.bin"))) << c.lastError().text.toStdString();
        EXPECT_EQ(readFile(remote(QStringLiteral("b.bin"))), QByteArray("seven b"));
        c.LogOut();
        server.reset();
    }
}

// RNTO follows only RNFR's 350: a refused RNFR ends the rename there.
TEST_F(FtpClientServer, ARefusedRnfrIsFollowedByNoRnto) {
    const QTemporaryDir logs;
    FtpServer::Options o;
    o.noRnfr = true;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    writeFile(remote(QStringLiteral("a.bin")), "seven b");
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    EXPECT_FALSE(c.Rename(QStringLiteral("a.bin"), QStringLiteral("b.bin")));
    EXPECT_EQ(c.lastError().ftpCode, 550) << c.lastError().text.toStdString();
    EXPECT_TRUE(c.lastError().text.contains(QStringLiteral("Rename/move failure"))) << c.lastError().text.toStdString();
    c.LogOut();
    const QByteArray log = readFile(o.commandLog);
    EXPECT_TRUE(log.contains("RNFR\n")) << log.constData();
    EXPECT_FALSE(log.contains("RNTO")) << log.constData();
}

// A change command sent before a stop whose answer has not come may still
// be carried out: here a relay passes it to the server seconds late, as a
// loaded network does. What it did is told only from its own answer, heard
// out after the stop, or stays untold; "the name is still there" on a new
// connection is no sign it was not done. Once the late command has landed,
// what the client said must be true of what the server holds.
TEST_F(FtpClientServer, AChangeWhoseAnswerWasLostIsHeardOut) {
    using TS = FtpClient::TargetState;
    const QByteArray body(1000, 'n'), old(1000, 'o');
    writeFile(at(QStringLiteral("t.MDB")), body);
    const QTemporaryDir logs;
    const QString log = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        const char* late;       // the command the relay passes on late
        QList<TS> states;       // what the stopped Replace may say
        // What the server holds once the late command has landed, true of
        // that state.
        std::function<void()> holds;
    } cases[] = {
        // Its 250 comes within the time the client hears it out: last
        // week's file went aside, and goes back under its name.
        {"no rename onto a file, the rename aside 3 s late",
         [](FtpServer::Options& o) { o.noRenameOver = true; },
         "RNTO t.MDB.old:3",
         {TS::Kept},
         [&] {
             EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), old);
             EXPECT_FALSE(QFile::exists(remote(QStringLiteral("t.MDB.old"))));
         }},
        {"deletes refused, the rename into place 3 s late",
         [](FtpServer::Options& o) { o.noDelete = true; },
         "RNTO t.MDB:3",
         {TS::Replaced},
         [&] { EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), body); }},
        // No answer within the time it is heard out, and the server keeps
        // the connection: untold, never "kept".
        {"the rename into place 7 s late",
         [](FtpServer::Options&) {},
         "RNTO t.MDB:7",
         {TS::Unconfirmed},
         [&] {
             const QByteArray now = readFile(remote(QStringLiteral("t.MDB")));
             EXPECT_TRUE(now == body || now == old) << "either file, whole";
         }},
        {"no rename onto a file, the rename aside 7 s late",
         [](FtpServer::Options& o) { o.noRenameOver = true; },
         "RNTO t.MDB.old:7",
         {TS::MaybeMissing},
         [&] {
             // Last week's file under its name, or where the note says.
             EXPECT_TRUE(readFile(remote(QStringLiteral("t.MDB"))) == old ||
                         readFile(remote(QStringLiteral("t.MDB.old"))) == old);
         }},
    };
    // Waits until the late command has reached the server, and a moment
    // for it to be carried out.
    const auto landed = [&](const QByteArray& verb, qsizetype before) {
        for (int i = 0; i < 3000 && readFile(log).count(verb + "\n") <= before; ++i)
            QThread::msleep(10);
        QThread::msleep(500);
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(remote(f));
        QFile::remove(log);
        writeFile(remote(QStringLiteral("t.$$$")), body);
        writeFile(remote(QStringLiteral("t.MDB")), old);
        FtpServer::Options o;
        k.set(o);
        o.lates = {QString::fromLatin1(k.late)};
        o.commandLog = log;
        start(o);
        FtpClient c;
        c.setTimeout(20000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        QTimer watch;
        watch.setInterval(10);
        qsizetype renames = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QByteArray got = readFile(log);
            if (!got.contains("LATE\n")) return;
            watch.stop();
            renames = got.count("RNTO\n");
            c.Abort();
        });
        watch.start();
        EXPECT_FALSE(c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), body.size(), at(QStringLiteral("t.MDB"))));
        EXPECT_FALSE(watch.isActive()) << "stopped while the command was on its way";
        EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
        const TS state = c.targetState();
        EXPECT_TRUE(k.states.contains(state)) << static_cast<int>(state);
        landed("RNTO", renames);
        k.holds();
        c.LogOut();
        server.reset();
    }

    SCOPED_TRACE("a store whose STOR is passed on late");
    for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(remote(f));
    QFile::remove(log);
    FtpServer::Options o;
    o.lates = {QStringLiteral("STOR a.bin:7")};
    o.commandLog = log;
    start(o);
    FtpClient c;
    c.setTimeout(20000);
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    QTimer watch;
    abortAt(watch, c, log, "LATE\n");
    StoreOutcome out;
    EXPECT_FALSE(c.Store(QStringLiteral("a.bin"), at(QStringLiteral("t.MDB")), &out));
    EXPECT_FALSE(watch.isActive()) << "stopped while the STOR was on its way";
    EXPECT_EQ(c.lastError().number, FtpClient::kAborted) << c.lastError().text.toStdString();
    // The STOR may yet land and make the file: that the name holds none
    // now proves nothing.
    EXPECT_EQ(out.holds, StoreOutcome::Holds::Unknown);
    EXPECT_TRUE(out.reached);
    c.LogOut();
    server.reset();
}

// A server that ends a session idle too long (vsftpd's "421 Timeout.", then
// its close): the next operation goes on a new connection, which says
// "OPTS UTF8 ON" before anything that names a file, so a Japanese name
// lands as the log-in took it.
TEST_F(FtpClientServer, AConnectionClosedWhileIdleIsReopenedAsTheLogInWas) {
    const QByteArray body(1000, 'p');
    writeFile(at(QStringLiteral("p.jpg")), body);
    const QTemporaryDir logs;
    FtpServer::Options o;
    // Long enough that the store's own steps never idle that long.
    o.idleClose = 1.5;
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    // Idle, the event loop running, until the server has ended the
    // session, and a moment for its words and its close to arrive.
    const auto idle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    for (int i = 0; i < 500 && !readFile(o.commandLog).contains("IDLE\n"); ++i)
        idle(20);
    ASSERT_TRUE(readFile(o.commandLog).contains("IDLE\n"));
    idle(300);
    ASSERT_TRUE(c.Store(QStringLiteral("写真.jpg"), at(QStringLiteral("p.jpg")))) << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(remote(QStringLiteral("写真.jpg"))), body);
    c.LogOut();
    QList<QByteArrayList> connections;
    for (const QByteArray& line : readFile(o.commandLog).split('\n')) {
        if (line == "USER") connections.append(QByteArrayList());
        if (!connections.isEmpty() && !line.isEmpty()) connections.last() << line;
    }
    ASSERT_GE(connections.size(), 2) << readFile(o.commandLog).constData();
    EXPECT_TRUE(connections[0].contains("IDLE")) << connections[0].join(' ').constData();
    // The new connection: nothing but its log-in before OPTS.
    const QByteArrayList& again = connections[1];
    const qsizetype opts = again.indexOf("OPTS");
    ASSERT_GE(opts, 0) << again.join(' ').constData();
    for (qsizetype i = 0; i < opts; ++i)
        EXPECT_TRUE(again[i] == "USER" || again[i] == "PASS" || again[i] == "PWD") << again.join(' ').constData();
    ASSERT_LT(opts + 1, again.size()) << again.join(' ').constData();
}

// A server that refuses every log-in from the run's first (one session per
// address, taken by another program): one series of pauses, then a failure
// not to be repeated that says the server refused the connection. The
// windows repeat only what may be repeated, so the run knocks at most four
// times. The refusal holds for that run only: once the other program's
// session has ended, the next log-in of the same client gets in and works.
TEST_F(FtpClientServer, ALogInRefusedFromTheFirstGetsOneSeriesOfPauses) {
    const QTemporaryDir logs;
    FtpServer::Options o;
    // The other program's session, once ended, no longer counts.
    o.maxPerIp = QStringLiteral("1");
    o.commandLog = QDir(logs.path()).filePath(QStringLiteral("commands.log"));
    start(o);
    // The one session the server allows, held by another program.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(server->port()));
    ASSERT_EQ(::connect(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    char greeting[256] = {};
    ASSERT_GT(::recv(held, greeting, sizeof greeting - 1, 0), 0);
    ASSERT_EQ(QByteArray(greeting).left(3), QByteArray("220")) << greeting;

    FtpClient c;
    QElapsedTimer took;
    took.start();
    // As the windows repeat a step that may be repeated.
    bool ok = false;
    for (int i = 0; i < 10 && !ok; ++i) {
        ok = c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret"));
        if (!ok && !c.lastError().retry()) break;
    }
    const qint64 ms = took.elapsed();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(c.LoggedIn());
    EXPECT_FALSE(c.lastError().retry());
    EXPECT_TRUE(c.lastError().text.startsWith(
        QStringLiteral("サーバーが接続を受け付けませんでした。しばらくしてからもう一度実行してください。")))
        << c.lastError().text.toStdString();
    EXPECT_EQ(readFile(o.commandLog).count("LIMIT\n"), 4);
    EXPECT_EQ(readFile(o.commandLog).count("USER\n"), 0);
    EXPECT_LT(ms, 15000) << "one series of pauses";
    ::close(held);

    writeFile(at(QStringLiteral("next.bin")), "the next run");
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")))
        << c.lastError().text.toStdString();
    EXPECT_TRUE(c.Store(QStringLiteral("next.bin"), at(QStringLiteral("next.bin"))))
        << c.lastError().text.toStdString();
    c.LogOut();
    EXPECT_EQ(readFile(remote(QStringLiteral("next.bin"))), "the next run");
    EXPECT_GE(readFile(o.commandLog).count("USER\n"), 1);
}

// A name with a line break would end the raw command early and smuggle in
// another: refused before anything is sent, the server's files untouched.
TEST_F(FtpClientServer, ControlCharactersRefused) {
    start();
    writeFile(remote(QStringLiteral("b")), "b");
    writeFile(remote(QStringLiteral("x")), "x");
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    const struct {
        std::function<bool()> op;
        const char* what;
    } cases[] = {
        {[&] { return c.Delete(QStringLiteral("a\r\nDELE b")); }, "DELE"},
        {[&] { return c.Rename(QStringLiteral("a\r\nDELE b"), QStringLiteral("y")); }, "RNFR"},
        {[&] { return c.Rename(QStringLiteral("x"), QStringLiteral("y\r\nDELE b")); }, "RNTO"},
        {[&] { return c.Delete(QStringLiteral("a\nDELE b")); }, "DELE, LF only"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(k.op());
        EXPECT_TRUE(QFile::exists(remote(QStringLiteral("b"))));
        EXPECT_TRUE(QFile::exists(remote(QStringLiteral("x"))));
    }
    c.LogOut();
    EXPECT_FALSE(server->log().contains(QStringLiteral("DELE"))) << server->log().toStdString();
}

// A server that drops the connection during the first listing: the listing
// fails as a lost connection; the next one connects again.
TEST_F(FtpClientServer, DroppedConnection) {
    FtpServer::Options o;
    o.drops = {QStringLiteral("MLSD:1")};
    start(o);
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    QVector<FtpEntry> es;
    EXPECT_FALSE(c.List(QString(), es));
    EXPECT_EQ(c.lastError().number, FtpClient::kLostConnection) << c.lastError().text.toStdString();
    EXPECT_TRUE(c.lastError().retry());
    EXPECT_TRUE(c.List(QString(), es)) << c.lastError().text.toStdString();
    c.LogOut();
}

// What the server says of a remote file: its size by SIZE or, on a server
// without it, by STAT of the file, or by the folder's whole listing where
// the server has neither ("ls -l" always gives a size; MLSD may not, LIST
// is then asked). A missing file is told by the server's words, or by the
// whole listing of its folder leaving it out; a status without lines, a
// general status (of several lines or one) or lines that cannot be read tell
// nothing. A folder that cannot be listed leaves a file in it untold.
TEST_F(FtpClientServer, Size) {
    // kUnsized: only MLSD shows the files, without sizes.
    // kFolderRefused: "市場 A" cannot be listed; SIZE and STAT tell nothing.
    enum By { kSize, kStat, kListing, kUnsized, kFolderRefused };
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        By by;
    } servers[] = {
        {"SIZE", [](FtpServer::Options&) {}, kSize},
        {"STAT",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.cutLists = {QStringLiteral("empty.csv:100")};
         },
         kStat},
        {"STAT with \"213-\" on every line",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.statForm = QStringLiteral("dash");
             o.cutLists = {QStringLiteral("empty.csv:100")};
         },
         kStat},
        // A status without lines is not "none" on its own: the listing tells.
        {"STAT answering a missing file without lines",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.statForm = QStringLiteral("empty");
         },
         kStat},
        {"listing",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
         },
         kListing},
        {"STAT answering its general status (211)",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.statForm = QStringLiteral("general");
         },
         kListing},
        {"STAT answering its general status in one line (211)",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.statForm = QStringLiteral("general-line");
         },
         kListing},
        {"STAT with dates in Japanese, the listing by LIST",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noMlsd = true;
             o.statForm = QStringLiteral("jdate");
         },
         kListing},
        // MLSD's size fact is optional; LIST's "ls -l" form has it.
        {"neither SIZE nor STAT, MLSD without sizes",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
         },
         kListing},
        {"neither SIZE nor STAT, MLSD without sizes, LIST in a form not read",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
             o.listEplf = true;
         },
         kUnsized},
        {"neither SIZE nor STAT, the folder refused",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.refusedFolders = {QStringLiteral("市場 A")};
         },
         kFolderRefused},
    };
    for (const auto& srv : servers) {
        SCOPED_TRACE(srv.what);
        FtpServer::Options o;
        srv.set(o);
        start(o);
        QDir(home.path()).mkpath(QStringLiteral("市場 A"));
        writeFile(remote(QStringLiteral("市場 A/値 段.csv")), QByteArray(12345, 'x'));
        writeFile(remote(QStringLiteral("empty.csv")), QByteArray());
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        const struct {
            const char* name;
            bool ok;
            qint64 size;
            bool inFolder;
        } cases[] = {
            {"市場 A/値 段.csv", true, 12345, true}, {"empty.csv", true, 0, false},
            {"none.csv", false, -1, false},          {"市場 A/none.csv", false, -1, true},
            {"none/none.csv", false, -1, false},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(k.name);
            const RemoteFile f = c.Examine(QString::fromUtf8(k.name));
            const qint64 want = srv.by == kUnsized ? -1 : k.size;
            if (srv.by == kFolderRefused && k.inFolder) {
                // Only the server's word makes a file missing; a size that
                // could not be read says so.
                EXPECT_EQ(f.answer, RemoteFile::NoAnswer) << c.lastError().text.toStdString();
                EXPECT_TRUE(c.lastError().unknown());
                EXPECT_TRUE(c.lastError().text.contains(QStringLiteral("Permission denied")))
                    << c.lastError().text.toStdString();
                EXPECT_FALSE(c.lastError().text.contains(QStringLiteral("がありません")))
                    << c.lastError().text.toStdString();
                continue;
            }
            EXPECT_EQ(f.answer,
                      k.ok ? (want < 0 ? RemoteFile::Unsized : RemoteFile::Sized) : RemoteFile::Absent)
                << c.lastError().text.toStdString();
            EXPECT_EQ(f.size, k.ok ? want : -1);
            qint64 size = 99;
            EXPECT_EQ(c.Size(QString::fromUtf8(k.name), size), k.ok);
            EXPECT_EQ(size, k.ok ? want : -1);
        }
        c.LogOut();
        EXPECT_EQ(server->log().count(QStringLiteral("session opened")), 1)
            << "missing files keep the connection";
        server.reset();
    }
}

// A refusal of the file's own question ("in use", with 550 or 450) is
// never taken for "no such file", nor for a size: the folder's listing tells
// whether the file is there (refused) or not (absent). A question left
// unanswered is none of them and may be asked again.
TEST_F(FtpClientServer, ARefusalIsNeverAbsence) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        RemoteFile::Answer answer;
        bool retry;
    } cases[] = {
        {"SIZE and STAT in use", [](FtpServer::Options& o) { o.inUse = {QStringLiteral("R1.jpg")}; },
         RemoteFile::Refused, false},
        {"SIZE and STAT in use, refused with 450",
         [](FtpServer::Options& o) {
             o.inUse = {QStringLiteral("R1.jpg")};
             o.refusal = 450;
         },
         RemoteFile::Refused, false},
        {"no SIZE, STAT in use",
         [](FtpServer::Options& o) {
             o.inUse = {QStringLiteral("R1.jpg")};
             o.noSize = true;
         },
         RemoteFile::Refused, false},
        // Only the listing is left, and it shows the file.
        {"neither SIZE nor STAT",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.inUse = {QStringLiteral("R1.jpg")};
         },
         RemoteFile::Sized, false},
        {"SIZE unanswered", [](FtpServer::Options& o) { o.stalls = {QStringLiteral("SIZE:1")}; },
         RemoteFile::NoAnswer, true},
        {"STAT dropped, no SIZE",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.drops = {QStringLiteral("STAT:1")};
         },
         RemoteFile::NoAnswer, true},
    };
    writeFile(remote(QStringLiteral("R1.jpg")), "picture");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        c.setTimeout(2000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        const RemoteFile f = c.Examine(QStringLiteral("R1.jpg"));
        EXPECT_EQ(f.answer, k.answer) << c.lastError().text.toStdString();
        if (k.answer == RemoteFile::Sized) {
            EXPECT_EQ(f.size, 7);
        } else {
            EXPECT_EQ(c.lastError().retry(), k.retry) << c.lastError().text.toStdString();
            EXPECT_TRUE(c.lastError().unknown() || k.retry);
            EXPECT_FALSE(c.lastError().text.contains(QStringLiteral("がありません")));
        }
        if (k.answer == RemoteFile::Refused) {
            EXPECT_TRUE(c.lastError().text.contains(QStringLiteral("being used by another process")))
                << c.lastError().text.toStdString();
        }
        // The next question on the same log-in is answered; "in use" of a
        // file the listing leaves out is no file.
        EXPECT_EQ(c.Examine(QStringLiteral("none.jpg")).answer, RemoteFile::Absent);
        c.LogOut();
        server.reset();
    }
    FtpServer::Options o;
    o.inUse = {QStringLiteral("R9.jpg")};
    start(o);
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    EXPECT_EQ(c.Examine(QStringLiteral("R9.jpg")).answer, RemoteFile::Absent)
        << c.lastError().text.toStdString();
    c.LogOut();
}

// A delete of a file that may not be there: done when the server deletes it
// or says there is none; a refusal of a file still there is the server's
// answer; a reply that cannot be read tells nothing, so the file is never
// taken as gone.
TEST_F(FtpClientServer, DeleteIfExistsOnlyFromTheServersWord) {
    const auto cp932 = [](FtpServer::Options& o) {
        o.encoding = QStringLiteral("cp932");
        o.japanese = true;
    };
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool there; // the file exists
        bool ok;
        bool unknown;
        QString name = QStringLiteral("R1.jpg");
        QString disk = QString(); // the name on the server's disk, where it is another
    } cases[] = {
        {"plain", [](FtpServer::Options&) {}, true, true, false},
        // The delete goes in the server's encoding: "no such file" for a
        // name sent in another would leave the file there.
        {"a Japanese name on a CP932 server", cp932, true, true, false, QStringLiteral("朝〜260406.xls"),
         QStringLiteral("朝～260406.xls")},
        {"a Japanese name on a CP932 server, none there", cp932, false, true, false,
         QStringLiteral("朝〜260406.xls"), QStringLiteral("朝～260406.xls")},
        {"a Japanese name on inetutils ftpd", [](FtpServer::Options& o) { o.inetutils = true; }, true, true,
         false, QStringLiteral("朝〜260406.xls")},
        {"none there", [](FtpServer::Options& o) { o.noDelete = true; }, false, true, false},
        {"no deletes", [](FtpServer::Options& o) { o.noDelete = true; }, true, false, false},
        {"no deletes, no SIZE (STAT)",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.noSize = true;
         },
         true, false, false},
        // STAT's line cannot be read; the listing shows the file.
        {"no deletes, no SIZE, STAT with dates in Japanese",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.noSize = true;
             o.noMlsd = true;
             o.statForm = QStringLiteral("jdate");
         },
         true, false, false},
        // A listing cut once before the file is asked for again.
        {"no deletes, no SIZE, STAT with dates in Japanese, the listing cut once before the file",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.noSize = true;
             o.statForm = QStringLiteral("jdate");
             o.cutLists = {QStringLiteral("R1.jpg:1")};
         },
         true, false, false},
        // A general status of one line is no file status: the listing
        // shows the file, whose delete was refused.
        {"no deletes, no SIZE, STAT's general status in one line",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.noSize = true;
             o.statForm = QStringLiteral("general-line");
         },
         true, false, false},
        {"the delete refused in use",
         [](FtpServer::Options& o) { o.deleteInUse = {QStringLiteral("R1.jpg")}; }, true, false, false},
        // "In use" to the delete and to every question: the listing shows
        // the file still there.
        {"the delete, SIZE and STAT refused in use",
         [](FtpServer::Options& o) {
             o.deleteInUse = {QStringLiteral("R1.jpg")};
             o.inUse = {QStringLiteral("R1.jpg")};
         },
         true, false, false},
        // RFC 959's own words name a missing file and no access alike.
        {"the delete refused as \"File unavailable\", the file there",
         [](FtpServer::Options& o) { o.deleteWords = QStringLiteral("File unavailable"); }, true, false,
         false},
        // A listing never whole leaves it untold.
        {"no deletes, no SIZE, STAT's general status, the listing cut inside its last line every time",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.noSize = true;
             o.statForm = QStringLiteral("general");
             o.cutListsInside = {QStringLiteral("*:100")};
         },
         true, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString onDisk = k.disk.isEmpty() ? k.name : k.disk;
        QFile::remove(remote(onDisk));
        if (k.there) writeFile(remote(onDisk), "picture");
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        EXPECT_EQ(c.DeleteIfExists(k.name), k.ok) << c.lastError().text.toStdString();
        if (!k.ok) {
            EXPECT_EQ(c.lastError().unknown(), k.unknown) << c.lastError().text.toStdString();
            // A refusal is no failure to repeat; a listing never whole may be.
            if (!k.unknown) {
                EXPECT_FALSE(c.lastError().retry());
            }
        }
        EXPECT_EQ(QFileInfo::exists(remote(onDisk)), k.there && !k.ok);
        c.LogOut();
        server.reset();
    }
}

// A store onto a file of the same name, on servers that refuse to
// overwrite, store under a new name or refuse deletes: the name ends up
// holding the new bytes, or the store fails and says so; a copy kept as
// "name.1" never passes for the file.
TEST_F(FtpClientServer, StoreOverAnExistingFile) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool ok;
        const char* error;     // part of the failure's text
        bool sameSize = false; // last week's file is as big as this week's
        bool weekOld = false;  // last week's file is dated a week back
        // No answer before the store told what the name held: its state
        // stays unknown, never taken for this run's file.
        bool untold = false;
    } cases[] = {
        {"plain", [](FtpServer::Options&) {}, true, ""},
        {"no overwriting (ProFTPD)", [](FtpServer::Options& o) { o.noOverwrite = true; }, true, ""},
        {"new names (Pure-FTPd -r)", [](FtpServer::Options& o) { o.autorename = true; }, true, ""},
        {"no deletes (Pure-FTPd -K)", [](FtpServer::Options& o) { o.noDelete = true; }, true, ""},
        {"new names, no SIZE",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noSize = true;
         },
         true, ""},
        // One copy, "a.bin.1", and the file named as not sent: another
        // try would only leave "a.bin.2".
        {"new names and no deletes",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
         },
         false, "以前のファイルを残しています"},
        {"new names and no deletes, no SIZE",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
             o.noSize = true;
         },
         false, "以前のファイルを残しています"},
        {"new names and no deletes, neither SIZE nor STAT, MLSD without sizes",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
         },
         false, "以前のファイルを残しています"},
        {"no overwriting and no deletes",
         [](FtpServer::Options& o) {
             o.noOverwrite = true;
             o.noDelete = true;
         },
         false, "550"},
        // A size equal to the one sent tells nothing: the new "a.bin.1"
        // beside the name shows the server kept its own file.
        {"new names and no deletes, an old file of the same size",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
         },
         false, "以前のファイルを残しています", true},
        {"new names and no deletes, an old file of the same size, no MLSD",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
             o.noMlsd = true;
         },
         false, "以前のファイルを残しています", true},
        // Overwritten in place: no new name beside it, whatever MDTM says
        // within the second.
        {"no deletes, an old file of the same size", [](FtpServer::Options& o) { o.noDelete = true; }, true,
         "", true},
        // No listing to show a new name: the time the server gives, a week
        // later than before, shows the store went there.
        {"no deletes, a folder the server will not list, an old file of the same size a week old",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.noList = true;
         },
         true, "", true, true},
        // The name's questions refused for a moment before the store: asked
        // again, never taken for a name that was free.
        {"new names and no deletes, an old file of the same size, SIZE and STAT refused once",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
             o.refuses = {"SIZE a.bin:1", "STAT a.bin:1"};
         },
         false, "以前のファイルを残しています", true},
        {"no overwriting and no deletes, an old file of the same size, SIZE and STAT refused once",
         [](FtpServer::Options& o) {
             o.noOverwrite = true;
             o.noDelete = true;
             o.refuses = {"SIZE a.bin:1", "STAT a.bin:1"};
         },
         false, "550", true},
        // Refused for a moment both times asked, the listing too: a 4xx
        // says "not now", never that the name is free.
        {"new names and no deletes, an old file of the same size, every question refused 450 twice",
         [](FtpServer::Options& o) {
             o.autorename = true;
             o.noDelete = true;
             o.refuses = {"SIZE a.bin:2", "STAT a.bin:2", "MLSD:2"};
         },
         false, "確かめられません", true, false, true},
    };
    const QByteArray body(1000, 'n');
    writeFile(at(QStringLiteral("new.bin")), body);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(remote(f));
        const QByteArray old = k.sameSize ? QByteArray(body.size(), 'o') : QByteArray("old");
        writeFile(remote(QStringLiteral("a.bin")), old);
        if (k.weekOld) {
            QFile f(remote(QStringLiteral("a.bin")));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-7), QFileDevice::FileModificationTime));
        }
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        StoreOutcome out;
        ASSERT_EQ(c.Store(QStringLiteral("a.bin"), at(QStringLiteral("new.bin")), &out), k.ok)
            << c.lastError().text.toStdString();
        if (k.ok) {
            EXPECT_EQ(readFile(remote(QStringLiteral("a.bin"))), body);
            EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"});
        } else {
            EXPECT_TRUE(c.lastError().text.contains(QString::fromUtf8(k.error)))
                << c.lastError().text.toStdString();
            EXPECT_GE(c.lastError().number, 20000);
            EXPECT_FALSE(c.lastError().retry());
            EXPECT_EQ(readFile(remote(QStringLiteral("a.bin"))), old);
            EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
                      o.autorename ? QStringList({"a.bin", "a.bin.1"}) : QStringList{"a.bin"});
            EXPECT_EQ(c.lastError().notSent(), o.autorename);
            // What the name holds: last week's file, which the server kept.
            EXPECT_EQ(out.holds, k.untold ? StoreOutcome::Holds::Unknown : StoreOutcome::Holds::Old);
            EXPECT_EQ(out.storedElsewhere, o.autorename && !k.untold);
            // The copy beside it holds the file whole: a temporary can take
            // the real name from there.
            EXPECT_EQ(out.storedAs, o.autorename && !k.untold ? QStringLiteral("a.bin.1") : QString());
        }
        c.LogOut();
        server.reset();
    }
}

// vsftpd answers a missing file's SIZE and DELE in words that do not say it
// is missing, and its STAT of a path holds no line: the question before a
// new file's store falls back to the folder's listing. The run's own
// listing serves there, so the listings of a run do not grow with the files
// it stores; each new file still lands whole.
TEST_F(FtpClientServer, EachFolderIsListedOncePerRun) {
    const QString log = at(QStringLiteral("commands.log"));
    for (int i = 0; i < 40; ++i)
        writeFile(remote(QStringLiteral("R%1.jpg").arg(5000 + i)), "other");
    FtpServer::Options o;
    o.vsftpd = true;
    o.commandLog = log;
    start(o);
    const QByteArray pic(3000, 'p');
    writeFile(at(QStringLiteral("pic.jpg")), pic);
    // The listings of one run that lists the folder, then stores that many
    // pictures, each under a name the server does not hold.
    const auto listings = [&](int run, int pictures) {
        QFile::remove(log);
        FtpClient c;
        EXPECT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        QVector<FtpEntry> entries;
        EXPECT_TRUE(c.List(QString(), entries)) << c.lastError().text.toStdString();
        for (int i = 0; i < pictures; ++i) {
            const QString name = QStringLiteral("K%1%2.jpg").arg(run).arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(c.Store(name, at(QStringLiteral("pic.jpg")))) << c.lastError().text.toStdString();
            EXPECT_EQ(readFile(remote(name)), pic) << name.toStdString();
        }
        c.LogOut();
        int n = 0;
        for (const QByteArray& verb : readFile(log).split('\n'))
            n += verb == "LIST" || verb == "NLST" || verb == "MLSD";
        return n;
    };
    const int one = listings(1, 1);
    EXPECT_GE(one, 1);
    EXPECT_LE(listings(2, 20), one) << "a listing read again for each new picture";
}

// A whole temporary file put in place of the old one: over it, or, where
// the server will not rename onto a file, after moving the old one aside;
// where it renames nothing, by a plain store of the local file over the old
// one. Nothing is deleted before the new file can land: until it is in
// place the old one stays under its name, or aside and put back. A lost
// connection fails as such and the call done again finishes the job. The
// old file is as big as the new one, so only the server's answers tell them
// apart.
TEST_F(FtpClientServer, ReplaceKeepsTheOldFileUntilTheNewIsInPlace) {
    using TS = FtpClient::TargetState;
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool target;    // an old file is there
        qint64 size;    // the size the caller sent; -1: the temporary's
        bool lostFirst; // the first call fails as one to do again
        bool ok;        // the end
        const char* error;
        QStringList left = {QStringLiteral("t.MDB")}; // the server's files at the end
        bool temp = true;                             // the temporary is there
        bool local = true;                            // the local file is given
        TS state = TS::Kept;                          // after a failure
        bool retry = false;                           // a failure may be repeated
        // The first call leaves a plain store unfinished: never published.
        bool unfinishedFirst = false;
        // Last week's file is under t.MDB or t.MDB.old after every call,
        // until the new one is in place.
        bool keepsOld = false;
        // The first call deleted the temporary before a plain store.
        bool tempDropped = false;
    } cases[] = {
        {"plain", [](FtpServer::Options&) {}, true, -1, false, true, ""},
        {"no old file", [](FtpServer::Options& o) { o.noOverwrite = true; }, false, -1, false, true, ""},
        {"no rename onto a file (ProFTPD)", [](FtpServer::Options& o) { o.noOverwrite = true; }, true, -1,
         false, true, ""},
        {"the rename's answer lost", [](FtpServer::Options& o) { o.loseReply = QStringLiteral("RNTO:1"); },
         true, -1, true, true, ""},
        {"no rename onto a file, the check of the temporary dropped",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.drops = {QStringLiteral("SIZE t.$$$:1")};
         },
         true, -1, true, true, ""},
        {"no rename onto a file, no SIZE, every listing cut before the temporary",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.cutLists = {QStringLiteral("t.$$$:100")};
         },
         true, -1, false, true, ""},
        // Only a listing is left, and it shows the temporary.
        {"no rename onto a file, neither SIZE nor STAT",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.noStat = true;
         },
         true, -1, false, true, ""},
        // A listing cut every time fails as one to do again, and nothing
        // moves.
        {"no rename onto a file, neither SIZE nor STAT, the listing never whole",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.noStat = true;
             o.cutListsInside = {QStringLiteral("*:1000")};
         },
         true,
         -1,
         false,
         false,
         "一覧が途中で切れました",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")},
         true,
         true,
         TS::Kept,
         true},
        // The name the old file goes aside under is cleared first.
        {"no rename onto a file, the clearing of the aside name dropped",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.drops = {QStringLiteral("DELE:1")};
         },
         true, -1, true, true, ""},
        {"no rename onto a file, the move aside unanswered",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:1")};
         },
         true, -1, true, true, ""},
        {"no rename onto a file, the move aside carried out, its answer lost",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.loseReply = QStringLiteral("RNTO:1:1");
         },
         true, -1, true, true, ""},
        {"no rename onto a file, the rename after the move aside unanswered",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.stalls = {QStringLiteral("RNTO:1:2")};
         },
         true, -1, true, true, ""},
        // The old file aside cannot be deleted once the new one is in place:
        // it stays, the next run clears its name.
        {"no rename onto a file and no deletes",
         [](FtpServer::Options& o) {
             o.noOverwrite = true;
             o.noDelete = true;
         },
         true,
         -1,
         false,
         true,
         "",
         {QStringLiteral("t.MDB"), QStringLiteral("t.MDB.old")}},
        {"no rename onto a file and no deletes, refused with 450",
         [](FtpServer::Options& o) {
             o.noOverwrite = true;
             o.noDelete = true;
             o.refusal = 450;
         },
         true,
         -1,
         false,
         true,
         "",
         {QStringLiteral("t.MDB"), QStringLiteral("t.MDB.old")}},
        {"no rename onto a file and no deletes, the check of the new file dropped",
         [](FtpServer::Options& o) {
             o.noOverwrite = true;
             o.noDelete = true;
             o.drops = {QStringLiteral("SIZE t.MDB:1")};
         },
         true,
         -1,
         true,
         true,
         "",
         {QStringLiteral("t.MDB"), QStringLiteral("t.MDB.old")}},
        {"no rename onto a file, the old file's delete refused in use",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.deleteInUse = {QStringLiteral("t.MDB.old")};
         },
         true,
         -1,
         false,
         true,
         "",
         {QStringLiteral("t.MDB"), QStringLiteral("t.MDB.old")}},
        // The temporary's size is compared before the old file moves.
        {"no rename onto a file, the temporary is not what was sent",
         [](FtpServer::Options& o) { o.noRenameOver = true; },
         true,
         999,
         false,
         false,
         "1000 バイトで、送った 999 バイトと違います",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")}},
        // A Windows server refuses the rename onto the old file (RNFR had
        // answered 350: the temporary is there) and answers "550 in use"
        // for the temporary while a scanner holds it. That is no rename, and
        // the old file stays where it is.
        {"no rename onto a file, the temporary busy",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
         },
         true,
         -1,
         false,
         false,
         "being used by another process",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")}},
        {"no rename onto a file, the temporary busy, no STAT",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
             o.noStat = true;
         },
         true,
         -1,
         false,
         false,
         "being used by another process",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")}},
        // The new file will not take the freed name: the old one goes back.
        {"no rename onto a file, the temporary's rename refused after the move aside",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.renameRefusedFrom = {QStringLiteral("t.$$$")};
         },
         true,
         -1,
         false,
         false,
         "Rename not permitted",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")}},
        // Confirmed: the new file is in place, and only its name is checked
        // again, here where only a listing can show it.
        {"the rename confirmed, its check dropped, neither SIZE nor STAT",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.drops = {QStringLiteral("MLSD:1")};
         },
         true, -1, true, true, ""},
        {"the temporary is not what was sent",
         [](FtpServer::Options&) {},
         true,
         999,
         false,
         false,
         "1000 バイトで、送った 999 バイトと違います",
         {QStringLiteral("t.MDB")},
         true,
         true,
         TS::Replaced},
        // The first rename's answer lost; then RNFR answers 350 and the
        // rename is refused: the temporary was there, so nothing was
        // renamed, whatever the server says of it now ("in use").
        {"no rename onto a file, the first rename's answer lost, the temporary busy",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.busySource = true;
             o.loseReply = QStringLiteral("RNTO:1");
         },
         true,
         -1,
         true,
         false,
         "being used by another process",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")}},
        // Taken by another run or a clean-up: nothing is known of the old
        // file's fate through this call, and it stays.
        {"the temporary gone before the rename",
         [](FtpServer::Options&) {},
         true,
         -1,
         false,
         false,
         "t.$$$ が t.MDB になったか確かめられません",
         {QStringLiteral("t.MDB")},
         false},
        // A temporary the listings show without a size refuses nothing.
        {"no rename onto a file, neither SIZE nor STAT, MLSD without sizes",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
         },
         true, -1, false, true, ""},
        {"no rename onto a file, neither SIZE nor STAT, MLSD without sizes, LIST in a form not read",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
             o.listEplf = true;
         },
         true, -1, false, true, ""},
        // A server that renames nothing gets the local file by a plain store
        // over the old one; without it, or refused that too, the old file
        // stays.
        {"every rename refused, no old file", [](FtpServer::Options& o) { o.noRename = true; }, false, -1,
         false, true, ""},
        {"every rename refused, last week's file there", [](FtpServer::Options& o) { o.noRename = true; },
         true, -1, false, true, ""},
        {"every rename refused, last week's file there, no local file",
         [](FtpServer::Options& o) { o.noRename = true; },
         true,
         -1,
         false,
         false,
         "t.MDB の名前の変更を受け付けません",
         {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")},
         true,
         false},
        {"every rename refused and no overwrite, last week's file there",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.noOverwrite = true;
         },
         true,
         -1,
         false,
         false,
         "上書きも拒否されました",
         {QStringLiteral("t.MDB")}},
        {"every RNFR refused (Pure-FTPd -G), last week's file there",
         [](FtpServer::Options& o) { o.noRnfr = true; }, true, -1, false, true, ""},
        {"every RNFR refused (Pure-FTPd -G), no old file", [](FtpServer::Options& o) { o.noRnfr = true; },
         false, -1, false, true, ""},
        {"every rename refused, the plain store cut",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.cutStore = QStringLiteral("0:500");
         },
         true, -1, true, true, ""},
        // A failure after data went out, whatever its number, has cut last
        // week's file: the plain store is sent again, never taken for a
        // refusal that left the old file whole.
        {"every rename refused, the plain store held short with a 226",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.shortStores = {QStringLiteral("t.MDB:500")};
         },
         true, -1, true, true, "", {QStringLiteral("t.MDB")}, true, true, TS::Kept, false, true},
        // No room: the plain store is not sent again (the temporary,
        // deleted before it, took room of its own).
        {"every rename refused, a full disk answers the plain store 452",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.fullStores = {QStringLiteral("t.MDB:500:1:452")};
         },
         true, -1, false, false, "452 Error writing file", {QStringLiteral("t.MDB")}, true, true,
         TS::Unfinished},
        {"every rename refused, the plain store's data connection reset",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.resetStores = {QStringLiteral("t.MDB:500")};
         },
         true, -1, true, true, "", {QStringLiteral("t.MDB")}, true, true, TS::Kept, false, true},
        {"every RNFR refused (Pure-FTPd -G), a full disk answers the plain store 451",
         [](FtpServer::Options& o) {
             o.noRnfr = true;
             o.fullStores = {QStringLiteral("t.MDB:0:1:451")};
         },
         true, -1, true, true, "", {QStringLiteral("t.MDB")}, true, true, TS::Kept, false, true},
        // The second try gets no further than the first: the tries end.
        {"every rename refused, the disk stays full (451)",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.fullStores = {QStringLiteral("t.MDB:500:100:451")};
         },
         true,
         -1,
         true,
         false,
         "451 Failure writing to local file.",
         {QStringLiteral("t.MDB")},
         true,
         true,
         TS::Unfinished,
         false,
         true},
        // The temporary's delete before the plain store carried out and its
        // answer lost: the call done again goes on with the plain store,
        // never asking whether the temporary became t.MDB.
        {"every rename refused, the temporary's delete before the plain store unanswered",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.loseReply = QStringLiteral("DELE:1:1");
         },
         true, -1, true, true, "", {QStringLiteral("t.MDB")}, true, true, TS::Kept, false, false, false, true},
        // The new file of last week's size whose only doubt is the listing
        // after the store, refused once: asked again, published.
        {"every rename refused, no MDTM, the listing after the plain store refused once",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.refuses = {QStringLiteral("MDTM:1000"), QStringLiteral("MLSD:1:2")};
         },
         true, -1, false, true, ""},
        // The listing before the plain store refused once: asked again at
        // once, it tells the new file from last week's.
        {"every rename refused, no MDTM, the listing before the plain store refused once",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.refuses = {QStringLiteral("MDTM:1000"), QStringLiteral("MLSD:1")};
         },
         true, -1, false, true, ""},
        // The temporary, which the server will not delete, is emptied by a
        // store over it: the disk has room for the file once.
        {"every rename and delete refused, room for the file once",
         [](FtpServer::Options& o) {
             o.noRename = true;
             o.noDelete = true;
             o.room = 1500;
         },
         true, -1, false, true, "", {QStringLiteral("t.$$$"), QStringLiteral("t.MDB")}},
        // The old file went aside though its answer was lost; a plain
        // store, were one sent, is cut.
        {"no rename onto a file, the move aside's answer lost, stores cut",
         [](FtpServer::Options& o) {
             o.noRenameOver = true;
             o.loseReply = QStringLiteral("RNTO:1:1");
             o.cutStore = QStringLiteral("0:300:100");
         },
         true, -1, true, true, "", {QStringLiteral("t.MDB")}, true, true, TS::Kept, false, false, true},
    };
    const QByteArray body(1000, 'n'), old(1000, 'o');
    writeFile(at(QStringLiteral("t.MDB")), body);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(remote(f));
        if (k.temp) writeFile(remote(QStringLiteral("t.$$$")), body);
        if (k.target) writeFile(remote(QStringLiteral("t.MDB")), old);
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        c.setTimeout(3000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        const qint64 size = k.size < 0 ? body.size() : k.size;
        const QString localFile = k.local ? at(QStringLiteral("t.MDB")) : QString();
        // Last week's file under its name or aside, or the new one in place.
        const auto oldKept = [&] {
            if (!k.keepsOld) return;
            const QByteArray now = readFile(remote(QStringLiteral("t.MDB")));
            EXPECT_TRUE(now == old || now == body || readFile(remote(QStringLiteral("t.MDB.old"))) == old);
        };
        if (k.lostFirst) {
            EXPECT_FALSE(c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), size, localFile));
            EXPECT_TRUE(c.lastError().retry()) << c.lastError().text.toStdString();
            oldKept();
            if (k.unfinishedFirst) {
                EXPECT_EQ(c.targetState(), TS::Unfinished);
                EXPECT_FALSE(c.lastError().text.contains(QStringLiteral("上書きも拒否されました")))
                    << c.lastError().text.toStdString();
            }
            // The old file stays until the new one has taken its place, or
            // lies aside; a name that may not hold it is known as such.
            const bool renamed = !QFile::exists(remote(QStringLiteral("t.$$$"))) && !k.tempDropped;
            if (QFile::exists(remote(QStringLiteral("t.MDB"))) && c.targetState() != TS::Unfinished) {
                EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), renamed ? body : old);
            }
            if (!QFile::exists(remote(QStringLiteral("t.MDB")))) {
                EXPECT_NE(c.targetState(), TS::Kept);
                EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB.old"))), old);
            }
        }
        ASSERT_EQ(c.Replace(QStringLiteral("t.$$$"), QStringLiteral("t.MDB"), size, localFile), k.ok)
            << c.lastError().text.toStdString();
        oldKept();
        if (c.targetState() == TS::Unfinished) {
            EXPECT_FALSE(c.lastError().text.contains(QStringLiteral("上書きも拒否されました")))
                << c.lastError().text.toStdString();
        }
        QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        EXPECT_EQ(left, k.left);
        if (k.ok) {
            EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), body);
            EXPECT_EQ(c.targetState(), TS::Replaced);
            // A temporary the server keeps is said to be there, and holds
            // no room.
            EXPECT_EQ(c.tempKept(), k.left.contains(QStringLiteral("t.$$$")));
            if (k.left.contains(QStringLiteral("t.$$$"))) {
                EXPECT_EQ(readFile(remote(QStringLiteral("t.$$$"))), QByteArray());
            }
            if (k.left.contains(QStringLiteral("t.MDB.old"))) {
                EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB.old"))), old);
            }
        } else {
            EXPECT_TRUE(c.lastError().text.contains(QString::fromUtf8(k.error)))
                << c.lastError().text.toStdString();
            EXPECT_EQ(c.lastError().retry(), k.retry);
            // A failure that says it could not tell leaves the server's state
            // unknown.
            if (QString::fromUtf8(k.error).contains(QStringLiteral("確かめられません"))) {
                EXPECT_TRUE(c.lastError().unknown());
            }
            EXPECT_EQ(c.targetState(), k.state);
            if (k.state == TS::Kept) {
                EXPECT_EQ(readFile(remote(QStringLiteral("t.MDB"))), old);
            }
        }
        c.LogOut();
        server.reset();
    }
}

// A fetch given the listed size: a file whose data connection ends early
// with a clean "226" fails as a lost connection and leaves the old copy; the
// next fetch brings the whole file. Where the server has SIZE, libcurl tells
// a short file on its own. A file longer than listed fails as such.
TEST_F(FtpClientServer, FetchComparesTheListedSize) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool cut;          // the first RETR ends after 700 bytes
        qint64 size;       // given to the fetch
        int number;        // the first fetch's failure
        bool again = true; // a cut file's next fetch brings it whole
    } cases[] = {
        {"no SIZE, cut short", [](FtpServer::Options& o) { o.noSize = true; }, true, 3000,
         FtpClient::kLostConnection},
        {"SIZE, cut short", [](FtpServer::Options&) {}, true, -1, FtpClient::kLostConnection},
        // vsftpd's cmds_denied: a 550 that libcurl's own SIZE before RETR
        // would take for "no such file".
        {"SIZE and MDTM refused, cut short",
         [](FtpServer::Options& o) { o.denied = {QStringLiteral("SIZE"), QStringLiteral("MDTM")}; }, true, 3000,
         FtpClient::kLostConnection},
        {"SIZE and MDTM refused, size unknown, cut short",
         [](FtpServer::Options& o) { o.denied = {QStringLiteral("SIZE"), QStringLiteral("MDTM")}; }, true, -1,
         FtpClient::kLostConnection},
        {"no SIZE, longer than listed", [](FtpServer::Options& o) { o.noSize = true; }, false, 2999,
         20000 + 19},
        // The listing gave no size: STAT tells it after the transfer.
        {"no SIZE, size unknown, cut short", [](FtpServer::Options& o) { o.noSize = true; }, true, -1,
         FtpClient::kLostConnection},
        // ... or LIST, where there is no STAT either.
        {"neither SIZE nor STAT, size unknown, cut short",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
         },
         true, -1, FtpClient::kLostConnection},
        // The question after the transfer lost its connection: the clean
        // end tells nothing, and the old copy stays.
        {"no SIZE, size unknown, cut short, the STAT after it dropped",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.drops = {QStringLiteral("STAT:1")};
         },
         true, -1, FtpClient::kLostConnection},
        // STAT refuses the file "in use": its size is never confirmed, so no
        // fetch of it is taken.
        {"no SIZE, size unknown, cut short, STAT in use",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.inUse = {QStringLiteral("R1.jpg")};
         },
         true, -1, 20000 + 18, false},
        // MLSD lists the file without a size, and LIST cannot be read:
        // nothing shows one.
        {"neither SIZE nor STAT, MLSD without sizes, LIST that cannot be read, cut short",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
             o.listEplf = true;
         },
         true, -1, 20000 + 18, false},
        // Nothing gives a size: a clean end is no whole file.
        {"neither SIZE nor STAT, a listing that cannot be read, cut short",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.noMlsd = true;
             o.listEplf = true;
         },
         true, -1, 20000 + 18, false},
    };
    const QByteArray body(3000, 'p');
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(remote(QStringLiteral("R1.jpg")), body);
        writeFile(at(QStringLiteral("R1.jpg")), "old copy");
        FtpServer::Options o;
        k.set(o);
        if (k.cut) o.cutRetrs = {QStringLiteral("R1.jpg:700")};
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        EXPECT_FALSE(c.Fetch(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), k.size));
        EXPECT_EQ(c.lastError().number, k.number) << c.lastError().text.toStdString();
        EXPECT_EQ(c.lastError().retry(), k.cut);
        EXPECT_EQ(readFile(at(QStringLiteral("R1.jpg"))), "old copy");
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"R1.jpg"});
        if (k.cut) {
            EXPECT_EQ(c.Fetch(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), k.size), k.again)
                << c.lastError().text.toStdString();
            EXPECT_EQ(readFile(at(QStringLiteral("R1.jpg"))), k.again ? body : QByteArray("old copy"));
        }
        c.LogOut();
        server.reset();
    }
}

// A store the server answered 226 although it kept the file short (its
// data connection broke): found by the check after it, by SIZE, STAT or
// LIST, and failed as one to send again where the name was free before it;
// the next store brings the whole file.
TEST_F(FtpClientServer, StoreHeldShortIsSentAgain) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool again;       // the short file is this run's, under the name: sent again
        bool old = false; // last week's K7.jpg is there
    } cases[] = {
        {"SIZE", [](FtpServer::Options&) {}, true},
        {"STAT", [](FtpServer::Options& o) { o.noSize = true; }, true},
        {"listing",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
         },
         true},
        // MLSD gives no size; LIST's "ls -l" form does.
        {"a listing without sizes",
         [](FtpServer::Options& o) {
             o.noSize = true;
             o.noStat = true;
             o.mlsdNoSize = true;
         },
         true},
        // The old file's delete refused, but the server says there is no
        // such file: the name was free, and the short file is sent again.
        {"no deletes", [](FtpServer::Options& o) { o.noDelete = true; }, true},
        // Words of its own for "no such file": the listing shows the name
        // free.
        {"a Japanese Windows server", [](FtpServer::Options& o) { o.japanese = true; }, true},
        {"IIS, detailed replies", [](FtpServer::Options& o) { o.iisDetailed = true; }, true},
        {"a Japanese Windows server, detailed replies, no SIZE",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.iisDetailed = true;
             o.noSize = true;
         },
         true},
        // Last week's file is there and the server will not delete it, but
        // the name now holds a size that is not last week's: the store went
        // there, so sending again mends it.
        {"no deletes, last week's file there", [](FtpServer::Options& o) { o.noDelete = true; }, true, true},
        {"the delete refused in RFC 959's words, last week's file there",
         [](FtpServer::Options& o) {
             o.deleteWords = QStringLiteral("Requested action not taken. File unavailable.");
         },
         true, true},
        // A server that stores under new names kept last week's file: the
        // short "K7.jpg.1" beside it is not sent again.
        {"new names and no deletes, last week's file there",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.autorename = true;
         },
         false, true},
    };
    const QByteArray body(5000, 'k');
    writeFile(at(QStringLiteral("K7.jpg")), body);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QFile::remove(remote(QStringLiteral("K7.jpg")));
        if (k.old) writeFile(remote(QStringLiteral("K7.jpg")), "last week's K7");
        FtpServer::Options o;
        o.shortStores = {QStringLiteral("K7.jpg:4096")};
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        if (k.again) {
            EXPECT_FALSE(c.Store(QStringLiteral("K7.jpg"), at(QStringLiteral("K7.jpg"))));
            EXPECT_TRUE(c.lastError().retry()) << c.lastError().text.toStdString();
            EXPECT_FALSE(c.lastError().unknown());
            EXPECT_EQ(QFileInfo(remote(QStringLiteral("K7.jpg"))).size(), 4096);
            EXPECT_TRUE(c.Store(QStringLiteral("K7.jpg"), at(QStringLiteral("K7.jpg"))))
                << c.lastError().text.toStdString();
            EXPECT_EQ(readFile(remote(QStringLiteral("K7.jpg"))), body);
        } else {
            // Not sent: the caller clears the name, or names it.
            StoreOutcome out;
            EXPECT_FALSE(c.Store(QStringLiteral("K7.jpg"), at(QStringLiteral("K7.jpg")), &out));
            EXPECT_TRUE(c.lastError().notSent()) << c.lastError().text.toStdString();
            EXPECT_FALSE(c.lastError().retry());
            EXPECT_EQ(out.holds, StoreOutcome::Holds::Old);
            EXPECT_TRUE(out.storedElsewhere);
            EXPECT_EQ(readFile(remote(QStringLiteral("K7.jpg"))), "last week's K7");
            EXPECT_EQ(QFileInfo(remote(QStringLiteral("K7.jpg.1"))).size(), 4096);
        }
        c.LogOut();
        server.reset();
    }
}

// A store that fails once data may have gone out, whatever the failure's
// number: what the name holds is asked of the server, not read from the
// kind of failure. Part of this run's file under the name is one to send
// again; last week's file, kept by a server that stores elsewhere, is not;
// a refusal before any data leaves the name as it was. The failure's text
// gives the server's reply, never libcurl's sentence about it.
TEST_F(FtpClientServer, FailedStoreAsksTheServer) {
    using Left = StoreOutcome::Holds;
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        bool old;          // last week's R1.jpg is there
        Left left;         // what the server shows under the name, judged
        bool retry;        // sending again may mend it (never where the server has no room)
        const char* words; // in the failure's text
        qint64 held;       // R1.jpg's size on the server afterwards; -1: none
        // The disk stays full: the try after the first gets no further and
        // ends the tries.
        bool staysFull = false;
        // The try after the first goes whole beside the name, which keeps
        // the cut part: the tries end, the copy named.
        const char* beside = nullptr;
    } cases[] = {
        {"a full disk, 452 after part", [](FtpServer::Options& o) { o.fullStores = {"R1.jpg:3000:1:452"}; },
         false, Left::Part, false, "452 Error writing file", 3000},
        {"a full disk, 451 with nothing written",
         [](FtpServer::Options& o) { o.fullStores = {"R1.jpg:0:1:451"}; }, false, Left::Part, true,
         "451 Failure writing to local file.", 0},
        // vsftpd, ProFTPD and Pure-FTPd answer a full disk 451.
        {"a full disk that stays full, 451", [](FtpServer::Options& o) { o.fullStores = {"R1.jpg:3000:100:451"}; },
         false, Left::Part, true, "451 ", 3000, true},
        {"a full disk, 552", [](FtpServer::Options& o) { o.fullStores = {"R1.jpg:3000:1:552"}; }, false,
         Left::Part, false, "552 ", 3000},
        // The data connection reset: the server kept what came.
        {"a reset data connection", [](FtpServer::Options& o) { o.resetStores = {"R1.jpg:3000"}; }, false,
         Left::Part, true, "", 3000},
        // Pure-FTPd -r -K: the first try cut under the name, which the
        // server will not free; the second stored whole as "R1.jpg.1".
        {"a reset data connection, new names and no deletes",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.autorename = true;
             o.resetStores = {"R1.jpg:3000"};
         },
         false, Left::Part, true, "", 3000, false, "R1.jpg.1"},
        // A server without deletes wrote part over last week's file.
        {"a full disk over last week's file, no deletes",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.fullStores = {"R1.jpg:3000:1:452"};
         },
         true, Left::Part, false, "452 ", 3000},
        // Stored elsewhere: the name still holds last week's file.
        {"a full disk, new names and no deletes",
         [](FtpServer::Options& o) {
             o.noDelete = true;
             o.autorename = true;
             o.fullStores = {"R1.jpg:3000:1:452"};
         },
         true, Left::Old, false, "452 ", 14},
        {"a full disk, Japanese words",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.fullStores = {"R1.jpg:3000:1:452"};
         },
         false, Left::Part, false, "452 ディスクの空き領域が足りません。", 3000},
        // Refused before any data: the name holds what it held.
        {"refused outright, no overwriting and no deletes",
         [](FtpServer::Options& o) {
             o.noOverwrite = true;
             o.noDelete = true;
         },
         true, Left::Old, false, "550 ", 14},
        {"refused outright, no old file", [](FtpServer::Options& o) { o.refusedStore = true; }, false,
         Left::Nothing, false, "553 ", -1},
    };
    const QByteArray body(10000, 'r');
    writeFile(at(QStringLiteral("R1.jpg")), body);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(remote(f));
        if (k.old) writeFile(remote(QStringLiteral("R1.jpg")), "last week's R1");
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        StoreOutcome out;
        EXPECT_FALSE(c.Store(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), &out));
        const FtpError e = c.lastError();
        EXPECT_EQ(out.holds, k.left) << e.text.toStdString();
        EXPECT_EQ(out.next == StoreOutcome::Next::SendAgain, k.retry);
        EXPECT_EQ(e.retry(), k.retry) << e.text.toStdString();
        EXPECT_FALSE(e.unknown()) << e.text.toStdString();
        EXPECT_TRUE(e.text.contains(QString::fromUtf8(k.words))) << e.text.toStdString();
        // The server's reply, not libcurl's words for it.
        for (const char* libcurl : {"server did not report OK", "Failed FTP upload", "接続が切れました"})
            EXPECT_FALSE(e.text.contains(QString::fromUtf8(libcurl))) << e.text.toStdString();
        EXPECT_EQ(QFileInfo::exists(remote(QStringLiteral("R1.jpg"))) ? QFileInfo(remote(QStringLiteral("R1.jpg"))).size()
                                                                      : -1,
                  k.held);
        if (k.staysFull) {
            // Cut at the same place again: sending again cannot mend it.
            EXPECT_FALSE(c.Store(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), &out));
            EXPECT_FALSE(c.lastError().retry()) << c.lastError().text.toStdString();
            EXPECT_TRUE(c.lastError().text.contains(QString::fromUtf8(k.words))) << c.lastError().text.toStdString();
            EXPECT_EQ(out.holds, Left::Part);
            EXPECT_EQ(out.next, StoreOutcome::Next::DeleteAndName);
            EXPECT_EQ(QFileInfo(remote(QStringLiteral("R1.jpg"))).size(), k.held);
        } else if (k.beside) {
            EXPECT_FALSE(c.Store(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), &out));
            EXPECT_FALSE(c.lastError().retry()) << c.lastError().text.toStdString();
            EXPECT_EQ(out.holds, Left::Part);
            EXPECT_EQ(out.next, StoreOutcome::Next::DeleteAndName);
            EXPECT_TRUE(out.storedElsewhere);
            EXPECT_EQ(out.storedAs, QString::fromUtf8(k.beside));
            EXPECT_EQ(readFile(remote(QString::fromUtf8(k.beside))), body);
            EXPECT_EQ(QFileInfo(remote(QStringLiteral("R1.jpg"))).size(), k.held);
        } else if (k.retry) {
            // Sent again, the store brings the whole file.
            ASSERT_TRUE(c.Store(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg"))))
                << c.lastError().text.toStdString();
            EXPECT_EQ(readFile(remote(QStringLiteral("R1.jpg"))), body);
        }
        c.LogOut();
        server.reset();
    }
}

// After a store onto a name that held a same-sized file the server would
// not delete, the judgement asks for the name's time and the folder's
// listing once a try: a question that fails leaves the name unknown, a lost
// connection is one to try again, and a stop ends it. The call returns
// whatever the server does after the store's SIZE.
TEST_F(FtpClientServer, StoreJudgedInQuestionsAskedOnce) {
    using Next = StoreOutcome::Next;
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        Next next;         // what the judgement says to do
        bool stop = false; // 中止 once the listing after the store hangs
    } cases[] = {
        {"every listing after the first dropped, no MDTM",
         [](FtpServer::Options& o) {
             o.drops = {"LIST:1000:2"};
             o.refuses = {"MDTM:1000"};
         },
         Next::SendAgain},
        {"every listing after the first refused, no MDTM",
         [](FtpServer::Options& o) { o.refuses = {"LIST:1000:2", "MDTM:1000"}; }, Next::DeleteAndName},
        // The server gone after the SIZE that follows the store: its MDTM
        // dropped, and every log-in after the first.
        {"the server gone after the store's SIZE",
         [](FtpServer::Options& o) { o.drops = {"MDTM:1000:1", "USER:1000:1"}; }, Next::SendAgain},
        // No room, the cut file dropped, then the server gone: the reply
        // alone ends the tries, whatever the name holds.
        {"a full disk answered 452, the cut file dropped, the server gone after",
         [](FtpServer::Options& o) {
             o.fullStores = {"a.bin:300:100:452"};
             o.deleteAborted = true;
             o.drops = {"SIZE a.bin:1000:1", "USER:1000:1"};
         },
         Next::NameOnly},
        // Stopped: nothing is sent again, and the name, untold, is named.
        {"中止 while the listing after the store hangs, no MDTM",
         [](FtpServer::Options& o) {
             o.stalls = {"LIST:1000:2"};
             o.refuses = {"MDTM:1000"};
         },
         Next::NameOnly, true},
    };
    const QByteArray body(1000, 'n');
    writeFile(at(QStringLiteral("new.bin")), body);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(remote(QStringLiteral("a.bin")), QByteArray(body.size(), 'o'));
        FtpServer::Options o;
        o.noDelete = true;
        o.noMlsd = true;
        o.commandLog = at(QStringLiteral("commands.log"));
        QFile::remove(o.commandLog);
        k.set(o);
        start(o);
        FtpClient c;
        c.setTimeout(k.stop ? 20000 : 3000);
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        // The stop comes once the server hangs on the third LIST.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (readFile(o.commandLog).count("LIST\n") >= 3) {
                c.Abort();
                watch.stop();
            }
        });
        if (k.stop) watch.start();
        StoreOutcome out;
        EXPECT_FALSE(c.Store(QStringLiteral("a.bin"), at(QStringLiteral("new.bin")), &out));
        EXPECT_EQ(out.holds, StoreOutcome::Holds::Unknown);
        EXPECT_EQ(out.next, k.next);
        EXPECT_EQ(c.lastError().number == FtpClient::kAborted, k.stop) << c.lastError().text.toStdString();
        EXPECT_EQ(c.lastError().retry(), k.next == Next::SendAgain && !k.stop) << c.lastError().text.toStdString();
        if (!k.stop) {
            // Tried again as the windows try it: each try ends too.
            for (int i = 0; i < 3 && c.lastError().retry(); ++i)
                EXPECT_FALSE(c.Store(QStringLiteral("a.bin"), at(QStringLiteral("new.bin")), &out));
        }
        c.LogOut();
        server.reset();
    }
}

// Where the server refused the command that failed, the failure's text
// gives its reply line, not libcurl's sentence about it ("The file does not
// exist", "Access denied: 530", "RETR response: 550").
TEST_F(FtpClientServer, FailureTextsGiveTheServersReply) {
    const struct {
        const char* what;
        std::function<void(FtpServer::Options&)> set;
        std::function<bool(FtpClient&)> op;
        const char* words;
        // A 421: the server closes the connection, whatever the command.
        bool closed = false;
    } cases[] = {
        {"a fetch of a file in use",
         [](FtpServer::Options& o) {
             o.inUse = {QStringLiteral("R1.jpg")};
             o.fetchInUse = {QStringLiteral("R1.jpg")};
         },
         [this](FtpClient& c) { return c.Fetch(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), 2); },
         "550 The process cannot access the file because it is being used by another process."},
        {"a fetch of a missing file, in Japanese", [](FtpServer::Options& o) { o.japanese = true; },
         [this](FtpClient& c) { return c.Fetch(QStringLiteral("none.jpg"), at(QStringLiteral("none.jpg")), 2); },
         "550 指定されたファイルが見つかりません。"},
        {"a store refused", [](FtpServer::Options& o) { o.refusedStore = true; },
         [this](FtpClient& c) {
             writeFile(at(QStringLiteral("x.jpg")), "x");
             return c.Store(QStringLiteral("x.jpg"), at(QStringLiteral("x.jpg")));
         },
         "553 Could not create file."},
        {"a fetch answered 421", [](FtpServer::Options& o) { o.closes = {QStringLiteral("RETR:1")}; },
         [this](FtpClient& c) { return c.Fetch(QStringLiteral("R1.jpg"), at(QStringLiteral("R1.jpg")), 2); },
         "421 Service not available, closing control connection.", true},
        {"a delete answered 421", [](FtpServer::Options& o) { o.closes = {QStringLiteral("DELE:1")}; },
         [](FtpClient& c) { return c.Delete(QStringLiteral("R1.jpg")); },
         "421 Service not available, closing control connection.", true},
        {"a 421 in Japanese",
         [](FtpServer::Options& o) {
             o.japanese = true;
             o.closes = {QStringLiteral("SIZE:1")};
         },
         [](FtpClient& c) {
             qint64 size = -1;
             return c.Size(QStringLiteral("R1.jpg"), size);
         },
         "421 サービスを利用できません。接続を閉じます。", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile(remote(QStringLiteral("R1.jpg")), "r1");
        FtpServer::Options o;
        k.set(o);
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        EXPECT_FALSE(k.op(c));
        const QString head = k.closed ? QStringLiteral("サーバーとの接続が切れました。") : QStringLiteral("転送に失敗しました。");
        EXPECT_EQ(c.lastError().text, head + QStringLiteral(" (") + QString::fromUtf8(k.words) + ")");
        if (k.closed) {
            // Done again on a new connection, like any lost one.
            EXPECT_EQ(c.lastError().number, FtpClient::kLostConnection);
            EXPECT_TRUE(c.lastError().retry());
            EXPECT_TRUE(k.op(c)) << c.lastError().text.toStdString();
        } else {
            EXPECT_GE(c.lastError().number, 20000);
        }
        c.LogOut();
        server.reset();
    }
    // A refused log-in keeps its own heading, with the server's words.
    start();
    FtpClient c;
    EXPECT_FALSE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("wrong")));
    EXPECT_TRUE(c.lastError().text.startsWith(QStringLiteral("ログインできません。 (530 "))) << c.lastError().text.toStdString();
}

// A listing whose data ends inside a line was cut, whatever the server
// answered: it is asked for again and the whole one taken. Two cuts at
// different places fail as one to do again; a server that ends every
// listing without the last line's end gives the same text twice, which is
// taken, last line included.
TEST_F(FtpClientServer, ListingCutInsideALine) {
    const struct {
        const char* what;
        QStringList cuts;
        bool mlsd;
        bool ok;
    } cases[] = {
        {"MLSD cut once", {QStringLiteral("R1.jpg")}, true, true},
        {"LIST cut once", {QStringLiteral("R1.jpg")}, false, true},
        {"cut at two places", {QStringLiteral("R1.jpg:1"), QStringLiteral("K7.jpg:1")}, true, false},
        {"every listing without its last line end", {QStringLiteral("*:100:2")}, true, true},
        {"every LIST without its last line end", {QStringLiteral("*:100:2")}, false, true},
        // Inside its last name: the line reads as another name, but the
        // listing does not end with its line end, and the next two agree.
        {"MLSD cut inside its last name once", {QStringLiteral("*:1:3")}, true, true},
        {"LIST cut inside its last name once", {QStringLiteral("*:1:3")}, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* n : {"K7.jpg", "R1.jpg", "R2.jpg"})
            writeFile(remote(QString::fromLatin1(n)), QByteArray(100, 'x'));
        FtpServer::Options o;
        o.cutListsInside = k.cuts;
        o.noMlsd = !k.mlsd;
        start(o);
        FtpClient c;
        ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
        QVector<FtpEntry> es;
        ASSERT_EQ(c.List(QString(), es), k.ok) << c.lastError().text.toStdString();
        if (k.ok) {
            QStringList names;
            for (const FtpEntry& e : es) {
                names << e.name;
                EXPECT_EQ(e.size, 100) << e.name.toStdString();
            }
            names.sort();
            EXPECT_EQ(names, (QStringList{"K7.jpg", "R1.jpg", "R2.jpg"}));
        } else {
            EXPECT_TRUE(c.lastError().retry());
            EXPECT_TRUE(c.List(QString(), es)) << "whole the third time";
            EXPECT_EQ(es.size(), 3);
        }
        c.LogOut();
        server.reset();
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(remote(f));
    }
    // A one-file folder whose only line is cut every time is no empty one.
    writeFile(remote(QStringLiteral("K7.jpg")), QByteArray(100, 'x'));
    FtpServer::Options o;
    o.cutListsInside = {QStringLiteral("*:100")};
    o.noMlsd = true;
    start(o);
    FtpClient c;
    ASSERT_TRUE(c.LogIn(server->host(), QStringLiteral("user"), QStringLiteral("s3cret")));
    QVector<FtpEntry> es;
    EXPECT_EQ(c.ListAgreed(QString(), es), FtpClient::FolderState::Failed);
    EXPECT_TRUE(c.lastError().retry()) << c.lastError().text.toStdString();
    c.LogOut();
}

} // namespace
