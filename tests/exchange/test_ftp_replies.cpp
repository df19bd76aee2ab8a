// Reading what FTP servers say, without a server: replies paired with their
// commands, their words, the listings' data and the names in them. The texts
// are those of real servers (Debian's vsftpd, Pure-FTPd and ProFTPD in their
// default settings and ProFTPD with "FactsAdvertise off", IIS, a Japanese
// Windows server, pyftpdlib), byte for byte, and a few forms of other
// servers as they word them (a 226 repeating the path, "550 No files
// found.").
#include "calc/QtPrint.h"
#include "data/Codec.h"
#include "exchange/FtpSession.h"

#include <gtest/gtest.h>

namespace {

// What a reply is taken to say.
enum Says { kOk, kAbsent, kNoFiles, kRefused, kFailed, kOther };

struct ReplyCase {
    const char* server;
    QByteArray command;
    QByteArray reply; // every line, as it came, the preliminary ones included
    int code;
    Says says;
    const char* words; // a part of what the reply's words are taken to be
};

Says saysOf(const FtpReply& r) {
    if (r.saysAbsent()) return kAbsent;
    if (r.saysNoFiles()) return kNoFiles;
    if (r.refusal()) return kRefused;
    if (r.saysFailed()) return kFailed;
    if (r.positive()) return kOk;
    return kOther;
}

QByteArray cp932(const char* utf8) {
    return Codec::toCp932(QString::fromUtf8(utf8));
}

const std::vector<ReplyCase>& replyCases() {
    static const std::vector<ReplyCase> cases = {
        // vsftpd: a folder it cannot open is listed with success.
        {"vsftpd", "LIST",
         "150 Here comes the directory listing.\r\n226 Transfer done (but failed to open directory).\r\n",
         226, kFailed, "failed to open directory"},
        {"vsftpd", "LIST d/two", "150 Here comes the directory listing.\r\n226 Directory send OK.\r\n", 226,
         kOk, "Directory send OK."},
        {"vsftpd", "SIZE d/missing.txt", "550 Could not get file size.\r\n", 550, kRefused, "Could not get"},
        {"vsftpd", "DELE d/missing.txt", "550 Delete operation failed.\r\n", 550, kRefused,
         "Delete operation"},
        {"vsftpd", "RNFR t.$$$", "550 RNFR command failed.\r\n", 550, kRefused, "RNFR command failed."},
        {"vsftpd", "STAT d/missing.txt", "213-Status follows:\r\n213 End of status\r\n", 213, kOk,
         "Status follows:"},
        {"vsftpd", "MLSD d/two", "500 Unknown command.\r\n", 500, kOther, "Unknown command."},
        // Pure-FTPd: the same words for a missing folder, one it cannot
        // read and a file.
        {"Pure-FTPd", "MLSD d/missing", "550 Can't check for file existence\r\n", 550, kRefused,
         "Can't check for file existence"},
        {"Pure-FTPd", "LIST d/missing",
         "150 Accepted data connection\r\n226-Options: -l \r\n226 0 matches total\r\n", 226, kOk,
         "Options: -l / 0 matches total"},
        {"Pure-FTPd", "LIST d/wonly",
         "150 Accepted data connection\r\n226-Sorry, we were unable to read [d/wonly]\r\n226-Options: -l "
         "\r\n226 0 "
         "matches total\r\n",
         226, kFailed, "unable to read [d/wonly] / Options: -l / 0 matches total"},
        {"Pure-FTPd", "LIST noread333",
         "150 Accepted data connection\r\n226-Sorry, we were unable to read [noread333]\r\n226-Options: -l "
         "\r\n226 0 matches total\r\n",
         226, kFailed, "unable to read [noread333]"},
        // The words of failure count outside the path too, however short.
        {"Pure-FTPd", "LIST fail", "226-Sorry, we were unable to read [fail]\r\n226 0 matches total\r\n", 226,
         kFailed, "unable to read [fail]"},
        {"Pure-FTPd", "LIST e", "226-Sorry, we were unable to read [e]\r\n226 0 matches total\r\n", 226,
         kFailed, "unable to read [e]"},
        {"Pure-FTPd", "STAT d/missing.txt", "213-STAT\r\n213 End.\r\n", 213, kOk, "STAT / End."},
        {"Pure-FTPd", "DELE d/missing.txt",
         "550 Could not delete d/missing.txt: No such file or directory\r\n", 550, kAbsent, "No such file"},
        {"Pure-FTPd", "RNFR d/missing.txt", "550 Sorry, but that file doesn't exist\r\n", 550, kAbsent,
         "doesn't exist"},
        {"Pure-FTPd", "RNFR d/src.txt", "350 RNFR accepted - file exists, ready for destination\r\n", 350,
         kOther, "file exists"},
        {"Pure-FTPd -G", "RNFR d/src.txt", "550 Rename/move failure\r\n", 550, kRefused,
         "Rename/move failure"},
        // ProFTPD: plain words, 450 to a listing.
        {"ProFTPD", "MLSD d/missing", "550 d/missing: No such file or directory\r\n", 550, kAbsent,
         "No such file"},
        {"ProFTPD", "LIST d/missing",
         "150 Opening ASCII mode data connection for file list\r\n450 d/missing: No such file or "
         "directory\r\n",
         450, kAbsent, "d/missing"},
        {"ProFTPD", "MLSD d/locked", "550 d/locked: Permission denied\r\n", 550, kRefused,
         "Permission denied"},
        {"ProFTPD", "MLSD d/file.txt", "550 'd/file.txt' is not a directory\r\n", 550, kRefused,
         "not a directory"},
        {"ProFTPD", "STAT d/locked/f.txt", "450 d/locked/f.txt: Permission denied\r\n", 450, kRefused,
         "Permission denied"},
        // Without MLSD, a folder it cannot read (mode 000, 311 or 333) is
        // listed as an empty one: only the folder above shows it.
        {"ProFTPD", "LIST d/locked",
         "150 Opening ASCII mode data connection for file list\r\n226 Transfer complete\r\n", 226, kOk,
         "Transfer complete"},
        {"ProFTPD", "NLST *.zzz", "450 No files found\r\n", 450, kNoFiles, "No files found"},
        {"a server listing an empty folder so", "LIST d/empty", "550 No files found.\r\n", 550, kNoFiles,
         "No files found."},
        {"ProFTPD AllowOverwrite off", "RNTO d/file.txt", "550 d/file.txt: Rename permission denied\r\n", 550,
         kRefused, "Rename permission denied"},
        // FileZilla Server repeats the folder's path: words of failure in it
        // are part of a name.
        {"FileZilla Server", "LIST SEIKA-SHIJYO/failed",
         "150 Opening data channel for directory listing of \"/SEIKA-SHIJYO/failed\"\r\n226 Successfully "
         "transferred \"/SEIKA-SHIJYO/failed\"\r\n",
         226, kOk, "Successfully transferred"},
        {"FileZilla Server", "MLSD d/denied, unable: can't, cannot/",
         "150 Opening data channel for directory listing of \"/d/denied, unable: can't, cannot\"\r\n226 "
         "Successfully transferred \"/d/denied, unable: can't, cannot\"\r\n",
         226, kOk, "can't, cannot"},
        {"FileZilla Server", "LIST -a fail", "226 Successfully transferred \"/fail\"\r\n", 226, kOk, "/fail"},
        // IIS: its reason in one line, or on the first of several.
        {"IIS", "SIZE R1.jpg", "550 The system cannot find the file specified. \r\n", 550, kAbsent,
         "cannot find the file"},
        {"IIS detailed", "SIZE R1.jpg",
         "550-The system cannot find the file specified. \r\n Win32 error:   The system cannot find the file "
         "specified. \r\n Error details: File system returned an error.\r\n550 End\r\n",
         550, kAbsent, "The system cannot find the file specified. / Win32 error:"},
        {"IIS detailed", "DELE R1.jpg",
         "550-Access is denied. \r\n Win32 error:   Access is denied. \r\n Error details: File system denied "
         "the "
         "access.\r\n550 End\r\n",
         550, kRefused, "Access is denied. / Win32 error:   Access is denied. / Error details:"},
        {"IIS detailed", "SIZE R1.jpg",
         "550-The process cannot access the file because it is being used by another process. \r\n Win32 "
         "error:   The "
         "process cannot access the file because it is being used by another process. \r\n Error details: "
         "File "
         "system returned an error.\r\n550 End\r\n",
         550, kRefused, "being used by another process"},
        // A Japanese Windows server, in its own code page: its words are
        // shown as it meant them, and say nothing the client reads as absent.
        {"Japanese Windows", "SIZE R1.jpg", "550 " + cp932("指定されたファイルが見つかりません。") + "\r\n",
         550, kRefused, "指定されたファイルが見つかりません。"},
        {"Japanese Windows", "LIST SEIKA-SHIJYO/" + cp932("青果") + "/MODIFY",
         "150 Opening ASCII mode data connection.\r\n550 " + cp932("指定されたパスが見つかりません。") +
             "\r\n",
         550, kRefused, "指定されたパスが見つかりません。"},
        // A reason over several lines: each line stays apart from the next.
        {"a server over its quota", "STOR R1.jpg",
         "150 Opening BINARY mode data connection for R1.jpg\r\n552-Disk quota exceeded\r\n552-Used 100 MB of "
         "100 MB\r\n552 Transfer aborted\r\n",
         552, kOther, "Disk quota exceeded / Used 100 MB of 100 MB / Transfer aborted"},
        // pyftpdlib, and RFC 959's own example text, which names a missing
        // file and no access alike.
        {"pyftpdlib", "SIZE none.csv", "550 /none.csv is not retrievable.\r\n", 550, kRefused,
         "not retrievable"},
        {"pyftpdlib", "DELE none.csv", "550 No such file or directory.\r\n", 550, kAbsent, "No such file"},
        {"RFC 959", "DELE R1.jpg",
         "550 Requested action not taken. File unavailable (e.g., file not found, no access).\r\n", 550,
         kRefused, "File unavailable"},
    };
    return cases;
}

// Feeds a conversation to a transcript in pieces of the given size: the
// greeting, then each command and its reply.
FtpTranscript converse(const std::vector<ReplyCase>& cs, qsizetype piece) {
    FtpTranscript t;
    const auto feed = [&](const QByteArray& b, bool in) {
        for (qsizetype i = 0; i < b.size(); i += piece) {
            const QByteArray part = b.mid(i, piece);
            in ? t.received(part.constData(), size_t(part.size()))
               : t.sent(part.constData(), size_t(part.size()));
        }
    };
    feed("220-Welcome\r\n220 ready\r\n", true);
    for (const ReplyCase& c : cs) {
        feed(c.command + "\r\n", false);
        feed(c.reply, true);
    }
    return t;
}

} // namespace

// Each reply is paired with its command, whatever pieces the stream came
// in, and is read by all of its lines: the preliminary 150 is none of them,
// a reason on the first of several lines counts, and a server's own words in
// any language are a refusal unless they plainly say "no such file".
TEST(FtpReplies, PairedAndReadWhole) {
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), qsizetype(4096)}) {
        SCOPED_TRACE(piece);
        // One conversation per case, so that each command is the last of
        // its text.
        for (const ReplyCase& c : replyCases()) {
            SCOPED_TRACE(std::string(c.server) + ": " + c.command.toStdString());
            const FtpTranscript t = converse({c}, piece);
            const FtpReply* r = t.to(c.command);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->code, c.code);
            EXPECT_EQ(saysOf(*r), c.says) << r->said().toStdString();
            EXPECT_TRUE(r->said().contains(QString::fromUtf8(c.words))) << r->said().toStdString();
            EXPECT_TRUE(r->words().startsWith(QString::number(c.code) + QLatin1Char(' ')));
        }
    }
    // A whole session at once: every command keeps its own reply.
    const FtpTranscript t = converse(replyCases(), 5);
    EXPECT_EQ(t.to("MLSD d/two")->code, 500);
    EXPECT_EQ(t.to("LIST d/wonly")->code, 226);
    EXPECT_EQ(t.to("RNFR d/src.txt")->code, 550) << "the last of a command sent twice";
    EXPECT_EQ(t.to("SIZE")->text, QByteArray("/none.csv is not retrievable."))
        << "a verb alone finds its last command";
    const FtpReply* none = t.to("SIZE nothing");
    EXPECT_EQ(none, nullptr);
}

// A command whose reply never came has none; the password is no part of
// what is kept.
TEST(FtpReplies, UnansweredAndThePassword) {
    FtpTranscript t;
    const QByteArray out = "USER u\r\nPASS s3cret\r\nSIZE a\r\n";
    const QByteArray in = "331 Password required\r\n230 In\r\n";
    t.sent(out.constData(), size_t(out.size()));
    t.received(in.constData(), size_t(in.size()));
    ASSERT_NE(t.to("PASS"), nullptr);
    EXPECT_EQ(t.to("PASS")->command, QByteArray("PASS"));
    EXPECT_EQ(t.to("PASS")->code, 230);
    ASSERT_NE(t.to("SIZE a"), nullptr);
    EXPECT_FALSE(t.to("SIZE a")->answered());
    EXPECT_EQ(t.to("SIZE a")->words(), QStringLiteral("応答がありません"));
}

namespace {

struct ListingCase {
    const char* what;
    QByteArray data;
    bool mlsd;
    const char* folder;
    bool namesItself;
    bool noneReadable;
    QStringList names; // the entries read
    // Those whose line shows no read permission for anyone.
    QStringList unreadable = {};
};

} // namespace

// A listing's data: what it holds, whether LIST's data is only a line
// naming the folder (vsftpd and Pure-FTPd answer a folder they cannot open,
// or a file, with the one line "ls -d" gives; a folder may also hold one
// entry of its own name, and MLSD never names the folder itself but with
// "type=cdir"), whether any of its lines can be read, and which entries no
// one may read (a folder that lists as empty without being so).
TEST(FtpReplies, ListingData) {
    const ListingCase cases[] = {
        {"vsftpd, a folder it cannot read",
         "d---------    2 1001     1001         4096 Jan 02  2026 locked\r\n",
         false,
         "d/locked",
         true,
         false,
         {"locked"},
         {"locked"}},
        {"vsftpd, a folder it cannot list",
         "d-wx-wx-wx    2 1001     1001         4096 Jan 02  2026 wonly\r\n",
         false,
         "d/wonly",
         true,
         false,
         {"wonly"},
         {"wonly"}},
        {"vsftpd, a file",
         "-rw-r--r--    1 1001     1001           10 Jan 02  2026 file.txt\r\n",
         false,
         "d/file.txt",
         true,
         false,
         {"file.txt"}},
        {"Pure-FTPd, a file, named by its path",
         "-rw-r--r--    1 1001       ftptest            10 Jan  2  2026 d/file.txt\r\n",
         false,
         "d/file.txt",
         true,
         false,
         {"d/file.txt"}},
        {"vsftpd, two files",
         "-rw-r--r--    1 1001     1001            6 Jan 02  2026 a.txt\r\n-rw-r--r--    1 1001     1001     "
         "      10 "
         "Jan 02  2026 b b.txt\r\n",
         false,
         "d/two",
         false,
         false,
         {"a.txt", "b b.txt"}},
        {"a folder holding one folder of another name",
         "drwxr-xr-x    2 1001     1001         4096 Jan 02  2026 ORIGIN\r\n",
         false,
         "SEIKA-SHIJYO/A",
         false,
         false,
         {"ORIGIN"}},
        {"the log-in folder holding one folder",
         "drwxr-xr-x    2 1001     1001         4096 Jan 02  2026 A\r\n",
         false,
         "",
         false,
         false,
         {"A"}},
        {"Pure-FTPd MLSD, an empty folder",
         "type=cdir;sizd=4096;modify=20260102030400;UNIX.mode=0755;UNIX.uid=1001;UNIX.gid=1001;unique="
         "fe00g51c29d; "
         ".\r\ntype=pdir;sizd=4096;modify=20260102030400;UNIX.mode=0755;UNIX.uid=1001;UNIX.gid=1001;unique="
         "fe00g51c29c; ..\r\n",
         true,
         "d/empty",
         false,
         false,
         {}},
        {"ProFTPD MLSD, two files among . and ..",
         "modify=20260102030400;perm=flcdmpe;type=cdir;unique=FE00U51C29E;UNIX.mode=0755; .\r\nmodify="
         "20260102030400;perm=adfrw;size=10;type=file;unique=FE00U51C2A4;UNIX.mode=0644; b b.txt\r\nmodify="
         "20260102030400;perm=flcdmpe;type=pdir;unique=FE00U51C29C;UNIX.mode=0755; "
         "..\r\nmodify=20260102030400;perm="
         "adfrw;size=6;type=file;unique=FE00U51C2A2;UNIX.mode=0644; a.txt\r\n",
         true,
         "d/two",
         false,
         false,
         {"b b.txt", "a.txt"}},
        {"MLSD, a folder holding one folder of its own name",
         "modify=20261214052102;perm=flcdmpe;type=dir;unique=FE00U5124CA;UNIX.mode=0755; ORIGIN\r\n",
         true,
         "A/ORIGIN",
         false,
         false,
         {"ORIGIN"}},
        {"vsftpd, a folder holding one folder of its own name",
         "drwxr-xr-x    2 1001     1001         4096 Dec 14 05:21 ORIGIN\r\n",
         false,
         "ORIGIN",
         true,
         false,
         {"ORIGIN"}},
        {"ProFTPD, folders it cannot read among others",
         "drwxr-xr-x   3 u        ftptest      4096 Dec 14 05:21 A\r\ndrwxr-xr-x   2 u        ftptest      "
         "4096 "
         "Dec 14 05:21 empty\r\n-rw-r--r--   1 u        ftptest         6 Dec 14 05:21 "
         "file.txt\r\nd---------   "
         "2 u        ftptest      4096 Dec 14 05:21 noread000\r\nd-wx--x--x   2 u        ftptest      4096 "
         "Dec "
         "14 05:21 noread311\r\nd-wx-wx-wx   2 u        ftptest      4096 Dec 14 05:21 noread333\r\n",
         false,
         "",
         false,
         false,
         {"A", "empty", "file.txt", "noread000", "noread311", "noread333"},
         {"noread000", "noread311", "noread333"}},
        {"Pure-FTPd, a folder it cannot read",
         "d---------    2 1001       ftptest          4096 Dec 14 05:21 noread000\r\n",
         false,
         "",
         false,
         false,
         {"noread000"},
         {"noread000"}},
        {"readable by its owner, group or others alone",
         "dr--------    2 1001     1001         4096 Dec 14 05:21 o\r\nd---r-----    2 1001     1001         "
         "4096 Dec 14 05:21 g\r\nd------r-x    2 1001     1001         4096 Dec 14 05:21 x\r\n",
         false,
         "",
         false,
         false,
         {"o", "g", "x"}},
        {"MLSD, a folder whose mode no one may read",
         "type=dir;modify=20261214052102;UNIX.mode=0000; locked\r\ntype=dir;modify=20261214052102; plain\r\n",
         true,
         "",
         false,
         false,
         {"locked", "plain"},
         {"locked"}},
        {"an empty folder in ls -l", "total 0\r\n", false, "d/empty", false, false, {}},
        {"ls -la, an empty folder",
         "drwxr-xr-x   2 u        ftptest      4096 Dec 14 05:21 .\r\ndrwxr-xr-x   7 u        ftptest      "
         "4096 "
         "Dec 14 05:21 ..\r\n",
         false,
         "d/empty",
         false,
         false,
         {}},
        {"ls -la, one file",
         "drwxr-xr-x   2 u        ftptest      4096 Dec 14 05:21 .\r\ndrwxr-xr-x   7 u        ftptest      "
         "4096 "
         "Dec 14 05:21 ..\r\n-rw-r--r--   1 u        ftptest         6 Dec 14 05:21 file.txt\r\n",
         false,
         "d",
         false,
         false,
         {"file.txt"}},
        {"a DOS listing, an empty folder",
         "12-13-26  10:00AM       <DIR>          .\r\n12-13-26  10:00AM       <DIR>          ..\r\n",
         false,
         "d/empty",
         false,
         false,
         {}},
        {"nothing", "", false, "d/empty", false, false, {}},
        {"EPLF, which the client does not read",
         "+r,s280,\tR1.jpg\r\n+/,\tsub\r\n",
         false,
         "",
         false,
         true,
         {}},
        {"a DOS listing",
         "12-13-26  10:00AM                 4096 R1.jpg\r\n12-13-26  10:00AM       <DIR>          sub\r\n",
         false,
         "",
         false,
         false,
         {"R1.jpg", "sub"}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FtpDetail::namesItself(c.data, c.mlsd, QString::fromUtf8(c.folder)), c.namesItself);
        EXPECT_EQ(FtpDetail::noneReadable(c.data, c.mlsd), c.noneReadable);
        QStringList names;
        QStringList unreadable;
        for (const FtpEntry& e : FtpDetail::entriesOf(c.data, c.mlsd)) {
            names << e.name;
            if (FtpDetail::unreadable(e)) unreadable << e.name;
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(unreadable, c.unreadable);
        EXPECT_TRUE(FtpDetail::lastLineReadable(c.data, c.mlsd));
    }
    // Cut inside its last line: the date is half there.
    EXPECT_FALSE(
        FtpDetail::lastLineReadable("-rw-r--r--    1 1001     1001            6 Jan 02  2026 a.txt\r\n"
                                    "-rw-r--r--    1 1001     1001           10 Ja",
                                    false));
}

// LIST's one line naming a folder is vsftpd's answer for a folder it cannot
// open only where it is the folder's line in the listing of the folder
// above: the same kind, permissions, links, owner, size and date. A folder
// holding one entry of its own name gives another line.
TEST(FtpReplies, AFoldersOwnLine) {
    const struct {
        const char* what;
        const char* listed;
        const char* above;
        bool own;
    } cases[] = {
        {"vsftpd, a folder it cannot open", "d---------    2 1001     1001         4096 Dec 14 05:21 MODIFY",
         "d---------    2 1001     1001         4096 Dec 14 05:21 MODIFY", true},
        {"columns aligned to other entries above",
         "d---------    2 1001     1001         4096 Dec 14 05:21 MODIFY",
         "d---------   2 1001 1001       4096 Dec 14 05:21 MODIFY", true},
        {"vsftpd, a folder holding one folder of its own name",
         "drwxr-xr-x    2 1001     1001         4096 Dec 14 05:21 ORIGIN",
         "drwxr-xr-x    3 1001     1001         4096 Dec 14 05:21 ORIGIN", false},
        {"vsftpd, a folder holding one file of its own name",
         "-rw-r--r--    1 1001     1001           18 Dec 14 05:21 ORIGIN",
         "drwxr-xr-x    3 1001     1001         4096 Dec 14 05:21 ORIGIN", false},
        {"other permissions", "drwx------    2 1001     1001         4096 Dec 14 05:21 ORIGIN",
         "drwxr-xr-x    2 1001     1001         4096 Dec 14 05:21 ORIGIN", false},
        {"another date", "drwxr-xr-x    2 1001     1001         4096 Dec 14 05:22 ORIGIN",
         "drwxr-xr-x    2 1001     1001         4096 Dec 14 05:21 ORIGIN", false},
        {"another size", "drwxr-xr-x    2 1001     1001         4096 Dec 14 05:21 ORIGIN",
         "drwxr-xr-x    2 1001     1001         8192 Dec 14 05:21 ORIGIN", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpEntry listed, above;
        ASSERT_TRUE(FtpClient::ParseListLine(QString::fromUtf8(c.listed), listed));
        ASSERT_TRUE(FtpClient::ParseListLine(QString::fromUtf8(c.above), above));
        EXPECT_EQ(FtpDetail::ownLine(listed, above), c.own);
    }
}

// An empty listing is confirmed by the folder's own MLST facts: they say
// the account cannot list it where its mode gives no one read permission or
// "perm" leaves out "l", and that it may where "perm" has "l". A mode alone
// that someone may read (another account's "drwx------"), facts without
// either, a file's facts, or no MLST at all tell nothing.
TEST(FtpReplies, FactsOfAFolderNoOneMayList) {
    using ML = FtpDetail::MayList;
    const struct {
        const char* server;
        QByteArray reply;
        ML may;
    } cases[] = {
        {"ProFTPD without MLSD, mode 333",
         "250-Start of list for /\r\n "
         "modify=20261214053433;perm=cdmpe;type=dir;unique=FE00UA722B2;UNIX.group="
         "1001;UNIX.groupname=ftptest;UNIX.mode=0333;UNIX.owner=1001;UNIX.ownername=u; /\r\n250 End of "
         "list\r\n",
         ML::No},
        {"ProFTPD, mode 000",
         "250-Start of list for noread000\r\n "
         "modify=20261214052102;perm=;type=dir;unique=FE00U5122D4;UNIX.group="
         "1001;UNIX.groupname=ftptest;UNIX.mode=00;UNIX.owner=1001;UNIX.ownername=u; /noread000\r\n250 End "
         "of "
         "list\r\n",
         ML::No},
        {"ProFTPD, mode 755",
         "250-Start of list for /\r\n "
         "modify=20261214053434;perm=flcdmpe;type=dir;unique=FE00UA7200C;UNIX.group="
         "1001;UNIX.groupname=ftptest;UNIX.mode=0755;UNIX.owner=1001;UNIX.ownername=u; /\r\n250 End of "
         "list\r\n",
         ML::Yes},
        {"ProFTPD, another account's folder",
         "250-Start of list for /\r\n modify=20261214053434;perm=cdmpe;type=dir;UNIX.mode=0700; /\r\n250 End "
         "of "
         "list\r\n",
         ML::No},
        {"Pure-FTPd, mode 311",
         "250-Begin\r\n type=cdir;sizd=4096;modify=20261214053444;UNIX.mode=0311;UNIX.uid=1001;UNIX.gid=1001;"
         "unique=fe00ga7205c; .\r\n250 End.\r\n",
         ML::No},
        {"Pure-FTPd, mode 755",
         "250-Begin\r\n type=cdir;sizd=4096;modify=20261214052104;UNIX.mode=0755;UNIX.uid=1001;UNIX.gid=1001;"
         "unique=fe00g5124ec; .\r\n250 End.\r\n",
         ML::Untold},
        {"pyftpdlib",
         "250-Listing \"/\":\r\n type=dir;perm=elradfmwMT;size=4096;modify=20261214053434; /\r\n250 End "
         "MLST.\r\n",
         ML::Yes},
        {"facts without mode or perm", "250-Begin\r\n type=cdir;modify=20261214053434; /\r\n250 End.\r\n",
         ML::Untold},
        {"a file's facts", "250-Begin\r\n type=file;size=6;UNIX.mode=0000; f.txt\r\n250 End.\r\n",
         ML::Untold},
        {"vsftpd", "500 Unknown command.\r\n", ML::Untold},
        {"ProFTPD denying MLST", "550 Unable to handle command\r\n", ML::Untold},
        // A folder of root's, mode 0700, to another account: its mode shows
        // a read permission, its "perm" none.
        {"ProFTPD without MLSD, root's folder of mode 700",
         "250-Start of list for other\r\n "
         "modify=20261214053501;perm=;type=dir;unique=FE00U5122E1;UNIX.group=0;UNIX.groupname=root;"
         "UNIX.mode=0700;UNIX.owner=0;UNIX.ownername=root; /other\r\n250 End of list\r\n",
         ML::No},
        {"a terse server, mode 700 and empty perm",
         "250-Start of list\r\n type=dir;perm=;unix.mode=0700; /path\r\n250 End\r\n", ML::No},
        {"mode 700 alone", "250-Begin\r\n type=dir;UNIX.mode=0700; other\r\n250 End.\r\n", ML::Untold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        FtpTranscript t;
        const QByteArray cmd = "MLST\r\n";
        t.sent(cmd.constData(), size_t(cmd.size()));
        t.received(c.reply.constData(), size_t(c.reply.size()));
        ASSERT_NE(t.to("MLST"), nullptr);
        QString facts;
        EXPECT_EQ(FtpDetail::mayList(*t.to("MLST"), facts), c.may);
        if (c.may != ML::Untold) EXPECT_TRUE(facts.contains(QLatin1String("type="))) << facts.toStdString();
    }
}

// Names go back to the server as the bytes it sent: valid UTF-8 as its
// characters, other bytes kept as they came. They are shown as UTF-8 where
// valid, else as CP932; a CP932 character ending in 0x5C is no separator.
TEST(FtpReplies, NamesKeepTheServersBytes) {
    const struct {
        const char* what;
        QByteArray bytes;
        QString shown;
        bool bare;
    } cases[] = {
        {"ASCII", "R1.jpg", QStringLiteral("R1.jpg"), true},
        {"UTF-8", QStringLiteral("青果市場").toUtf8(), QStringLiteral("青果市場"), true},
        {"CP932", cp932("青果市場"), QStringLiteral("青果市場"), true},
        {"CP932 whose second byte is 0x5C", cp932("表ソ.csv"), QStringLiteral("表ソ.csv"), true},
        {"half-width kana in CP932", cp932("ｱｲｳ.csv"), QStringLiteral("ｱｲｳ.csv"), true},
        {"an overlong '/' is no separator",
         QByteArray("a\xC0\xAF"
                    "b"),
         Codec::fromCp932("a\xC0\xAF"
                          "b"),
         true},
        {"an encoded surrogate", QByteArray("\xED\xA0\x80.jpg"), Codec::fromCp932("\xED\xA0\x80.jpg"), true},
        {"a four-byte character", QStringLiteral("𠮷.jpg").toUtf8(), QStringLiteral("𠮷.jpg"), true},
        {"a backslash", "a\\b.jpg", QStringLiteral("a\\b.jpg"), false},
        {"a path", "../b.jpg", QStringLiteral("../b.jpg"), false},
        {"a control character", "a\nb", QStringLiteral("a\nb"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = FtpClient::NameOf(c.bytes);
        EXPECT_EQ(FtpClient::BytesOf(name), c.bytes);
        EXPECT_EQ(FtpClient::Shown(name), c.shown);
        EXPECT_EQ(FtpClient::IsBareName(name), c.bare);
        // As a path for libcurl: every byte as it came.
        EXPECT_EQ(QByteArray::fromPercentEncoding(FtpDetail::encodePath(QStringLiteral("x/") + name)),
                  "x/" + c.bytes);
    }
    // A name read from a listing line keeps its bytes too.
    FtpEntry e;
    ASSERT_TRUE(FtpClient::ParseListLine(
        FtpClient::NameOf("drwxr-xr-x    2 1001     1001         4096 Jan 02  2026 " + cp932("青果市場")),
        e));
    EXPECT_EQ(FtpClient::BytesOf(e.name), cp932("青果市場"));
    EXPECT_EQ(FtpClient::Shown(e.name), QStringLiteral("青果市場"));
    EXPECT_TRUE(FtpClient::MatchPattern(FtpClient::NameOf(cp932("値段.CSV")), QStringLiteral("*.csv")));
}

// What a failure says where no reply came, or where the server refused:
// the heading in the user's words, the server's own words in brackets, and
// never libcurl's English. Active mode's data connection that could not be
// made is not a lost connection: the control connection is fine.
TEST(FtpReplies, FailureWords) {
    const struct {
        CURLcode rc;
        long code;
        const char* refusal;
        const char* text;
        int number;
    } cases[] = {
        {CURLE_RECV_ERROR, 0, "", "サーバーとの接続が切れました。", FtpClient::kLostConnection},
        {CURLE_GOT_NOTHING, 0, "", "サーバーとの接続が切れました。", FtpClient::kLostConnection},
        {CURLE_FTP_WEIRD_SERVER_REPLY, 0, "", "サーバーとの接続が切れました。", FtpClient::kLostConnection},
        {CURLE_FTP_PORT_FAILED, 0, "", "サーバーとのデータ接続ができませんでした。", FtpClient::kLostConnection},
        {CURLE_FTP_ACCEPT_FAILED, 0, "", "サーバーとのデータ接続ができませんでした。", FtpClient::kLostConnection},
        {CURLE_FTP_ACCEPT_TIMEOUT, 0, "", "サーバーとのデータ接続ができませんでした。", FtpClient::kLostConnection},
        {CURLE_COULDNT_CONNECT, 0, "", "サーバーに接続できません。", 10061},
        {CURLE_OPERATION_TIMEDOUT, 0, "", "サーバーが応答しません。", FtpClient::kTimedOut},
        {CURLE_WRITE_ERROR, 0, "", "転送に失敗しました。", 20000 + CURLE_WRITE_ERROR},
        {CURLE_ABORTED_BY_CALLBACK, 0, "", "中止されました。", FtpClient::kAborted},
        // The server's words, where it answered.
        {CURLE_FTP_PORT_FAILED, 500, "500 Illegal PORT command.", "転送に失敗しました。 (500 Illegal PORT command.)",
         20000 + CURLE_FTP_PORT_FAILED},
        {CURLE_OPERATION_TIMEDOUT, 421, "421 Timeout.", "サーバーとの接続が切れました。 (421 Timeout.)",
         FtpClient::kLostConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(curl_easy_strerror(c.rc));
        const FtpError e = FtpDetail::mapError(c.rc, c.code, QString::fromUtf8(c.refusal));
        EXPECT_EQ(e.text, QString::fromUtf8(c.text));
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.reason, QString::fromUtf8(c.refusal));
    }
}
