#pragma once
// What lies behind FtpClient's face: the libcurl session of one log-in.
// Seen only by the client's own files, never by the windows.
#include "exchange/FtpClient.h"
#include "exchange/FtpCurlWorker.h"
#include "exchange/FtpJudge.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <cstdio>
#include <curl/curl.h>
#include <initializer_list>
#include <memory>

struct ReplaceRecord; // FtpReplace.cpp: only Replace writes and reads it

// One command sent on the control connection and the reply that came to it
// ("" for the server's greeting). Each step reads the replies to its own
// commands, and only those.
struct FtpReply {
    QByteArray command;      // as sent, without its line end; PASS without its argument
    int code = 0;            // the final reply's code; 0: none came
    QByteArray text;         // the final line's words, after the code
    QList<QByteArray> lines; // every line of the final reply, as sent
    // A preliminary reply ("150 Opening data connection") came: the
    // transfer started, and a store may have written part of its file.
    bool began = false;
    // The command went to the server (a step refused before it, or a
    // request ended before its turn, leaves it false).
    bool sent = false;
    bool answered() const { return code != 0; }
    bool positive() const { return code >= 200 && code < 300; }
    // The words of every line, codes taken off, joined by " / ": a server
    // may give its reason on the first line of several and close with "550
    // End".
    QString said() const;
    // A refusal whose words say plainly that there is no such file or folder.
    bool saysAbsent() const;
    // A refusal in other words (in use, no access, another language): what
    // it refused is told by the listing of its folder.
    bool refusal() const { return (code == 450 || code == 550) && !saysAbsent(); }
    // A 2xx to a listing whose words say the listing failed ("226 Transfer
    // done (but failed to open directory)."), outside the path the reply
    // repeats ("226 Successfully transferred "/fail"").
    bool saysFailed() const;
    // A refusal of a listing saying only that nothing was found ("450 No
    // files found"): an empty folder, where the folder above shows it
    // readable.
    bool saysNoFiles() const;
    // "550 text", as the server put it.
    QString words() const;
};

// The control connection's lines of one operation, each reply paired with
// the command it answers (libcurl's debug stream gives both in order).
class FtpTranscript {
  public:
    void clear();
    void sent(const char* data, size_t n);
    void received(const char* data, size_t n);
    // The last command of this operation that is cmd ("DELE a.jpg"), or,
    // for a verb alone ("SIZE"), that has that verb; nullptr when none went.
    const FtpReply* to(const QByteArray& cmd) const;
    // The last command sent in this operation, with its reply (nullptr
    // when none went).
    const FtpReply* last() const;
    // A command went whose final reply has not come: the connection holds
    // an answer no step has read.
    bool waiting() const { return open_ < r_.size(); }
    // A command that changes the server (a store, a delete, a rename) went
    // and its final reply has not come: the server may carry it out yet.
    bool changeWaiting() const;
    // No command past the log-in (the greeting, USER, PASS) was answered;
    // code: the last answer's, 0 where none came.
    bool onlyLogIn(int& code) const;

  private:
    void line(const QByteArray& t);
    void finish(int code, const QByteArray& text);
    QVector<FtpReply> r_;
    QByteArray out_, in_;
    qsizetype open_ = 0;      // the first command still waiting for its reply
    int multi_ = 0;           // the code of a reply of several lines under way
    QList<QByteArray> lines_; // its lines so far
};

namespace FtpDetail {
// The one mapping from libcurl's results to the numbers the windows show.
// refusal: the server's reply to the command that failed ("452 ..."), the
// reason given in brackets; a connection that answered was not lost, so
// such a failure counts as a failed transfer, unless the answer (ftpCode
// 421) says the server closes it. Without one the text is the heading
// alone: libcurl's English never reaches the user.
FtpError mapError(CURLcode rc, long ftpCode, const QString& refusal = QString());
// A failure of the client's own: head, and the reason in brackets after it
// ("転送に失敗しました。 (reason)"); head alone without a reason.
FtpError failure(int number, const QString& head, const QString& reason = QString(),
                 FtpError::After after = FtpError::After::Report);
// A failure in the server's words: "転送に失敗しました。 (550 text)"; a 421
// as the lost connection it announces.
FtpError refusedBy(const FtpReply& r, int number);
// The head of most failures.
QString failedHead();
// "421 Service not available, closing control connection": whatever it
// answers, the connection is gone.
constexpr int kClosing = 421;
// A remote path as URL text: every element's bytes percent-encoded.
QByteArray encodePath(const QString& path);
bool hasControlChar(const QString& s);
// The code of a reply's last line ("550 text", or the code alone), else 0.
int finalCode(const QByteArray& t);
// Text that came from the server as a user reads it: UTF-8 where it is
// valid, else CP932.
QString shownText(const QByteArray& bytes);

// A listing's data (FtpListParse.cpp): its lines without their ends, each
// as a remote name keeps the server's bytes.
QStringList listingLines(const QByteArray& data);
// The last line ends whole (or is of a form no line of the listing has).
bool lastLineReadable(const QByteArray& data, bool mlsd);
// Lines there are, and none of them can be read.
bool noneReadable(const QByteArray& data, bool mlsd);
QVector<FtpEntry> entriesOf(const QByteArray& data, bool mlsd);
// LIST's data is only a line naming folder itself: the folder's own line
// (vsftpd's answer for a folder it cannot open), or an entry of its name.
bool namesItself(const QByteArray& data, bool mlsd, const QString& folder);
// listed is the same line as the folder's line in its parent's listing: a
// folder, with the same permissions (and links, owner, size, date).
bool ownLine(const FtpEntry& listed, const FtpEntry& inParent);
// No read permission for anyone ("d---------", "d-wx-wx-wx"): a folder the
// account cannot list.
bool unreadable(const FtpEntry& e);
// What MLST's facts of a folder say of listing it: No for a UNIX.mode with no
// read permission for anyone, or "perm" without "l"; Yes for "perm" with
// "l"; Untold without such facts (no MLST, a file, a mode alone that some
// account may read). facts: the line.
enum class MayList { No, Yes, Untold };
MayList mayList(const FtpReply& mlst, QString& facts);
} // namespace FtpDetail

struct FtpClient::Impl {
    Impl();
    ~Impl();

    CURL* h = nullptr;
    FtpCurlWorker worker;
    QByteArray base; // "ftp://host:port/"
    int port = 21;
    QByteArray user, pass;
    bool passive = true;
    int timeoutMs = 60000;
    bool mlsd = false;
    // The encoding of the names the program makes, as the server shows it:
    // UTF-8 where it takes UTF-8; CP932 where it refused UTF-8 and says it
    // is Windows or lists CP932 names; open until a listing or the first
    // name past ASCII tells (then UTF-8, which other programs on a UNIX
    // server read).
    enum class Names { Utf8, Cp932, Open };
    Names names = Names::Utf8;
    bool listingSeen = false; // a listing of this log-in was judged
    // The log-in's "OPTS UTF8 ON" was taken: every later connection of the
    // log-in says it again before its first name.
    bool sayUtf8 = false;
    // The next command goes on a new connection (libcurl closed the last
    // one, or it was dropped with an answer unread), which libcurl opens
    // and logs in by itself.
    bool newConnection = false;
    // The perform under way is LogIn's: the password is not yet known to
    // be right, nor the server to be there.
    bool firstLogIn = false;
    // The operation's own commands before its transfer (CURLOPT_QUOTE).
    curl_slist* opQuote = nullptr;
    // UTF-8 taken for want of a sign: the server refused UTF-8, is not
    // Windows, and listed no name that reads one way only.
    bool namesGuessed = false;
    std::unique_ptr<ReplaceRecord> rec;
    // The run's stop: every click on 中止 counts, and nothing but the next
    // log-in clears it. Once stopped, no operation reaches the server but
    // the few a stop still allows (AfterStop); a second click ends those.
    std::atomic<int> stops{0};
    // The clicks the operation under way goes on through: none for the
    // run's own steps, the first inside AfterStop.
    std::atomic<int> heard{0};
    // Where the operation under way must end by, whatever the server does
    // (steady-clock milliseconds; 0 for none): what a stop still allows is
    // bounded in time.
    std::atomic<qint64> deadline{0};
    // When the run's first click came (steady-clock milliseconds; 0 before
    // it). Set on the caller's thread, read on the worker's.
    std::atomic<qint64> stoppedAt{0};
    // A stop lets a transfer whose data is flowing complete (the market
    // prices): it ends only a wait for the server.
    std::atomic<bool> letFlow{false};
    // When the transfer under way last got data (steady-clock ms).
    qint64 grewAt = 0;
    std::atomic<bool> busy{false};
    FtpError err;
    QObject ctx; // progress calls are queued to it, on the caller's thread
    std::function<void(qint64, qint64)>* onProgress = nullptr;
    qint64 lastNow = -1;
    qint64 expected = -1; // the size a fetch under way was given, -1 none
    // The commands and replies of the operation under way.
    FtpTranscript wire;

    static int xferinfo(void* p, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);
    static size_t headerCb(char* b, size_t size, size_t n, void* p);
    static int debugCb(CURL*, curl_infotype type, char* data, size_t n, void* p);
    // libcurl closes a control connection it gives up on (an error, a
    // time limit, a stop while a command waited) itself: during a perform
    // such a close is kept back (heldClosed), so that a change command
    // still due can be heard out before the socket goes.
    static int closeCb(void* p, curl_socket_t s);
    bool holdClose = false;
    QVector<curl_socket_t> heldClosed;
    // The sockets libcurl has open to the server's port: the control
    // connection (and, while it connects, the other addresses it tries);
    // seen only on the worker, inside libcurl's calls.
    static curl_socket_t openCb(void* p, curlsocktype purpose, curl_sockaddr* a);
    QVector<curl_socket_t> control;
    // A click reaches the request under way before its next command: libcurl
    // sends the next command of a request (RNTO after RNFR's 350, USER after
    // the greeting, STOR after EPSV) as soon as the reply before it is read,
    // sooner than any progress call. So each reply line read ends the
    // request where the operation is to end: the control connection's
    // sending side is shut (gated), the next command fails unsent, and what
    // the server still owes can be read.
    void gate();
    bool gated = false;
    // The transfer under way sends (as xferinfo last saw it).
    bool sending = false;
    static size_t toFile(char* b, size_t size, size_t n, void* p);
    static size_t toBuffer(char* b, size_t size, size_t n, void* p);
    static size_t fromFile(char* b, size_t size, size_t n, void* p);

    // The options every operation of a run shares.
    void baseOptions();
    // Back to a plain operation before the next one sets what it needs.
    void resetOp();
    // The operation under way is to end now: a click it does not go on
    // through, or its time is up.
    bool stopNow() const;
    // stopNow, but for a transfer whose data flows where the stop lets it
    // (letFlow): up, it sends; now, its bytes so far.
    bool endsNow(bool up, qint64 now) const;
    bool stopped() const { return stops > 0; }
    // On the caller's thread: a click on 中止 counts, the first one's time
    // kept.
    void click();
    // What a stop still allows, while one lives: the questions about what a
    // stopped command left, and the clean-up of the run's own files (the
    // change commands in `allowed`). Nothing happens in it before a click:
    // the run's steps go on as they are. All of them share one deadline,
    // kDrainMs + kAfterStopMs (15 s) after the first click, however many
    // steps the stop still takes: the operation the click stopped is heard
    // out within kDrainMs, and each step after it gets what the ones before
    // left (a file the market's stop lets complete uses it up too). A
    // second click ends them at once.
    struct AfterStop {
        explicit AfterStop(Impl& d);
        ~AfterStop();
        AfterStop(const AfterStop&) = delete;
        AfterStop& operator=(const AfterStop&) = delete;
        Impl& d;
        const int heard;
        const qint64 deadline;
    };
    static constexpr int kAfterStopMs = 10000;
    // The change commands ("DELE name", "RNFR a", "RNTO b") the steps after
    // a stop may send; every other one is refused once the run is stopped.
    QSet<QByteArray> allowed;
    // Names a STOR of this run went to, or that the server stored it under
    // ("name.1"): the run's own files, which it may still remove after a
    // stop.
    QSet<QByteArray> wrote;
    // The failure of a step the stop refused.
    void refuseStopped();
    // A change command may go: the run is not stopped, or it is one the
    // steps after the stop may send.
    bool mayChange(const QByteArray& command);
    // A change command of the last perform went unanswered and its
    // connection was not seen closed by the server: the server may still
    // carry it out, so no question asked since tells what it did.
    bool changeUntold = false;
    // How long the server has, once the client has closed its side, to
    // answer what is still due and close its own: a server that still
    // holds a command (a loaded one, a packet resent late) carries it out
    // first.
    static constexpr int kDrainMs = 5000;
    // On the worker: half-closes the connection and reads what the server
    // still sends, into the transcript, until it closes (true), the time
    // is up (kDrainMs, or the stop's deadline where that comes first) or
    // another click comes (false).
    bool drain(curl_socket_t s);
    // Runs the prepared transfer on a worker thread; the caller waits in a
    // nested event loop. A transfer that failed with a command unanswered
    // (stopped while the server's final answer was still to come, an answer
    // that never came) leaves no connection behind: one libcurl still holds
    // is shut here, one it closed itself is gone already. The next command
    // goes on a new one, so that no step reads an answer meant for another.
    bool perform();
    // A server that counts connections per address (vsftpd's max_per_ip,
    // Pure-FTPd's -C) may not yet have seen the connection this one
    // replaces close, and refuses the new log-in for a moment: 421, its
    // connection refused, or (ProFTPD's MaxClientsPerHost) 530 for an
    // account that logged in before. Such a log-in is tried again after
    // each of these pauses, in milliseconds.
    static constexpr int kLogInPauses[] = {1000, 2000, 3000};
    // A log-in refused through every pause: no moment's refusal (the server
    // full, or gone). One series of pauses a run: every later operation
    // fails at once with this failure, not to be repeated, until the next
    // log-in.
    bool shutOut = false;
    FtpError shutOutErr;
    // A stop came during such a pause: no pause is made again in the run
    // (what the stop still asks would hold the user up once more). A stop
    // at another moment lets its questions wait for a server that still
    // counts the stopped connection, within their bound of time.
    bool waitEnded = false;
    // The failed perform (rc: libcurl's result) was such a refusal.
    bool logInRefused(CURLcode rc) const;
    // Waits ms on the caller's thread, its events running; false where a
    // stop came meanwhile.
    bool pause(int ms);
    // Before an operation on the kept connection: a connection the server
    // closed, or on which it said something unasked (vsftpd's "421
    // Timeout." before it closes an idle one), is dropped here, so that the
    // new one libcurl opens says "OPTS UTF8 ON" first.
    void checkKept();
    // On the worker, after a failed transfer whose socket was shut (so that
    // libcurl's close, which says QUIT and waits for its answer, ends at
    // once): the handle made anew with the same options, so that no
    // connection of the old one is used again.
    void dropConnection();
    // STOR of size bytes read from f under remote.
    bool send(const QString& remote, FILE* f, qint64 size);
    // Commands on the log-in folder without a transfer.
    bool quote(const QList<QByteArray>& cmds);

    // Commands whose refusal is an answer: a failed plain quote makes
    // libcurl drop the connection, so they go with "*", and the replies
    // come back to the step that asked. ok when each succeeded (3xx asks
    // for the next command, only the last must be 2xx); else err holds a
    // failure in the server's words, or of the connection.
    struct Answers {
        bool ok = false;
        QVector<FtpReply> replies; // in the commands' order; code 0 for one that got none
        FtpReply at(qsizetype i) const { return replies.value(i); }
    };
    Answers ask(const QList<QByteArray>& cmds);
    // A rename as two requests on one connection: RNFR, and RNTO only once
    // RNFR was answered 350 on a connection still open and the run may
    // still change the server. Its two replies (the second with sent false
    // where RNTO never went); ok when RNTO was answered 2xx. Where the
    // connection went between the two, err says so (to be repeated:
    // nothing was renamed).
    Answers rename(const QByteArray& from, const QByteArray& to);

    // FtpRemoteFile.cpp: the questions about remote files.
    RemoteFile examine(const QString& remote);

    // FtpListings.cpp: fetching listings. What a listing came to: the
    // folder's contents, absent, refused (its words, or its data naming
    // the folder itself), or failed (no answer, no whole listing).
    enum class Listing { Data, Absent, Refused, Failed };
    // One listing of folder (MLSD or LIST): its data, or what stopped it.
    Listing listOnce(const QString& folder, bool useMlsd, QByteArray& data);
    // A whole listing: two in a row that agree, three at most, whose lines
    // all end and can be read.
    Listing listing(const QString& folder, bool useMlsd, QVector<FtpEntry>& entries);
    // listing() in the client's form (MLSD where offered), with a refusal in
    // other words answered by the folder above: absent where its whole
    // listing leaves the folder out.
    Listing folder(const QString& folder, QVector<FtpEntry>& entries);
    // An empty listing of folder f, confirmed: Data where the server shows
    // the account may read it, Refused where it may not, Absent where it is
    // not there after all, Failed where the question is to be asked again.
    // line: f's line in the folder above, where one was read.
    Listing confirmEmpty(const QString& f, const FtpEntry* line);
    // After a refused delete whose question did not tell whether name is
    // still there: the refusal, saying so, and the state unknown (unless
    // the question is one to ask again, or was stopped).
    void untoldAfterRefusal(const FtpError& refused, const QString& name);

    // FtpStore.cpp: what a store left under its name, asked of the server
    // and judged by FtpJudge.
    // The name's state before a store: SIZE, STAT or the listing, and where
    // a file stands there its MDTM and the "name.N" beside it (from the
    // run's listing of its folder).
    FtpJudge::NameState stateBefore(const QString& name);
    // The question just asked was refused in the server's words, with a
    // permanent reply (5xx): not a moment's refusal.
    bool permanentRefusal() const { return err.ftpCode >= 500 && err.ftpCode < 600; }
    // After a store that ended as reply: the name's state asked, judged
    // against before. err is cleared for a whole file, else holds failed
    // (the STOR's own failure; empty where it was answered as done) or the
    // check's words, with its after agreeing with the verdict's next step.
    // told, where given: whether an answer told what the name holds.
    FtpJudge::Verdict afterStore(const QString& name, const FtpJudge::NameState& before,
                                 const FtpJudge::StoreReply& reply, const FtpError& failed,
                                 bool* told = nullptr);
    // Before a try onto a name the try before left holding a file (one
    // the server would not free): the "name.N" beside it, kept with what
    // that try left, so that a store put beside it shows afterwards. False
    // where the question is to be asked again, or was stopped.
    bool besideBefore(const QString& name);
    // How the last STOR ended, from its reply.
    FtpJudge::StoreReply storeReply(qint64 sent) const;
    // The name's MDTM, empty where the server gives none.
    QByteArray stamp(const QString& name);
    // The "name.N" entries beside name in its folder's whole listing: the
    // run's own where it has one (fresh false), else read now; false
    // without a whole listing.
    bool siblings(const QString& name, QStringList& out, bool fresh);
    // What each name held before its first try in this run, kept through
    // its tries and dropped once it holds the file.
    QHash<QString, FtpJudge::NameState> firstBefore;
    // What each name held after its last try, while it is to be sent again.
    QHash<QString, FtpJudge::NameState> tried;
    // Names a STOR went to in this run, until the name holds the file.
    QSet<QString> reached;
    // Names a try went onto while they held, or may have held, an earlier
    // try's file the server would not free: the "name.N" beside each before
    // the first such try, against which StoredBeside tells the copies the
    // run's tries left there.
    QHash<QString, QStringList> besideBase;
    // Each folder's whole listing as this run read it, kept up to date with
    // the run's own stores, deletes and renames; read again only where an
    // answer disagrees with it.
    QHash<QString, QVector<FtpEntry>> seen;
    // Names (the server's bytes of the path) a store or a delete went to
    // whose outcome the kept listing does not show yet: asked afresh until
    // noted, or until the folder is read again.
    QSet<QByteArray> unsettled;
    void keepListing(const QString& folder, const QVector<FtpEntry>& entries);
    void noteFile(const QString& name, qint64 size); // size -1: gone
    void forgetFolderOf(const QString& name);
    // The run saw name holding a file (its listing, or a store's check).
    bool knownThere(const QString& name) const;
    // Words for a name in failures (setShownAs), else the name as shown.
    QHash<QString, QString> shownAs;
    QString shown(const QString& name) const;

    // FtpNames.cpp: a name the program made (or read from a listing) as
    // the server's bytes stand for it in this session: in CP932 on a CP932
    // server. False, with the failure in err, for a name that encoding
    // cannot hold (or a decision stopped by the user).
    bool toServer(QString& name);
    // Listing entries' names in the form toServer gives; an open decision
    // is taken from their names.
    void fromServer(QVector<FtpEntry>& entries);
    // Settles an open decision before name (past ASCII) is made: from the
    // listing of its folder, unless a listing was judged already. False
    // only when the user stopped it.
    bool settleNames(const QString& name);
    // Takes the decision from names read from a listing, where they tell.
    void judgeNames(const QVector<FtpEntry>& entries);

    // FtpReplace.cpp: a new log-in starts a new record.
    void forgetReplace();
    // After a store the server put beside name ("name.N") and kept name's
    // file: the newest "name.N" that was not there before, where the server
    // shows it holding size bytes; empty where none does.
    QString storedBeside(const QString& name, const FtpJudge::NameState& before, qint64 size);

    // An operation may start: not busy, logged in, names without control
    // characters (which would end the command early).
    bool ready(std::initializer_list<QString> names);
    // A failure that is no answer of the server's: the step may be done
    // again, or the user stopped it.
    bool passOn() const { return err.retry() || err.number == FtpClient::kAborted; }
    bool notConnected();
    bool busyRefused();
    bool badName(const QString& what);
};
