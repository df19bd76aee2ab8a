// The three exchange windows (the head office's upload, the store's
// download, the market-price import) against the real FTP servers Debian
// ships, in the settings their operators use: one row per server, setting,
// window and transfer mode. Each row checks what the server holds
// afterwards, read from its disk, and what the window said.
//
// The servers come from scripts/realftp.sh (run by scripts/test.sh) and are
// started by tests/support/real_ftp.py, behind a proxy that refuses the
// other mode's commands: a row meant passive fails where the program would
// listen for a data connection. A server that cannot be had fails its rows
// with the reason; only a setting the machine does not allow (a tmpfs that
// cannot be mounted) is skipped, with the reason.
#include "data/Codec.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "exchange/NetFiles.h"
#include "exchange/core/TransferBuild.h"
#include "exchange/frmFTP.h"
#include "exchange/frmNetRecive.h"
#include "exchange/frmNetTrans.h"

#include "calc/QtPrint.h"
#include "support/EndText.h"
#include "support/Files.h"
#include "support/FtpServer.h"
#include "support/NetScene.h"
#include "support/TestEnv.h"
#include "support/WholeFiles.h"
#include "ui/common/MsgBox.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace ExFix;

// A file's bytes in a failure: its size and its start.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << b.size() << " bytes \"" << b.left(24).toStdString() << (b.size() > 24 ? "...\"" : "\"");
}

namespace {

const QDate kSrc = NetScene::kSrc;
const QString kDone = QStringLiteral("アップロード完了");
const QString kCut = QStringLiteral("サーバーに書きかけのまま残り、削除できなかったファイルがあります:");
const QString kAside = QStringLiteral("サーバーに書きかけのまま残り、削除できなかったため、店舗が取得しないよう"
                                      "名前の末尾に「.cut」を付けたファイルがあります:");
const QString kEmptied = QStringLiteral("サーバーに書きかけのまま残り、削除も名前の変更もできなかったため、"
                                        "店舗が取得しないよう空にしたファイルがあります:");
const QString kRefusedOverwrite = QStringLiteral("上書きも拒否されました");
const QString kNotSent = QStringLiteral("送信できなかったファイルがあります:");
const QString kKept = QStringLiteral("サーバーから削除できなかったファイルが残っています:");
const QString kUnknown = QStringLiteral("サーバーでの状態を確かめられなかったファイルがあります:");

enum class Window { Upload, Download, Market };
// Passive: the mode of a head office behind NAT or a firewall.
enum class Mode { Passive, Active };

// A server's setting: what the launcher is told, and what the row puts on
// or around the server.
struct Setting {
    const char* name;
    QStringList launcher = {}; // real_ftp.py's --setting values
    // FillsOnce: as FillsInPicture, and the room comes back once the first
    // picture's first store has failed.
    enum Disk { Roomy, FillsInPicture, FillsInWorkbook, SubdbOnce, FillsOnce } disk = Roomy;
    QString breakStore = {};   // that store's PORT pointed at a closed port
    // Cp932Kana: CP932 names and kind A's short name of half-width kana,
    // whose CP932 bytes are valid UTF-8 too; the upload, then the store's
    // download. KanaOnly: the same with kind B's, where the folder's only
    // CP932 name is last week's picture, which the upload clears.
    enum Names { Plain, Utf8, Cp932, Cp932Kana, KanaOnly } names = Plain;
    bool otherAccount = false; // the market's MODIFY is another account's, 0700
    bool emptyPicture = false; // the server holds an empty K7.jpg
    bool writeOnlyHome = false; // the login folder of mode 333: stores, no listing
    // An earlier run left part of the main file under its temporary name
    // (SUBDB.$$$, SZDB7.$$$), which the server keeps.
    bool leftover = false;
    // After the upload, a store that holds whole copies of the pictures and
    // workbooks downloads (the disk has room again).
    bool thenStore = false;
    // Commands the launcher's proxy refuses 450 itself, in FtpServer's form
    // ("SIZE R1.jpg:1:1": the second SIZE of R1.jpg); last week's R1.jpg,
    // of this week's size, stands on the server.
    QStringList refusedOnce = {};
    // The upload runs twice in a folder of 300 other files, with 2 pictures
    // and then 20 more: its whole listings counted each time.
    bool manyPictures = false;
    // Answers the launcher's proxy holds a moment, in FtpServer's form
    // ("STOR SUBDB.MDB:3"; "%1" the window's main file, "%2" its temporary):
    // the window's 中止 is clicked while one is held.
    QStringList holds = {};
    // The server gone once it answered this command, in FtpServer's form
    // ("SIZE R1.jpg:2"); where it names the picture, last week's R1.jpg, of
    // this week's size, stands on the server.
    QString vanish = {};
    // What the server's main file holds after such a stop: this run's (the
    // database sent), last week's (not sent), or either, as the answers
    // after the stop showed; Gone: last week's, the run's whole temporary
    // beside it, on a server gone before the rename.
    enum Held { Either, Sent, Kept, Gone } held = Either;
    // Sessions the launcher's proxy ends itself at these commands, with
    // "421 Timeout." as vsftpd ends one, the command not passed on
    // (FtpServer's form: "STOR R1.jpg:1").
    QStringList closes = {};
    // Commands the proxy passes on to the server seconds late, the
    // client's lines and its close behind them ("RNTO %1:3").
    QStringList lates = {};
    // The line of the proxy's command log at which the window's 中止 is
    // clicked: "HOLD" (an answer held), "LATE" (a command held back); left
    // empty, "HOLD" where the row holds answers, else no click. In holds,
    // closes, lates and vanish, "%1" is the window's main file and "%2"
    // its temporary.
    QByteArray clickAt = {};
    // The lines of the command log just before the stopAt line, where the
    // row's count of commands (a hold's SKIP) relies on them.
    QByteArray stopsAfter = {};
    // The answer to the delete of last week's file aside is held beyond the
    // time the client hears a stopped command out: the server deleted it,
    // and the end names it as not confirmed, never as kept.
    bool asideUntold = false;
    QByteArray stopAt() const { return clickAt.isEmpty() && !holds.isEmpty() ? QByteArray("HOLD") : clickAt; }
    // The row cuts the run short at one command: a click, or the server
    // gone at a step of the main file's.
    bool cutShort() const {
        return !stopAt().isEmpty() || !closes.isEmpty() || !lates.isEmpty() ||
               vanish.contains(QLatin1Char('%'));
    }
    // The server keeps what the run asked it to remove.
    bool keeps() const { return launcher.contains("nodelete") || launcher.contains("newnames"); }
    bool refusesOverwrite() const { return launcher.contains("nooverwrite"); }
    bool refusesLists() const { return launcher.contains("nolist") || writeOnlyHome; }
    // Nothing goes wrong that the run cannot mend: it ends as a plain
    // success (one store without its data connection is sent again).
    bool clean() const {
        return disk == Roomy && !otherAccount && !emptyPicture && !keeps() && !refusesOverwrite() &&
               !refusesLists();
    }
    // The server stores under new names ("name.1") and keeps the name's file.
    bool newNames() const { return launcher.contains("newnames"); }
};

const Setting kSettings[] = {
    {"default", {}, Setting::Roomy, {}},
    {"norename", {"norename"}, Setting::Roomy, {}},
    {"nodelete", {"nodelete"}, Setting::Roomy, {}},
    {"nooverwrite", {"nooverwrite"}, Setting::Roomy, {}},
    {"newnames", {"newnames"}, Setting::Roomy, {}},
    {"nolist", {"nolist"}, Setting::Roomy, {}},
    {"nomlsd", {"nomlsd"}, Setting::Roomy, {}},
    {"nosize", {"nosize"}, Setting::Roomy, {}},
    {"otheraccount", {}, Setting::Roomy, {}, Setting::Plain, true},
    {"nomlsd_otheraccount", {"nomlsd"}, Setting::Roomy, {}, Setting::Plain, true},
    {"fillsinpicture", {}, Setting::FillsInPicture, {}},
    {"nodelete_fillsinpicture", {"nodelete"}, Setting::FillsInPicture, {}},
    {"nodelete_fillsinpicture_thenstore", {"nodelete"}, Setting::FillsInPicture, {}, Setting::Plain, false, false,
     false, false, true},
    {"nodelete_fillsinworkbook_thenstore", {"nodelete"}, Setting::FillsInWorkbook, {}, Setting::Plain, false, false,
     false, false, true},
    {"newnames_fillsinpicture", {"newnames"}, Setting::FillsInPicture, {}},
    {"norename_subdbonce", {"norename"}, Setting::SubdbOnce, {}},
    {"norename_deleteaborted_subdbonce", {"norename", "deleteaborted"}, Setting::SubdbOnce, {}},
    {"norename_nodelete_subdbonce", {"norename", "nodelete"}, Setting::SubdbOnce, {}},
    {"newnames_leftover", {"newnames"}, Setting::Roomy, {}, Setting::Plain, false, false, false, true},
    {"utf8names", {}, Setting::Roomy, {}, Setting::Utf8},
    {"cp932names", {}, Setting::Roomy, {}, Setting::Cp932},
    {"noport_picture", {}, Setting::Roomy, QStringLiteral("K7.jpg")},
    {"noport_transfer", {}, Setting::Roomy, QStringLiteral("SZDB7.$$$")},
    {"emptypicture", {}, Setting::Roomy, {}, Setting::Plain, false, true},
    {"writeonlyhome", {}, Setting::Roomy, {}, Setting::Plain, false, false, true},
    {"newnames_writeonlyhome", {"newnames"}, Setting::Roomy, {}, Setting::Plain, false, false, true},
    // The name's SIZE and STAT refused for a moment just before its store
    // (the run's clearing asked SIZE first), over last week's file of the
    // same size.
    {"newnames_refusedonce", {"newnames"}, Setting::Roomy, {}, Setting::Plain, false, false, false, false,
     false, {"SIZE R1.jpg:1:1", "STAT R1.jpg:1"}},
    // The same refused both times asked, in a folder the account cannot
    // list: a moment's refusal, however often it comes, never shows the
    // name free.
    {"newnames_writeonlyhome_refusedtwice", {"newnames"}, Setting::Roomy, {}, Setting::Plain, false, false,
     true, false, false, {"SIZE R1.jpg:2", "STAT R1.jpg:2"}},
    {"newnames_fillsonce", {"newnames"}, Setting::FillsOnce, {}},
    {"nooverwrite_nodelete_refusedonce", {"nooverwrite", "nodelete"}, Setting::Roomy, {}, Setting::Plain, false,
     false, false, false, false, {"SIZE R1.jpg:1:1", "STAT R1.jpg:1"}},
    {"kananames", {}, Setting::Roomy, {}, Setting::Cp932Kana},
    {"kanaonly", {}, Setting::Roomy, {}, Setting::KanaOnly},
    {"manypictures", {}, Setting::Roomy, {}, Setting::Plain, false, false, false, false, false, {}, true},
    // The plain store's 226 held: the data all in, the answer still to come.
    {"norename_stopat226", {"norename"}, Setting::Roomy, {}, Setting::Plain, false, false, false, false, false, {},
     false, {"STOR SUBDB.MDB:3"}},
    // 中止 while the answer to the rename of the temporary into place is
    // held (the server renamed), while the answer to its RNFR is held, and
    // while the 226 of the temporary's store is held (its data all in).
    {"stopatrnto", {}, Setting::Roomy, {}, Setting::Plain, false, false, false, false, false, {}, false,
     {"RNTO %1:3"}, {}, Setting::Sent},
    {"stopatrnfr", {}, Setting::Roomy, {}, Setting::Plain, false, false, false, false, false, {}, false,
     {"RNFR %2:3"}, {}, Setting::Kept},
    {"stopattemp226", {}, Setting::Roomy, {}, Setting::Plain, false, false, false, false, false, {}, false,
     {"STOR %2:3"}, {}, Setting::Kept},
    // The same on a server that takes one connection per address and sees
    // the stopped one close a moment late: the check after the stop logs
    // in while the server still counts it.
    {"norename_maxperip1_stopat226", {"norename", "maxperip1"}, Setting::Roomy, {}, Setting::Plain, false, false,
     false, false, false, {}, false, {"STOR SUBDB.MDB:3"}, {}, Setting::Sent},
    // Gone once it answered the SIZE after R1.jpg's store (the clearing and
    // the store asked it before): R1.jpg's answers cannot tell this week's
    // file from last week's.
    {"nodelete_vanish", {"nodelete"}, Setting::Roomy, {}, Setting::Plain, false, false, false, false, false, {},
     false, {}, QStringLiteral("SIZE R1.jpg:2")},
    // The session ended ("421 Timeout.") at a store, then 中止 while the
    // answer to the question about it on the new log-in is held (the
    // name's first SIZE is the one before the store): a picture's, the
    // temporary's.
    {.name = "closeatpicture",
     .holds = {"SIZE R1.jpg:3:1:1"},
     .held = Setting::Sent,
     .closes = {"STOR R1.jpg:1"}},
    {.name = "closeattemp", .holds = {"SIZE %2:3:1:1"}, .held = Setting::Kept, .closes = {"STOR %2:1"}},
    // The same on a server that takes one session per address and still
    // counts the ended one: 中止 during the pause before the new log-in
    // the question needs.
    {.name = "maxperip1_closeatpicture",
     .launcher = {"maxperip1"},
     .held = Setting::Sent,
     .closes = {"STOR R1.jpg:1"},
     .clickAt = "LIMIT"},
    {.name = "maxperip1_closeattemp",
     .launcher = {"maxperip1"},
     .held = Setting::Kept,
     .closes = {"STOR %2:1"},
     .clickAt = "LIMIT"},
    // 中止 while the answer to the REST after the publication's SIZE, the
    // question just before its fetch, is held (libcurl asks REST 0 after
    // each SIZE; the two before it are the questions after the store and
    // after the rename).
    {.name = "stopatrest",
     .holds = {"REST:3:1:2"},
     .held = Setting::Sent,
     .stopsAfter = "RNTO\nSIZE\nREST\nSIZE\nREST"},
    // 中止 while a rename is on its way to the server, which carries it out
    // 3 seconds later: the rename aside of last week's file (ProFTPD's
    // "AllowOverwrite off" refuses the rename onto it), and the rename into
    // place on a server that refuses deletes (the temporary is still there
    // for the late rename to take, where a server with deletes would have
    // lost it to the clearing after the stop).
    {.name = "nooverwrite_lateaside",
     .launcher = {"nooverwrite"},
     .held = Setting::Kept,
     .lates = {"RNTO %1.old:3"},
     .clickAt = "LATE"},
    {.name = "nodelete_laterename",
     .launcher = {"nodelete"},
     .held = Setting::Sent,
     .lates = {"RNTO %1:3"},
     .clickAt = "LATE"},
    // The server gone once it answered the rename's RNFR: the whole
    // temporary stays on it. The RNTO the client may send before the proxy
    // has closed is never passed on (the session ends "421 Timeout." there).
    {.name = "vanishatrnfr",
     .vanish = QStringLiteral("RNFR %2:0"),
     .held = Setting::Gone,
     .closes = {"RNTO %1:1"}},
    // 中止 while the answer to a rename's RNFR is held and given a moment
    // after the click, sooner than the client's next progress call: its
    // RNTO never goes. The temporary's rename into place, and on ProFTPD's
    // "AllowOverwrite off" the rename aside of last week's file.
    {.name = "stopatrnfr_in03s", .holds = {"RNFR %2:0.3"}, .held = Setting::Kept},
    {.name = "stopatrnfr_in08s", .holds = {"RNFR %2:0.8"}, .held = Setting::Kept},
    {.name = "nooverwrite_stopataside_in03s",
     .launcher = {"nooverwrite"},
     .holds = {"RNFR %1:0.3"},
     .held = Setting::Kept},
    {.name = "nooverwrite_stopataside_in08s",
     .launcher = {"nooverwrite"},
     .holds = {"RNFR %1:0.8"},
     .held = Setting::Kept},
    // 中止 while the answer to the rename into place after the move aside
    // is held (the first RNTO onto the name was refused).
    {.name = "nooverwrite_stopatrnto",
     .launcher = {"nooverwrite"},
     .holds = {"RNTO %1:3:1:1"},
     .held = Setting::Sent},
    // 中止 while the answer to the delete of last week's file aside is held
    // (the server deleted it at once; the first delete of the name clears
    // it before the move).
    {.name = "nooverwrite_stopatdeleaside",
     .launcher = {"nooverwrite"},
     .holds = {"DELE %1.old:9:1:1"},
     .held = Setting::Sent,
     .asideUntold = true},
};

const Setting& setting(const std::string& name) {
    for (const Setting& s : kSettings)
        if (name == s.name) return s;
    throw std::invalid_argument(name);
}

struct Row {
    const char* server;
    const char* setting;
    Window window;
    Mode mode;
};

// Server x setting x window x mode. Pure-FTPd's -G refuses renames, -K
// deletes, -r -K gives new names; ProFTPD alone can refuse overwrites and
// MLSD (FactsAdvertise off) and delete an aborted store; vsftpd alone can
// refuse listings. Twisted and pyftpdlib serve as root, so that no folder
// is another account's there. Rows run passive unless they say active.
std::vector<Row> table() {
    std::vector<Row> rows;
    const auto add = [&](std::initializer_list<const char*> servers, const char* s,
                         std::initializer_list<Window> windows, std::initializer_list<Mode> modes = {Mode::Passive}) {
        for (const char* server : servers)
            for (Window w : windows)
                for (Mode m : modes)
                    rows.push_back({server, s, w, m});
    };
    using W = Window;
    using M = Mode;
    const auto all = {"vsftpd", "proftpd", "pure-ftpd", "inetutils", "netkit", "twisted", "pyftpdlib"};
    add(all, "default", {W::Upload, W::Download, W::Market});
    add({"vsftpd", "proftpd", "pure-ftpd", "inetutils", "netkit"}, "default", {W::Upload, W::Download, W::Market},
        {M::Active});
    add({"vsftpd", "proftpd", "pure-ftpd", "pyftpdlib"}, "norename", {W::Upload, W::Download});
    add({"vsftpd", "proftpd", "pure-ftpd", "pyftpdlib"}, "nodelete", {W::Upload, W::Download});
    add({"proftpd"}, "nooverwrite", {W::Upload, W::Download});
    add({"pure-ftpd"}, "newnames", {W::Upload, W::Download});
    add({"vsftpd"}, "nolist", {W::Upload, W::Download});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "writeonlyhome", {W::Upload, W::Download});
    add({"pure-ftpd"}, "newnames_writeonlyhome", {W::Upload});
    add({"proftpd"}, "nomlsd", {W::Upload, W::Download, W::Market});
    // cmds_denied=SIZE,MDTM: a 550 to SIZE, which libcurl's own SIZE before
    // RETR would take for "no such file".
    add({"vsftpd"}, "nosize", {W::Upload, W::Download, W::Market}, {M::Passive, M::Active});
    add({"vsftpd", "proftpd", "pure-ftpd", "inetutils", "netkit"}, "otheraccount", {W::Market});
    add({"proftpd"}, "nomlsd_otheraccount", {W::Market});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "fillsinpicture", {W::Upload});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "nodelete_fillsinpicture", {W::Upload});
    // vsftpd's cmds_denied=DELE and Pure-FTPd's -K keep a file the disk
    // cut: no store may take it over its whole copy.
    add({"vsftpd", "pure-ftpd"}, "nodelete_fillsinpicture_thenstore", {W::Upload});
    add({"vsftpd", "pure-ftpd"}, "nodelete_fillsinworkbook_thenstore", {W::Upload});
    add({"pure-ftpd"}, "newnames_fillsinpicture", {W::Upload});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "norename_subdbonce", {W::Upload});
    add({"proftpd"}, "norename_deleteaborted_subdbonce", {W::Upload});
    // No deletes and no renames: the run's own temporary, emptied by a
    // store over it (a data connection of its own), gives its room to the
    // plain store.
    add({"vsftpd", "proftpd", "pure-ftpd", "pyftpdlib"}, "norename_nodelete_subdbonce", {W::Upload});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "norename_nodelete_subdbonce", {W::Upload}, {M::Active});
    // A temporary kept from an earlier run: the copy beside it takes the
    // real name.
    add({"pure-ftpd"}, "newnames_leftover", {W::Upload, W::Download}, {M::Passive, M::Active});
    add({"vsftpd", "proftpd", "pure-ftpd", "inetutils", "netkit", "pyftpdlib"}, "utf8names", {W::Download});
    add({"inetutils", "netkit"}, "cp932names", {W::Download});
    // Twisted and pyftpdlib connect at the PORT itself, before they know
    // which command it serves: the proxy cannot pick one store there. In
    // passive mode the server waits for the store's data connection until
    // its accept time-out, which only vsftpd lets a row shorten.
    add({"vsftpd", "proftpd", "pure-ftpd", "inetutils", "netkit"}, "noport_picture", {W::Upload}, {M::Active});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "noport_transfer", {W::Download}, {M::Active});
    add({"vsftpd"}, "noport_picture", {W::Upload}, {M::Passive});
    add({"vsftpd"}, "noport_transfer", {W::Download}, {M::Passive});
    add({"vsftpd", "proftpd", "pure-ftpd"}, "emptypicture", {W::Download});
    // A question refused once before a store never lets a store that did
    // not land count as sent: Pure-FTPd -r -K stores it as "R1.jpg.1",
    // ProFTPD "AllowOverwrite off" refuses it.
    add({"pure-ftpd"}, "newnames_refusedonce", {W::Upload});
    add({"proftpd"}, "nooverwrite_nodelete_refusedonce", {W::Upload});
    add({"pure-ftpd"}, "newnames_writeonlyhome_refusedtwice", {W::Upload});
    // The first picture cut on its first try, where -r -K keeps the cut
    // part: the next try, stored whole beside it, takes its name.
    add({"pure-ftpd"}, "newnames_fillsonce", {W::Upload});
    add({"inetutils"}, "kananames", {W::Upload});
    // After the upload no listed name tells the store the encoding.
    add({"inetutils", "netkit"}, "kanaonly", {W::Upload}, {M::Passive, M::Active});
    // vsftpd answers a missing file's SIZE and DELE in words that do not
    // say it is missing, and its STAT of a path holds no line.
    add({"vsftpd"}, "manypictures", {W::Upload});
    // 中止 while the server's answer to the plain store of SUBDB.MDB is
    // still to come (vsftpd's cmds_denied=RNFR,RNTO, ProFTPD's <Limit RNFR
    // RNTO>).
    add({"vsftpd", "proftpd"}, "norename_stopat226", {W::Upload});
    // 中止 at each step of putting the main file in place, in vsftpd's
    // default settings.
    add({"vsftpd"}, "stopatrnto", {W::Upload, W::Download});
    add({"vsftpd"}, "stopatrnfr", {W::Upload, W::Download});
    add({"vsftpd"}, "stopattemp226", {W::Upload, W::Download});
    // vsftpd's max_per_ip=1 answers the new log-in 421, Pure-FTPd's -C 1
    // too, ProFTPD's MaxClientsPerHost 1 refuses its password (530).
    add({"vsftpd", "pure-ftpd", "proftpd"}, "norename_maxperip1_stopat226", {W::Upload});
    // A server gone mid-run: what the run never sent is named as not sent,
    // the picture it may have taken in as not known.
    add({"vsftpd", "pure-ftpd"}, "nodelete_vanish", {W::Upload});
    // Cut short at one command, in vsftpd's default settings unless the
    // row needs another server's.
    add({"vsftpd"}, "closeatpicture", {W::Upload});
    add({"vsftpd"}, "closeattemp", {W::Upload, W::Download});
    add({"vsftpd"}, "maxperip1_closeatpicture", {W::Upload});
    add({"vsftpd"}, "maxperip1_closeattemp", {W::Upload, W::Download});
    add({"vsftpd"}, "stopatrest", {W::Download});
    add({"proftpd"}, "nooverwrite_lateaside", {W::Upload, W::Download});
    add({"vsftpd"}, "nodelete_laterename", {W::Upload, W::Download});
    add({"vsftpd"}, "vanishatrnfr", {W::Upload, W::Download});
    add({"proftpd"}, "nooverwrite_stopatrnto", {W::Upload, W::Download});
    add({"vsftpd"}, "stopatrnfr_in03s", {W::Upload, W::Download});
    add({"vsftpd"}, "stopatrnfr_in08s", {W::Upload, W::Download});
    add({"proftpd"}, "nooverwrite_stopataside_in03s", {W::Upload, W::Download});
    add({"proftpd"}, "nooverwrite_stopataside_in08s", {W::Upload, W::Download});
    add({"proftpd"}, "nooverwrite_stopatdeleaside", {W::Upload, W::Download});
    return rows;
}

std::string rowText(const Row& r) {
    static const char* windows[] = {"upload", "download", "market"};
    std::string n = std::string(r.server) + "_" + r.setting + "_" + windows[int(r.window)] +
                    (r.mode == Mode::Active ? "_active" : "");
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

std::string rowName(const testing::TestParamInfo<Row>& i) {
    return rowText(i.param);
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << rowText(r);
}

QString toolsDir() {
    const QString env = qEnvironmentVariable("DISHORA_REALFTP_DIR");
    return env.isEmpty() ? QString::fromUtf8(DISHORA_REALFTP_DIR_BUILT) : env;
}

// The server's account (scripts/realftp.sh wrote its name and password).
struct Account {
    QString name, password;
    uid_t uid = 0;
    gid_t gid = 0;
};

// A file written under a name of raw bytes (a CP932 name on a UTF-8 disk).
bool writeRaw(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

QByteArray readRaw(const QByteArray& path) {
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fd);
    return out;
}

class RealFtp : public testing::TestWithParam<Row> {
  protected:
    const Row& row = GetParam();
    const Setting& set = setting(row.setting);
    QTemporaryDir base;
    QString home, disk;
    Account account;
    std::unique_ptr<FtpServer> server;
    std::unique_ptr<NetScene> scene;

    void SetUp() override {
        MsgBox::startScript();
        home = QDir(base.path()).filePath(QStringLiteral("home"));
        if (set.disk != Setting::Roomy) {
            disk = QDir(base.path()).filePath(QStringLiteral("disk"));
            QDir().mkpath(disk);
            home = QDir(disk).filePath(QStringLiteral("home"));
        }
        QDir().mkpath(home);
    }
    void TearDown() override {
        if (server && HasFailure()) {
            std::cerr << server->log().toStdString() << "\nThe server holds:\n";
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(QFile::encodeName(home).toStdString(), ec))
                std::cerr << "  " << e.path().filename().string() << " "
                          << (e.is_regular_file() ? std::to_string(e.file_size()) : std::string("(folder)")) << "\n";
            // The commands the server got, a verb a line.
            if (QFileInfo::exists(commandLog()))
                std::cerr << "Its commands: " << readFile(commandLog()).replace('\n', ' ').toStdString()
                          << "\n";
        }
        server.reset();
        // The launcher unmounts the tmpfs; one that was ended first cannot.
        if (!disk.isEmpty()) ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        // Names in other encodings that the servers wrote are beyond Qt's
        // removal of the folder.
        std::error_code ec;
        std::filesystem::remove_all(QFile::encodeName(base.path()).toStdString(), ec);
        MsgBox::stopScript();
        Globals::resetSettings();
    }

    bool servesAsRoot() const {
        return QByteArray(row.server) == "twisted" || QByteArray(row.server) == "pyftpdlib";
    }
    // Twisted (22.4) reads every name in a command as Latin-1 and writes
    // it to the disk in UTF-8, while its listings give the disk's names:
    // no name beyond ASCII goes through it either way, whatever a client
    // does. Its rows use ASCII names only.
    bool asciiOnly() const { return QByteArray(row.server) == "twisted"; }
    static bool ascii(const QString& n) {
        for (QChar c : n)
            if (c.unicode() > 0x7f) return false;
        return true;
    }

    // Starts the row's server; a failure names the reason.
    void start() {
        if (servesAsRoot()) {
            account = {QStringLiteral("ex"), QStringLiteral("ex-pw")};
        } else {
            const QStringList lines = QString::fromUtf8(readFile(QDir(toolsDir()).filePath("account"))).split('\n');
            ASSERT_GE(lines.size(), 2) << "no account: scripts/realftp.sh " << toolsDir().toStdString()
                                       << " has not run";
            account.name = lines[0];
            account.password = lines[1];
            const passwd* pw = getpwnam(account.name.toUtf8().constData());
            ASSERT_TRUE(pw) << "no account " << account.name.toStdString();
            account.uid = pw->pw_uid;
            account.gid = pw->pw_gid;
        }
        FtpServer::Options o;
        o.program = QDir(TestEnv::sourceDir()).filePath(QStringLiteral("tests/support/real_ftp.py"));
        o.accounts = {{account.name, account.password, home}};
        o.extra << "--kind" << QString::fromLatin1(row.server) << "--tools" << toolsDir() << "--mode"
                << (row.mode == Mode::Active ? "active" : "passive");
        for (const QString& s : set.launcher)
            o.extra << "--setting" << s;
        if (!disk.isEmpty()) o.extra << "--tmpfs" << disk + QStringLiteral(":8m");
        if (!set.breakStore.isEmpty()) o.extra << "--break-store" << set.breakStore;
        o.refuses = set.refusedOnce;
        for (const QString& h : set.holds)
            o.holds << named(h);
        for (const QString& c : set.closes)
            o.closes << named(c);
        for (const QString& l : set.lates)
            o.lates << named(l);
        o.vanish = named(set.vanish);
        // A network passes a closed connection on a moment late: the
        // server still counts it when the next log-in comes.
        if (set.launcher.contains("maxperip1")) o.extra << "--close-lag" << "0.5";
        if (set.manyPictures || set.disk == Setting::FillsOnce || set.cutShort()) o.commandLog = commandLog();
        server = std::make_unique<FtpServer>(o);
        if (server->failure().startsWith(QStringLiteral("SKIP "))) GTEST_SKIP() << server->failure().toStdString();
        ASSERT_TRUE(server->started()) << row.server << ": " << server->failure().toStdString() << "\n"
                                       << server->log().toStdString();
    }
    // The window's main file and its temporary.
    QString mainFile() const {
        return row.window == Window::Download ? QStringLiteral("SZDB7.MDB") : QStringLiteral("SUBDB.MDB");
    }
    QString tempFile() const { return NetFiles::TempName(mainFile()); }
    // A proxy option of the row's with the window's names in it.
    QString named(QString option) const {
        return option.replace(QStringLiteral("%1"), mainFile()).replace(QStringLiteral("%2"), tempFile());
    }
    // The row's files made the account's, as the server's own would be.
    void own() {
        if (servesAsRoot()) return;
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (QFileInfo(p).ownerId() == 0) {
                ASSERT_EQ(::lchown(QFile::encodeName(p).constData(), account.uid, account.gid), 0) << p.toStdString();
            }
        }
        ASSERT_EQ(::chown(QFile::encodeName(home).constData(), account.uid, account.gid), 0);
        if (set.writeOnlyHome) {
            ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0333), 0);
        }
    }
    // Leaves room bytes free on the row's tmpfs, with a file outside the
    // server's folder.
    void leaveRoom(qint64 room) {
        struct statvfs st {};
        ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &st), 0);
        const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize);
        ASSERT_GT(free, room) << "the tmpfs is too small for the row";
        writeFile(QDir(disk).filePath(QStringLiteral("filler")), QByteArray(free - room, 'f'));
    }
    QString remote(const QString& name) const { return QDir(home).filePath(name); }
    void put(const QString& rel, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(remote(rel)).path());
        writeFile(remote(rel), bytes);
    }

    // The head office and the store of the window tests, logging in to
    // the row's server.
    void makeWorld(const QString& recipePicName = QStringLiteral("R1.jpg")) {
        scene = std::make_unique<NetScene>(recipePicName);
        gNetHost = server->host();
        gNetID = account.name;
        gNetPass = account.password;
        setMode();
    }
    // After the program folder is made: it reads the settings anew.
    void setMode() { gPassiveMode = row.mode == Mode::Active ? 0 : -1; }

    // The commands the server got, a verb a line (the launcher's proxy).
    QString commandLog() const { return QDir(base.path()).filePath(QStringLiteral("commands.log")); }
    // The upload window's run of kinds A and B from kSrc: its end message.
    QString uploadOnce(frmNetTrans& win) {
        MsgBox::clearShown();
        MsgBox::pushAnswer(QMessageBox::Yes);
        QTest::mouseClick(win.cmdNetStart, Qt::LeftButton);
        const QStringList shown = shownTexts();
        EXPECT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
        return shown.value(1);
    }
    // The store's download window's run, pictures included.
    void downloadOnce() {
        MsgBox::clearShown();
        frmNetRecive win;
        win.chkRPhoto->setChecked(true);
        win.chkKPhoto->setChecked(true);
        win.show();
        QTest::mouseClick(win.cmdExec, Qt::LeftButton);
    }
    void openUpload(frmNetTrans& win) {
        win.Clear();
        win.SetNdt(scene->w.codes.kindA, kSrc);
        win.SetNdt(scene->w.codes.kindB, kSrc);
        win.SetRange(kSrc, NetScene::kDst);
        win.show();
    }

    void upload();
    void download();
    void market();
    void kanaNames();
    void listingsPerRun();
    void cutShortUpload();
    void cutShortDownload();
    // Clicks button (中  止) once the proxy's command log shows the row's
    // stopAt line; watch stops then, and clicked starts.
    void clickAtStop(QTimer& watch, QPushButton* button, QElapsedTimer& clicked) {
        if (set.stopAt().isEmpty()) return;
        const QByteArray line = set.stopAt() + '\n';
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this, &watch, &clicked, button, line] {
            if (!readFile(commandLog()).contains(line)) return;
            watch.stop();
            clicked.start();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        watch.start();
    }
    // 中止 during the pause before a new log-in ends the wait at once: the
    // run, box and all, is over within 2 seconds of the click.
    void expectEndedAtOnce(const QElapsedTimer& clicked) {
        if (set.clickAt != "LIMIT") return;
        ASSERT_TRUE(clicked.isValid()) << "never clicked at LIMIT";
        EXPECT_LT(clicked.elapsed(), 2000) << "the wait went on after 中止";
    }
    // A command the proxy holds back reaches the server meanwhile, and is
    // carried out: what the server holds once it is done with the run.
    void awaitLate(const QElapsedTimer& clicked) {
        if (set.lates.isEmpty() || !clicked.isValid()) return;
        const qint64 late = qint64(named(set.lates[0]).section(QLatin1Char(':'), 1, 1).toDouble() * 1000);
        QTest::qWait(int(std::max<qint64>(1000, late + 2000 - clicked.elapsed())));
    }
    // The end of a stop that left last week's file as it was: where the
    // session ended at the temporary's store and the question after it was
    // stopped, the temporary is named as not confirmed.
    QString keptEnd(const QString& note) const {
        if (set.closes.isEmpty()) return note;
        const QString words = row.window == Window::Download ? QStringLiteral("「店舗の送信データ」")
                                                             : QStringLiteral("「新しい献立データ」");
        return note + QStringLiteral("\n\n") + kUnknown + QLatin1Char('\n') + tempFile() +
               QStringLiteral(" (%1の一時ファイル)").arg(words);
    }
    void expectClicked(const QTimer& watch, const QString& end);
    void expectNothingAfterClick();
    void expectTrueOfServer(const QString& end, const QByteArray& now, const QByteArray& before);
};

// ---- the upload

struct Published {
    QString name;
    QByteArray now;    // this run's file
    QByteArray before; // what the server held before the run (empty: nothing)
};

void RealFtp::upload() {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(makeWorld());
    // Where the room is SUBDB.MDB's, the pictures are smaller than it.
    if (set.disk == Setting::SubdbOnce) {
        scene->recipePic = QByteArray(20000, 'R');
        scene->dishPic = QByteArray(18000, 'K');
    }
    // Where a store takes them after the run, real pictures and workbooks
    // (whether a copy is whole shows in its bytes), larger than the room
    // the disk leaves them.
    QByteArray bookA = "book A", bookJ = "book 和";
    if (set.thenStore) {
        scene->recipePic = WholeFiles::jpeg(1, QSize(360, 270));
        scene->dishPic = WholeFiles::jpeg(2, QSize(360, 270));
        bookA = WholeFiles::xlsx(4000);
        bookJ = WholeFiles::xlsx(3000);
    }
    scene->prepareUpload();
    writeFile(QDir(gProgDir).filePath("A260302.xls"), bookA);
    writeFile(QDir(gProgDir).filePath(QStringLiteral("和260302.xls")), bookJ);
    const QByteArray& recipePic = scene->recipePic;
    const QByteArray& dishPic = scene->dishPic;
    frmNetTrans win;
    openUpload(win);
    // This week's build, to know its size.
    Exchange::BuildOutput bo;
    ASSERT_TRUE(Exchange::BuildTransfer(win.Items().items(), bo).ok());
    const QByteArray build = readFile(gSubDBPath);
    const qint64 size = build.size();

    // Last week's publication, of this week's size, where the row has room
    // for it; a store's upload file; last week's pictures and workbooks.
    const bool first = set.disk != Setting::Roomy;
    const QByteArray lastWeek(size, 'L');
    if (!first) put("SUBDB.MDB", lastWeek);
    put("old.jpg", "o");
    put("OLD.XLS", "o");
    put("SZDB3.MDB", "store 3");
    if (set.leftover) put(frmNetTrans::kTempName, build.left(build.size() / 2));
    // The store's whole copies of last week's pictures and workbooks of
    // this week's names, as its earlier downloads left them.
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    QMap<QString, QByteArray> storeHad;
    if (set.thenStore) {
        const QString recv = NetFiles::ReceivedPicDir();
        storeHad = {{QDir(recv).filePath("R1.jpg"), WholeFiles::jpeg(11)},
                    {QDir(recv).filePath("K7.jpg"), WholeFiles::jpeg(12)},
                    {QDir(gProgDir).filePath("A" + dst + ".xls"), WholeFiles::xlsx(50)},
                    {QDir(gProgDir).filePath(QStringLiteral("和") + dst + ".xls"), WholeFiles::xlsx(60)}};
        QDir().mkpath(recv);
        for (auto it = storeHad.cbegin(); it != storeHad.cend(); ++it)
            writeFile(it.key(), it.value());
    }
    const QByteArray lastWeekDish(5000, 'k');
    put("K7.jpg", lastWeekDish);
    const QByteArray lastWeekRecipe =
        set.refusedOnce.isEmpty() && set.vanish.isEmpty() ? QByteArray() : QByteArray(recipePic.size(), 'r');
    if (!lastWeekRecipe.isEmpty()) put("R1.jpg", lastWeekRecipe);
    ASSERT_NO_FATAL_FAILURE(own());
    const auto pages = [](qint64 n) { return (n + 4095) / 4096 * 4096; };
    if (set.disk == Setting::FillsInPicture || set.disk == Setting::FillsOnce) {
        // SUBDB.MDB lands; the first picture stops at 64 KiB.
        ASSERT_GT(recipePic.size(), 64 * 1024) << "the picture fits the room the disk leaves it";
        ASSERT_NO_FATAL_FAILURE(leaveRoom(pages(size) + 64 * 1024));
    } else if (set.disk == Setting::FillsInWorkbook) {
        // SUBDB.MDB and the pictures land; the first workbook stops at
        // 16 KiB (and the room last week's K7.jpg gave back).
        ASSERT_GT(bookA.size(), 40 * 1024) << "the workbook fits the room the disk leaves it";
        ASSERT_NO_FATAL_FAILURE(leaveRoom(pages(size) + pages(recipePic.size()) + pages(dishPic.size()) + 16 * 1024));
    } else if (set.disk == Setting::SubdbOnce) {
        // Room for SUBDB.MDB once and all the rest, not for it twice.
        const qint64 rest = pages(recipePic.size()) + pages(dishPic.size()) + 4 * 4096;
        ASSERT_GT(pages(size), rest) << "the build is too small for the row";
        ASSERT_NO_FATAL_FAILURE(leaveRoom(2 * pages(size) - 4096));
    }

    // The room comes back once the server has answered the first picture's
    // store (SUBDB.$$$'s is the first): the command after it follows its
    // reply. Looked at whenever the run waits, before the next try.
    QTimer roomBack;
    roomBack.setInterval(0);
    QObject::connect(&roomBack, &QTimer::timeout, [&] {
        const QByteArray log = readFile(commandLog());
        const qsizetype second = log.indexOf("STOR\n", log.indexOf("STOR\n") + 1);
        if (second < 0 || log.size() <= second + 5) return;
        QFile::remove(QDir(disk).filePath(QStringLiteral("filler")));
        roomBack.stop();
    });
    if (set.disk == Setting::FillsOnce) roomBack.start();
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(win.cmdNetStart, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2) << shownTexts().join(" | ").toStdString();
    const QString end = MsgBox::shownBoxes()[1].text;
    SCOPED_TRACE(end.toStdString());
    const QMap<QString, QStringList> groups = groupsOf(end);
    const auto named = [&](const QString& n) {
        for (const QStringList& names : groups)
            if (names.contains(n)) return true;
        return false;
    };
    const bool failed = end.startsWith(QStringLiteral("転送に失敗しました。"));
    // Every setting lets the run publish: a server that keeps files, a
    // full disk after SUBDB.MDB, room for it once, one picture's data
    // connection refused, an account that may not list.
    EXPECT_TRUE(end.startsWith(kDone));
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), build) << "published";

    const QVector<Published> files = {
        {QStringLiteral("SUBDB.MDB"), build, first ? QByteArray() : lastWeek},
        {QStringLiteral("R1.jpg"), recipePic, lastWeekRecipe},
        {QStringLiteral("K7.jpg"), dishPic, lastWeekDish},
        {"A" + dst + ".xls", bookA, {}},
        {QStringLiteral("和") + dst + ".xls", bookJ, {}},
    };
    for (const Published& f : files) {
        if (asciiOnly() && !ascii(f.name)) continue;
        SCOPED_TRACE(f.name.toStdString());
        const bool there = QFileInfo::exists(remote(f.name));
        const QByteArray held = readFile(remote(f.name));
        if (!failed && set.clean()) {
            EXPECT_EQ(held, f.now) << "published whole";
        } else if (there && held != f.now && !(held == f.before && !f.before.isEmpty())) {
            // Cut or empty under its real name: only where the server keeps
            // what it is asked to delete, and then named as such.
            EXPECT_TRUE(set.keeps()) << "a cut file (" << held.size() << " of " << f.now.size()
                                     << " bytes) left under its real name";
            if (failed || !set.keeps()) continue; // a failure's note speaks for SUBDB.MDB
            // The server's answers show what it holds: the heading says so,
            // neither "not sent" nor "not known". A cut file goes where no
            // store takes it: aside where the server renames, else emptied;
            // one that could be neither stands cut, named so.
            if (held.isEmpty()) {
                EXPECT_TRUE(groups.value(kEmptied).contains(f.name) || groups.value(kCut).contains(f.name))
                    << "an emptied file not named so";
            } else {
                EXPECT_TRUE(set.launcher.contains("norename")) << "a cut file left where a store takes it";
                EXPECT_TRUE(groups.value(kCut).contains(f.name))
                    << "a cut file not named as standing incomplete on the server";
            }
        } else if (held != f.now && !failed) {
            EXPECT_TRUE(named(f.name)) << "not published, yet not named";
        }
        // Moved aside: named so, and never this run's whole file.
        const bool aside = QFileInfo::exists(remote(f.name + ".cut"));
        EXPECT_EQ(aside, groups.value(kAside).contains(f.name)) << "moved aside, or named so";
        if (aside) {
            EXPECT_NE(readFile(remote(f.name + ".cut")), f.now) << "a whole file moved aside";
        }
    }
    for (const QString& n : groups.value(kEmptied)) {
        EXPECT_TRUE(QFileInfo::exists(remote(n)) && QFileInfo(remote(n)).size() == 0) << n.toStdString();
    }
    if (set.clean()) {
        EXPECT_EQ(end, kDone) << "a plain success";
    }
    // On a server that stores under new names, last week's K7.jpg stays
    // under its name and this week's goes to "K7.jpg.1": the run says that
    // it was not replaced (where the folder can be listed; a write-only one
    // shows no new name).
    if (set.newNames() && !set.refusesLists()) {
        EXPECT_EQ(readFile(remote("K7.jpg")), lastWeekDish);
        EXPECT_TRUE(groups.value(kNotSent).contains(QStringLiteral("K7.jpg"))) << "K7.jpg not named as not sent";
    }
    if (end == kDone) {
        for (const Published& f : files) {
            if (!asciiOnly() || ascii(f.name)) {
                EXPECT_EQ(readFile(remote(f.name)), f.now) << f.name.toStdString() << ": a plain success";
            }
        }
    }
    if (set.disk == Setting::FillsOnce && set.newNames()) {
        // The cut part aside, named so, and the whole copy under the name.
        EXPECT_FALSE(roomBack.isActive()) << "the first picture's store never ended";
        EXPECT_EQ(readFile(remote("R1.jpg")), recipePic);
        EXPECT_EQ(QDir(home).entryList({QStringLiteral("R1.jpg.*")}, QDir::Files), QStringList{"R1.jpg.cut"});
        EXPECT_TRUE(groups.value(kAside).contains(QStringLiteral("R1.jpg")));
    }
    if (!set.vanish.isEmpty()) {
        // R1.jpg holds this week's bytes, which no answer confirmed: named
        // as not known; the run never got to the rest.
        EXPECT_EQ(readFile(remote("R1.jpg")), recipePic);
        EXPECT_EQ(groups.value(kUnknown), QStringList{"R1.jpg"});
        EXPECT_EQ(groups.value(kNotSent),
                  (QStringList{"A" + dst + ".xls", "K7.jpg", QStringLiteral("和") + dst + ".xls"}));
    } else if (!lastWeekRecipe.isEmpty()) {
        // The server kept last week's R1.jpg (and put this week's beside
        // it, or refused it): named as not sent, never taken for this week's.
        EXPECT_EQ(readFile(remote("R1.jpg")), lastWeekRecipe);
        EXPECT_TRUE(groups.value(kNotSent).contains(QStringLiteral("R1.jpg"))) << "a store that did not land";
    }
    if (failed) {
        const QByteArray held = readFile(remote("SUBDB.MDB"));
        const bool known = held == build || (!first && held == lastWeek) ||
                           (first && !QFileInfo::exists(remote("SUBDB.MDB")));
        EXPECT_TRUE(known || end.contains(QStringLiteral("サーバーの SUBDB.MDB")))
            << "a failure leaves SUBDB.MDB cut without a word";
    }
    // Said only where the server refused the store and kept last week's file.
    if (end.contains(kRefusedOverwrite)) {
        EXPECT_TRUE(set.refusesOverwrite());
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), lastWeek);
    }
    EXPECT_EQ(readFile(remote("SZDB3.MDB")), "store 3") << "a store's file is never touched";
    // Last week's pictures and workbooks stay only where the server keeps
    // them, named, or where no listing showed them, said so.
    const bool unlisted = end.contains(QStringLiteral("サーバーのファイル一覧を取得できなかったため"));
    for (const char* old : {"old.jpg", "OLD.XLS"}) {
        if (QFileInfo::exists(remote(old)) && !failed && !unlisted) {
            EXPECT_TRUE(set.keeps()) << old;
            EXPECT_TRUE(named(old)) << old << " kept without a word";
        }
    }
    EXPECT_TRUE(!unlisted || set.refusesLists()) << "a listing refused";
    if (end == kDone && !set.keeps()) {
        EXPECT_FALSE(QFileInfo::exists(remote(frmNetTrans::kTempName))) << "the temporary left behind";
    }
    // A temporary the server keeps is named for whoever runs it, and no
    // copy of it is left beside it.
    if (!failed && QFileInfo::exists(remote(frmNetTrans::kTempName))) {
        EXPECT_TRUE(set.keeps()) << "the temporary left behind";
        EXPECT_TRUE(
            groups.value(kKept).contains(QStringLiteral("SUBDB.$$$ (「新しい献立データ」の一時ファイル)")))
            << "a temporary left without a word";
    }
    EXPECT_TRUE(QDir(home).entryList({QStringLiteral("SUBDB.$$$.*")}, QDir::Files).isEmpty())
        << "a copy of the temporary left beside it";
    if (set.thenStore) {
        SCOPED_TRACE("the store's download after the upload");
        ASSERT_TRUE(QFile::remove(QDir(disk).filePath(QStringLiteral("filler"))));
        scene->w.useStore();
        MsgBox::clearShown();
        frmNetRecive store;
        store.chkRPhoto->setChecked(true);
        store.chkKPhoto->setChecked(true);
        store.show();
        QTest::mouseClick(store.cmdExec, Qt::LeftButton);
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("ダウンロード完了"))) << shownTexts()[0].toStdString();
        // Every copy the store had is whole: its own, or this week's
        // whole; a picture it places is one of the two. The copy of a
        // picture the server no longer lists (moved aside) goes, as any
        // such copy does.
        const QMap<QString, QByteArray> now = {{"R1.jpg", recipePic}, {"K7.jpg", dishPic}, {"A" + dst + ".xls", bookA},
                                               {QStringLiteral("和") + dst + ".xls", bookJ}};
        for (auto it = storeHad.cbegin(); it != storeHad.cend(); ++it) {
            const QString name = QFileInfo(it.key()).fileName();
            if (!QFileInfo::exists(it.key()) && name.endsWith(".jpg")) {
                EXPECT_FALSE(QFileInfo::exists(remote(name))) << name.toStdString() << ": a listed picture's copy gone";
                continue;
            }
            const QByteArray copy = readFile(it.key());
            EXPECT_TRUE(copy == it.value() || copy == now.value(name))
                << it.key().toStdString() << ": " << copy.size() << " bytes, a copy replaced by a cut file";
        }
        const QString rpic = Value("SELECT PIC FROM RECIPE WHERE HID = ?", {scene->r1}).toString();
        const QString kpic = Value("SELECT PIC2 FROM KMASTER WHERE HID = ?", {scene->d1}).toString();
        for (const QString& placed : {QDir(gRpicDir).filePath(rpic), QDir(gKpicDir).filePath(kpic)}) {
            if (QFileInfo(placed).isFile()) {
                const QByteArray copy = readFile(placed);
                EXPECT_TRUE(storeHad.values().contains(copy) || copy == recipePic || copy == dishPic)
                    << placed.toStdString() << ": a cut picture placed";
            }
        }
    }
}

// ---- the store's download

void RealFtp::download() {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    const QString pic = set.names == Setting::Plain ? QStringLiteral("R1.jpg") : QStringLiteral("R写真1.jpg");
    ASSERT_NO_FATAL_FAILURE(makeWorld(pic));
    const QByteArray& recipePic = scene->recipePic;
    const QByteArray& dishPic = scene->dishPic;
    const int r1 = scene->r1, d1 = scene->d1;
    // What the head office published. Names of Japanese characters stand
    // on the disk as the program that put them there wrote them.
    const QByteArray published = scene->publishTo(home);
    const QByteArray book = "book 和";
    if (set.names == Setting::Cp932) {
        for (const QString& n : {pic, QStringLiteral("和260406.xls")}) {
            ASSERT_TRUE(writeRaw(QFile::encodeName(home) + "/" + Codec::toCp932(n), readFile(remote(n))));
            QFile::remove(remote(n));
        }
    }
    if (asciiOnly()) QFile::remove(remote(QStringLiteral("和260406.xls")));
    put("SZDB7.MDB", "last week's");
    if (set.leftover) put("SZDB7.$$$", "the start of a broken upload");
    ASSERT_NO_FATAL_FAILURE(own());
    const auto received = [&](int kid) {
        const QString n = Value("SELECT PIC2 FROM KMASTER WHERE HID = ?", {kid}).toString();
        return n.isEmpty() ? QByteArray() : readFile(QDir(gKpicDir).filePath(n));
    };
    downloadOnce();
    ASSERT_EQ(shownTexts().size(), 1);
    const QString end = shownTexts()[0];
    SCOPED_TRACE(end.toStdString());
    EXPECT_FALSE(end.contains(kRefusedOverwrite) && !set.refusesOverwrite());
    const bool done = end.startsWith(QStringLiteral("ダウンロード完了"));
    if (set.clean()) {
        EXPECT_EQ(end, QStringLiteral("ダウンロード完了"));
    }
    // Only a refused data connection for the store's own file may stop it.
    // Without a listing no success is claimed (no picture can be found),
    // but the store's file goes up and the publication is merged.
    if (set.refusesLists()) {
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath)) << "the store's file is on the server";
        EXPECT_EQ(Count("RECIPE WHERE HID = ?", {r1}), 1);
    } else {
        EXPECT_TRUE(done);
    }
    if (done) {
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath)) << "the store's file is on the server";
        EXPECT_EQ(Count("RECIPE WHERE HID = ?", {r1}), 1);
        // Pictures and workbooks are found through the folder's listing.
        if (!set.refusesLists()) {
            const QString rpic = Value("SELECT PIC FROM RECIPE WHERE HID = ?", {r1}).toString();
            EXPECT_EQ(readFile(QDir(gRpicDir).filePath(rpic)), recipePic) << rpic.toStdString();
            EXPECT_EQ(received(d1), dishPic);
            EXPECT_EQ(readFile(QDir(gProgDir).filePath("A260406.xls")), "book A");
            if (!asciiOnly()) {
                EXPECT_EQ(readFile(QDir(gProgDir).filePath(QStringLiteral("和260406.xls"))), book);
            }
        }
    } else {
        // The upload file under its real name is last week's, this run's
        // whole, or the failure says it may be cut.
        const QByteArray held = readFile(remote("SZDB7.MDB"));
        EXPECT_TRUE(held == "last week's" || held == readFile(gTransPath) ||
                    end.contains(QStringLiteral("サーバーの SZDB7.MDB")))
            << held.size() << " bytes";
    }
    EXPECT_EQ(readFile(remote("SUBDB.MDB")), published) << "the publication is never touched";
    if (done && QFileInfo::exists(remote("SZDB7.$$$"))) {
        EXPECT_TRUE(set.keeps()) << "the temporary left behind";
        EXPECT_TRUE(groupsOf(end).value(kKept).contains(
            QStringLiteral("SZDB7.$$$ (「店舗の送信データ」の一時ファイル)")))
            << "a temporary left without a word";
    }
    EXPECT_TRUE(QDir(home).entryList({QStringLiteral("SZDB7.$$$.*")}, QDir::Files).isEmpty())
        << "a copy of the temporary left beside it";

    if (set.emptyPicture) {
        // A broken upload left K7.jpg empty on the server: the store keeps
        // its picture and says the file was not received.
        ASSERT_TRUE(done);
        writeFile(remote("K7.jpg"), QByteArray());
        ASSERT_NO_FATAL_FAILURE(own());
        downloadOnce();
        ASSERT_EQ(shownTexts().size(), 1);
        const QString again = shownTexts()[0];
        EXPECT_EQ(received(d1), dishPic) << "a good picture replaced by an empty one";
        EXPECT_TRUE(again.contains(QStringLiteral("K7.jpg"))) << again.toStdString();
    }
}

// ---- the market-price import

// One quotation of the item code at the high price for 5 kg (its unit
// price a fifth of it).
QByteArray csv(int code, const QString& market, int high) {
    QStringList rows = {QStringLiteral("見出し"), QStringLiteral("見出し")};
    rows << QStringLiteral("20121105,13300,%1,%2,,,,,,千葉,,%3,400,300,5,秀,L,キャベツ")
                .arg(market)
                .arg(code)
                .arg(high);
    return Codec::toCp932(rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void RealFtp::market() {
    ProgDir dir{ProgDir::Db::Empty};
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    // The cabbage (item code 1) is cheapest in the corrected quotations.
    const QString tokyo = asciiOnly() ? QStringLiteral("TOKYO") : QStringLiteral("東京");
    put(QStringLiteral("SEIKA-SHIJYO/%1/ORIGIN/a.csv").arg(tokyo), csv(1, QStringLiteral("東京"), 1000));
    put(QStringLiteral("SEIKA-SHIJYO/%1/MODIFY/m.csv").arg(tokyo), csv(1, QStringLiteral("東京"), 500));
    put(QStringLiteral("SEIKA-SHIJYO/OSAKA/ORIGIN/o.csv"), csv(4, QStringLiteral("大阪"), 1000));
    ASSERT_NO_FATAL_FAILURE(own());
    if (set.otherAccount) {
        // Another account's folder: root's, open to no one else.
        const QByteArray modify = QFile::encodeName(remote(QStringLiteral("SEIKA-SHIJYO/%1/MODIFY").arg(tokyo)));
        ASSERT_EQ(::chown(modify.constData(), 0, 0), 0);
        ASSERT_EQ(::chown((modify + "/m.csv").constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(modify.constData(), 0700), 0);
    }
    const int cabbage = int(DbRow(QStringLiteral("ZMASTER"))
                                .set(QStringLiteral("NAME"), QStringLiteral("キャベツ"))
                                .set(QStringLiteral("SCODE"), QStringLiteral("1"))
                                .insert());
    Db::exec(QStringLiteral("INSERT INTO SKIDX (DATE, SCODE, CODE, KAKAKU, TANKA) VALUES ('2000-01-01', 1, 1, 1, 7)"));
    const auto price = [&] {
        return readMoney(Db::scalar(QStringLiteral("SELECT SIKYOU FROM ZMASTER WHERE ID = ?"), {cabbage}));
    };
    const Money before = price();
    gShikyouID = account.name;
    gShikyouPass = account.password;
    gShikyouHost = server->host();
    setMode();

    frmFTP w;
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(!w.busy(), 60000);
    QStringList items;
    for (int i = 0; i < w.List1->count(); ++i)
        items << w.List1->item(i)->text();
    items.sort();
    EXPECT_EQ(items, (QStringList{"OSAKA", tokyo}));
    QTest::mouseClick(w.cmdSelAll, Qt::LeftButton);
    QTest::mouseClick(w.cmdRead, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.busy(), 60000);
    const int rows = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM SKIDX")).toInt();
    if (set.otherAccount) {
        // The import stops, naming the market, and keeps the old prices.
        EXPECT_NE(w.lblMsg->text(), QStringLiteral("読み込み完了"));
        EXPECT_TRUE((w.lblMsg->text() + w.lblMsg2->text()).contains(tokyo))
            << w.lblMsg->text().toStdString() << " / " << w.lblMsg2->text().toStdString();
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(price(), before);
    } else {
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("読み込み完了")) << w.lblMsg2->text().toStdString();
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(price(), Money::fromInt(100)) << "the corrected price";
    }
}

// ---- half-width kana on a server holding CP932 names

// inetutils ftpd answers neither OPTS UTF8 nor FEAT UTF8, and the folder
// holds CP932 names of both kinds: "和..." (no UTF-8) and "ﾃｨ..." (C3 A8,
// "è" in UTF-8 too). The names the upload makes stay CP932, and the store
// then holds each workbook under the name it opens. Where the folder's only
// CP932 name is last week's picture, which the upload clears, the store's
// listing tells nothing (its names read both ways): the kana workbook is
// still the one the store opens.
void RealFtp::kanaNames() {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(makeWorld());
    const bool only = set.names == Setting::KanaOnly;
    const QString kana = QStringLiteral("ﾃｨ");
    scene->prepareUpload();
    Db::exec(QStringLiteral("UPDATE RKIND SET NAME2 = ? WHERE ID = ?"),
             {kana, only ? scene->w.codes.kindB : scene->w.codes.kindA});
    writeFile(QDir(gProgDir).filePath(kana + QStringLiteral("260302.xls")), "book kana");
    const QByteArray at = QFile::encodeName(home) + "/";
    const QString oldPicture = QStringLiteral("R古い写真.jpg");
    const QStringList lastWeek = only ? QStringList{oldPicture}
                                      : QStringList{kana + QStringLiteral("260223.xls"), QStringLiteral("和260223.xls")};
    for (const QString& n : lastWeek)
        ASSERT_TRUE(writeRaw(at + Codec::toCp932(n), "last week's"));
    ASSERT_NO_FATAL_FAILURE(own());
    {
        frmNetTrans win;
        openUpload(win);
        EXPECT_EQ(uploadOnce(win), kDone);
    }
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    const QString kanaBook = kana + dst + ".xls", wa = QStringLiteral("和") + dst + ".xls";
    const QString bookA = QStringLiteral("A") + dst + ".xls";
    EXPECT_EQ(readRaw(at + Codec::toCp932(kanaBook)), "book kana") << "the kana name in CP932";
    EXPECT_FALSE(QFileInfo::exists(remote(kanaBook))) << "a name in UTF-8";
    if (only) {
        EXPECT_NE(::access((at + Codec::toCp932(oldPicture)).constData(), F_OK), 0) << "last week's picture left";
        EXPECT_EQ(readFile(remote(bookA)), "book A");
    } else {
        EXPECT_EQ(readRaw(at + Codec::toCp932(wa)), QByteArray("book 和")) << "和 in CP932";
        EXPECT_FALSE(QFileInfo::exists(remote(wa))) << "a name in UTF-8";
    }

    scene->w.useStore();
    downloadOnce();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("ダウンロード完了")});
    EXPECT_EQ(readFile(QDir(gProgDir).filePath(kanaBook)), "book kana") << "under the name the store opens";
    if (only)
        EXPECT_EQ(readFile(QDir(gProgDir).filePath(bookA)), "book A");
    else
        EXPECT_EQ(readFile(QDir(gProgDir).filePath(wa)), QByteArray("book 和"));
    EXPECT_FALSE(QFileInfo::exists(QDir(gProgDir).filePath(QString::fromUtf8("\xC3\xA8") + dst + ".xls")))
        << "saved under the name's bytes read as UTF-8";
}

// ---- the whole listings of an upload

// vsftpd in its default settings, a folder of 300 other files: the upload
// of 22 new pictures reads no more whole listings than one of 2.
void RealFtp::listingsPerRun() {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(makeWorld());
    scene->prepareUpload();
    // Files the upload neither publishes nor clears.
    for (int i = 0; i < 300; ++i)
        put(QStringLiteral("N%1.txt").arg(5000 + i), "other");
    ASSERT_NO_FATAL_FAILURE(own());
    const auto listings = [&] {
        int n = 0;
        for (const QByteArray& verb : readFile(commandLog()).split('\n'))
            n += verb == "LIST" || verb == "NLST" || verb == "MLSD";
        return n;
    };
    QFile::remove(commandLog());
    {
        frmNetTrans win;
        openUpload(win);
        EXPECT_EQ(uploadOnce(win), kDone);
    }
    const int two = listings();
    EXPECT_GE(two, 1);
    // Twenty more recipes of kind A, each with a picture the server does
    // not hold.
    scene->w.useHo();
    for (int i = 0; i < 20; ++i) {
        const QString pic = QStringLiteral("R%1.jpg").arg(100 + i);
        AddRecipe(scene->w.codes.kindA, kSrc, {scene->d1}, pic);
        writeFile(QDir(gRpicDir).filePath(pic), QByteArray(5000 + i, 'p'));
    }
    QFile::remove(commandLog());
    {
        frmNetTrans win;
        openUpload(win);
        EXPECT_EQ(uploadOnce(win), kDone);
    }
    for (int i = 0; i < 20; ++i) {
        const QString pic = QStringLiteral("R%1.jpg").arg(100 + i);
        EXPECT_EQ(readFile(remote(pic)), QByteArray(5000 + i, 'p')) << pic.toStdString();
    }
    EXPECT_LE(listings(), two) << "a listing read again for each new picture";
}

// ---- a run cut short at one command

// The run was stopped at the row's line of the command log, and says so;
// where the row clicks nothing, it failed.
void RealFtp::expectClicked(const QTimer& watch, const QString& end) {
    if (set.stopAt().isEmpty()) {
        EXPECT_FALSE(end.startsWith(QStringLiteral("中止しました。"))) << "stopped without a click";
        return;
    }
    EXPECT_FALSE(watch.isActive()) << "never stopped at " << set.stopAt().toStdString();
    EXPECT_TRUE(end.startsWith(QStringLiteral("中止しました。"))) << end.toStdString();
    // Stopped where the row means to: after the session's end, after the
    // commands its count relies on.
    const QByteArray log = readFile(commandLog());
    const qsizetype at = log.indexOf(set.stopAt() + '\n');
    if (!set.closes.isEmpty()) {
        EXPECT_TRUE(log.indexOf("CLOSE\n") >= 0 && log.indexOf("CLOSE\n") < at)
            << "stopped before the session ended";
    }
    if (!set.stopsAfter.isEmpty()) {
        EXPECT_TRUE(log.left(at).endsWith(set.stopsAfter + '\n')) << "stopped elsewhere";
    }
}

// After the click nothing is stored or fetched, and nothing renamed but a
// rename the proxy held back and the put-back of last week's file that the
// rename aside calls for (the proxy's log has verbs only).
void RealFtp::expectNothingAfterClick() {
    if (set.stopAt().isEmpty()) return;
    const QList<QByteArray> lines = readFile(commandLog()).split('\n');
    const qsizetype at = lines.indexOf(set.stopAt());
    ASSERT_GE(at, 0);
    for (const QByteArray& verb : lines.mid(at + 1)) {
        EXPECT_TRUE(verb != "STOR" && verb != "APPE" && verb != "RETR")
            << verb.toStdString() << " after 中止";
        if (set.lates.isEmpty()) {
            EXPECT_TRUE(verb != "RNFR" && verb != "RNTO") << verb.toStdString() << " after 中止";
        }
    }
}

// What the end says of the window's main file, of its temporary and of last
// week's file aside, against what the server holds: now is this run's file,
// before last week's.
void RealFtp::expectTrueOfServer(const QString& end, const QByteArray& now, const QByteArray& before) {
    using S = FtpClient::TargetState;
    const bool store = row.window == Window::Download;
    const QString target = mainFile(), aside = FtpClient::AsideName(target);
    const auto note = [&](S s) {
        return store ? frmNetRecive::SentNote(s, target) : frmNetTrans::PublishedNote(s);
    };
    const bool there = QFileInfo::exists(remote(target));
    const QByteArray held = readFile(remote(target)), old = readFile(remote(aside));
    SCOPED_TRACE(QStringLiteral("%1: %2 bytes, %3: %4 bytes")
                     .arg(target)
                     .arg(there ? held.size() : -1)
                     .arg(aside)
                     .arg(QFileInfo::exists(remote(aside)) ? old.size() : -1)
                     .toStdString());
    const QString sent = store ? QStringLiteral("店舗のデータは送信しました。")
                               : QStringLiteral("中止しました。献立データと、写真と盛付指示書");
    if (end.contains(sent)) {
        EXPECT_EQ(held, now) << "said sent";
    } else if (end.contains(note(S::Kept))) {
        EXPECT_EQ(held, before) << "said as it was";
    } else if (end.contains(note(S::Missing))) {
        EXPECT_FALSE(there) << "said missing";
        EXPECT_EQ(old, before) << "said aside";
    } else if (end.contains(note(S::MaybeMissing))) {
        EXPECT_TRUE(held == now || held == before || old == before) << "last week's file gone unsaid";
    } else if (end.contains(note(S::Unconfirmed))) {
        EXPECT_TRUE(held == now || held == before) << "neither file whole under the name";
    } else {
        ADD_FAILURE() << "the end says nothing of " << target.toStdString();
    }
    const QMap<QString, QStringList> groups = groupsOf(end);
    const QString tempLine = tempFile() + (store ? QStringLiteral(" (「店舗の送信データ」の一時ファイル)")
                                                 : QStringLiteral(" (「新しい献立データ」の一時ファイル)"));
    if (QFileInfo::exists(remote(tempFile()))) {
        EXPECT_TRUE(groups.value(kKept).contains(tempLine) || groups.value(kUnknown).contains(tempLine))
            << "the temporary left without a word";
    } else {
        EXPECT_FALSE(groups.value(kKept).contains(tempLine)) << "the temporary named as left, yet gone";
    }
    const QString asideLine = aside + QStringLiteral(" (以前の %1)").arg(target);
    if (QFileInfo::exists(remote(aside))) {
        EXPECT_TRUE(groups.value(kKept).contains(asideLine) || end.contains(note(S::Missing)) ||
                    end.contains(note(S::MaybeMissing)))
            << "last week's file left aside without a word";
    } else {
        EXPECT_FALSE(groups.value(kKept).contains(asideLine)) << "last week's file named as aside, yet gone";
    }
}

// The upload cut short at one command: 中止 at the row's line of the
// command log (an answer held, a command held back), or the server gone. Nothing is sent after the click, and the end says what
// the server then holds: SUBDB.MDB, its temporary, last week's file aside,
// the pictures.
void RealFtp::cutShortUpload() {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(makeWorld());
    scene->prepareUpload();
    frmNetTrans win;
    openUpload(win);
    Exchange::BuildOutput bo;
    ASSERT_TRUE(Exchange::BuildTransfer(win.Items().items(), bo).ok());
    const QByteArray build = readFile(gSubDBPath);
    // Last week's publication of this week's size, an hour older.
    const QByteArray lastWeek(build.size(), 'L');
    put("SUBDB.MDB", lastWeek);
    {
        QFile f(remote("SUBDB.MDB"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    put("old.jpg", "o");
    ASSERT_NO_FATAL_FAILURE(own());
    QTimer watch;
    QElapsedTimer clicked;
    clickAtStop(watch, win.cmdNetStart, clicked);
    const QString end = uploadOnce(win);
    expectEndedAtOnce(clicked);
    awaitLate(clicked);
    SCOPED_TRACE(end.toStdString());
    expectClicked(watch, end);
    EXPECT_FALSE(end.contains(QStringLiteral("書き込みの途中"))) << end.toStdString();
    EXPECT_FALSE(end.contains(QStringLiteral("削除しました"))) << end.toStdString();
    expectNothingAfterClick();
    expectTrueOfServer(end, build, lastWeek);
    const QString sent = QStringLiteral("中止しました。献立データと、写真と盛付指示書 0 件を送信しました。");
    switch (set.held) {
    case Setting::Either:
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), build) << "the new file stays whole";
        // Shown whole on the server: sent; else named as unconfirmed.
        EXPECT_TRUE(end.startsWith(sent) ||
                    end.contains(QStringLiteral("サーバーの SUBDB.MDB が今回送ったファイルか確かめられませんでした。")))
            << end.toStdString();
        break;
    case Setting::Sent:
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), build) << "the new file in place";
        EXPECT_TRUE(end.startsWith(sent)) << end.toStdString();
        if (set.asideUntold) {
            EXPECT_EQ(groupsOf(end).value(kUnknown), QStringList{"SUBDB.MDB.old (以前の SUBDB.MDB)"});
        }
        break;
    case Setting::Kept:
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), lastWeek) << "last week's file stays";
        EXPECT_EQ(end, keptEnd(QStringLiteral("中止しました。\n\n献立データは送信されていません。サーバーの SUBDB.MDB は以前のままです。")));
        break;
    case Setting::Gone:
        // The rename never reached the server; the whole temporary stays
        // (and is named, as expectTrueOfServer checks).
        EXPECT_EQ(readFile(remote("SUBDB.MDB")), lastWeek) << "last week's file stays";
        EXPECT_EQ(readFile(remote("SUBDB.$$$")), build) << "the whole temporary stays";
        break;
    }
    if (set.held != Setting::Gone) {
        EXPECT_FALSE(QFileInfo::exists(remote("SUBDB.$$$"))) << "the whole temporary left";
    }
    if (set.launcher.contains("maxperip1")) {
        // The check after the stop got through on a later log-in, within
        // the pauses.
        const QByteArray log = readFile(commandLog());
        EXPECT_LE(log.count("USER\n"), 6) << log.toStdString();
    }
    const QString dst = kSrc.addMonths(1).toString("yyMMdd");
    if ((set.closes + set.holds).join(QLatin1Char(' ')).contains(QStringLiteral("R1.jpg"))) {
        // Stopped at the first picture, whose store never reached the
        // server: it and every file after it named.
        EXPECT_FALSE(QFileInfo::exists(remote("R1.jpg"))) << "a picture stored after 中止";
        const QMap<QString, QStringList> groups = groupsOf(end);
        QStringList unsent = groups.value(kNotSent) + groups.value(kUnknown);
        unsent.sort();
        EXPECT_EQ(unsent,
                  (QStringList{"A" + dst + ".xls", "K7.jpg", "R1.jpg", QStringLiteral("和") + dst + ".xls"}));
    } else {
        EXPECT_EQ(readFile(remote("old.jpg")), "o") << "nothing cleared after 中止";
        EXPECT_FALSE(QFileInfo::exists(remote("R1.jpg"))) << "nothing sent after 中止";
    }
}

// The store's download cut short at one command of putting its own file in
// place or of fetching the publication: nothing is fetched or merged, and
// the end says what the server holds.
void RealFtp::cutShortDownload() {
    ASSERT_NO_FATAL_FAILURE(start());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(makeWorld());
    scene->publishTo(home);
    put("SZDB7.MDB", "last week's");
    ASSERT_NO_FATAL_FAILURE(own());
    const int before = Count("RECIPE");
    MsgBox::clearShown();
    frmNetRecive win;
    win.chkRPhoto->setChecked(true);
    win.chkKPhoto->setChecked(true);
    win.show();
    QTimer watch;
    QElapsedTimer clicked;
    clickAtStop(watch, win.cmdExec, clicked);
    QTest::mouseClick(win.cmdExec, Qt::LeftButton);
    expectEndedAtOnce(clicked);
    awaitLate(clicked);
    ASSERT_EQ(shownTexts().size(), 1);
    const QString end = shownTexts()[0];
    SCOPED_TRACE(end.toStdString());
    expectClicked(watch, end);
    EXPECT_EQ(Count("RECIPE"), before) << "merged after 中止";
    EXPECT_TRUE(QDir(NetFiles::ReceivedPicDir()).entryList(QDir::Files).isEmpty()) << "a picture fetched";
    expectNothingAfterClick();
    expectTrueOfServer(end, readFile(gTransPath), "last week's");
    switch (set.held) {
    case Setting::Kept:
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), "last week's");
        EXPECT_EQ(end, keptEnd(QStringLiteral("中止しました。\n\n店舗のデータは送信されていません。サーバーの SZDB7.MDB は以前のままです。")));
        break;
    case Setting::Gone:
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), "last week's");
        EXPECT_EQ(readFile(remote("SZDB7.$$$")), readFile(gTransPath)) << "the whole temporary stays";
        break;
    case Setting::Either:
    case Setting::Sent:
        EXPECT_EQ(readFile(remote("SZDB7.MDB")), readFile(gTransPath));
        EXPECT_EQ(end, QStringLiteral("中止しました。\n\n店舗のデータは送信しました。献立データは取り込んでいません。") +
                           (set.asideUntold ? QStringLiteral("\n\n") + kUnknown +
                                                  QStringLiteral("\nSZDB7.MDB.old (以前の SZDB7.MDB)")
                                            : QString()));
        break;
    }
    if (set.held != Setting::Gone) {
        EXPECT_FALSE(QFileInfo::exists(remote("SZDB7.$$$"))) << "the whole temporary left";
    }
}

TEST_P(RealFtp, Window) {
    if (set.names == Setting::Cp932Kana || set.names == Setting::KanaOnly) return kanaNames();
    if (set.manyPictures) return listingsPerRun();
    if (set.cutShort()) return row.window == Window::Download ? cutShortDownload() : cutShortUpload();
    switch (row.window) {
    case Window::Upload: upload(); break;
    case Window::Download: download(); break;
    case Window::Market: market(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RealFtp, testing::ValuesIn(table()), rowName);

} // namespace
