#pragma once
// The FTP client of the exchange and the market-price download, over libcurl.
//
// One run is LogIn, any number of operations on the log-in's connection, and
// LogOut. Each operation runs on a worker thread while the caller waits in a
// nested event loop, so windows repaint and take clicks meanwhile (the only
// moments they do during a run). A failed operation returns false and leaves
// its number and text in lastError(); numbers come from one mapping:
//   10000-10999  no connection (10057: the connection was lost or never made;
//                10060: the server did not answer in time)
//   11000-11999  the host name did not resolve
//   11103        the operation was aborted
//   12000-12999  the log-in was refused
//   20000+       other failures (20000 + libcurl's code)
// Whether a failure may be tried again, and whether it leaves the server's
// state unknown, is said by the error itself (FtpError::retry, ::unknown),
// never by rewriting its number.
// The account and password go only to libcurl's user name and password
// options: never into a URL, a log or an error text.
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

struct FtpEntry {
    QString name;
    // -1 when the listing gives no size (MLSD's "size" fact is optional).
    qint64 size = -1;
    // The permission text of the "ls -l" form ("drwxr-xr-x"); built in that
    // form for DOS and MLSD listings, so folders start with a lowercase "d".
    QString attr;
    bool isDir = false;
};

struct FtpError {
    int number = 0;
    QString text;
    int ftpCode = 0; // the server's answer to the failed command, 0 when there was none
    // The step may be done again: the connection was lost, an answer never
    // came in time, or data arrived short of its size.
    bool retry = false;
    // What the step did on the server is not known: an answer never came,
    // or the server's answer could not be read or did not tell.
    bool unknown = false;
    // The data went out, but the name holds another file the server would
    // not give up (it keeps the old one, or stores under new names): not
    // sent, and sending again would only leave another copy.
    bool notSent = false;
};

// What the server said of one remote file: one of five answers.
struct RemoteFile {
    enum Answer {
        Sized,    // there, with its size
        Unsized,  // there, no size given (SIZE, STAT and the listings gave none)
        Absent,   // the server's words say there is no such file
        Refused,  // 450 or 550 in other words: in use, no access
        NoAnswer, // no answer came, or none that tells (a listing leaving it out)
    };
    Answer answer = NoAnswer;
    qint64 size = -1; // Sized only
    bool there() const { return answer == Sized || answer == Unsized; }
};

class FtpClient {
  public:
    static constexpr int kLostConnection = 10057;
    static constexpr int kTimedOut = 10060;
    static constexpr int kAborted = 11103;

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Later data connections passive (true) or active on the control
    // connection's address (false).
    void setPassive(bool on);
    // Connect and server-response limit, and how long a transfer may stay
    // below one byte per second; none on a whole transfer. 60000 by default.
    void setTimeout(int ms);

    // host may end in ":port" (21 without).
    bool LogIn(const QString& host, const QString& user, const QString& password);
    // Remote names are paths below the log-in folder, "/" between folders.
    // Sends the whole local file under the remote name, replacing a file of
    // that name whatever the server's overwrite setting: such a file is
    // deleted first (a refusal is left to the store, which a server without
    // deletes may still allow). Done only once the server shows the name
    // holding the bytes sent (its size by SIZE, STAT or LIST), so a server
    // that keeps the old file and stores the new one as "name.1" fails here.
    // A file the server holds short fails as one to send again only where
    // the name was free before the store (its delete answered 2xx, or the
    // server said there was no such file); otherwise it fails as not sent
    // (notSent), never to be repeated. A check refused or unanswered leaves
    // the file's state unknown; a server that gives no size for the name
    // takes the store as it answered it.
    bool Store(const QString& remote, const QString& localPath);
    // Written to a temporary file beside localPath, which replaces localPath
    // only once complete. With size (the size the server gave) a file that
    // arrives shorter fails as one to fetch again, one that arrives longer
    // as a failed transfer; neither replaces localPath. Without it (-1: the
    // listing gave none) the server is asked for the size (SIZE, STAT,
    // LIST) after the transfer; where none of them gives it, its clean end
    // is taken.
    bool Fetch(const QString& remote, const QString& localPath, qint64 size = -1);
    // Entries of a remote folder ("" for the log-in folder): MLSD where the
    // server offers it, else LIST; lines that do not parse are skipped. A
    // listing whose data ends inside a line, or whose last line cannot be
    // read, was cut: it is asked for again, and taken only when whole or
    // when the server sends the same text twice (one whose listings always
    // end so); otherwise the call fails as one to do again. (A cut at a
    // line's end cannot be told from a whole listing by one listing.)
    bool List(const QString& remoteFolder, QVector<FtpEntry>& entries);
    // A folder's listing for a caller that replaces what it had with it:
    // taken only when two listings in a row agree and their last line can
    // be read (three at most). Absent only where the server's words say
    // there is no such folder; any other refusal (450 included, which
    // libcurl alone takes for an empty folder) fails.
    enum class FolderState { Listed, Absent, Failed };
    FolderState ListAgreed(const QString& remoteFolder, QVector<FtpEntry>& entries);
    bool Delete(const QString& remote);
    // Deletes the remote file when there is one: true once no file of the
    // name is left (the server deleted it, or said there is no such file).
    // A refusal of a file still there fails with lastError().unknown false;
    // a failure that leaves it untold whether the file is there (no answer,
    // a refusal of the question, a listing that leaves it out) with it true.
    bool DeleteIfExists(const QString& remote);
    bool Rename(const QString& from, const QString& to);
    // Puts the whole file stored as temp (in target's folder) in the place
    // of target, keeping the old target until then: renamed over it, or,
    // where the server will not rename onto an existing file, renamed once
    // the old one is deleted (temp's size is checked first). Decided from
    // the run's record of the replies to its own commands, kept across
    // repeated calls: a confirmed rename is checked on target alone; a 350
    // to RNFR shows temp there, so a rename refused in that call is never
    // taken as done; temp gone counts as renamed only after a rename of
    // this run whose answer was lost, and only when the server says there
    // is no such file. True once target holds size bytes. A failure with
    // lastError().retry may be repeated (the connection was lost, or an
    // answer never came).
    bool Replace(const QString& temp, const QString& target, qint64 size);
    // What the last Replace left under its target, as far as the server's
    // answers tell.
    enum class TargetState {
        // The old file, as far as known (a refused delete keeps it).
        Kept,
        // The old file's delete answered 2xx, or the server said there was
        // none; nothing put there since.
        Missing,
        // A delete, or a rename after one, went unanswered.
        MaybeMissing,
        // The new file was put there.
        Replaced,
    };
    TargetState targetState() const;
    // What the server says of one remote file: SIZE; STAT of that one file
    // where SIZE is not offered, refused or gives none; the folder's LIST
    // (whose "ls -l" form always has a size), then MLSD, where neither
    // tells. A listing never makes a file absent: one ended early with a
    // clean "226" looks whole. lastError() holds the reason unless the file
    // is there.
    RemoteFile Examine(const QString& remote);
    // Examine as a yes or no: true when the server shows the file, with its
    // size or -1 where none is given.
    bool Size(const QString& remote, qint64& size);
    // Ends the log-in; harmless without one.
    void LogOut();

    // Stops the operation in progress (it fails with 11103); the flag stays
    // until the next operation starts.
    void Abort();
    bool Busy() const;
    bool LoggedIn() const;
    // Called on the caller's thread while a transfer runs (bytes done, total;
    // total 0 when unknown).
    std::function<void(qint64, qint64)> onProgress;

    const FtpError& lastError() const;

    // Parsers of the three listing forms; nullopt-like false for a line that
    // is none of them.
    static bool ParseListLine(const QString& line, FtpEntry& e);
    static bool ParseMlsdLine(const QString& line, FtpEntry& e);
    // A name usable as one path element: not empty, no separator, no "..",
    // no leading ".", no control character.
    static bool IsBareName(const QString& name);
    // "*.csv"-style match, ignoring case.
    static bool MatchPattern(const QString& name, const QString& pattern);

  private:
    // The remote file has size bytes, or the server shows it without a
    // size; otherwise false with the reason. free: the name held no file
    // before the store (a file held short is then one to send again).
    bool holds(const QString& remote, qint64 size, bool free);
    // What one rename of temp onto target came to, recorded for Replace.
    enum class Renamed { Done, Refused, TempAbsent, TempRefused, NoAnswer };
    Renamed renameStep(const QString& temp, const QString& target);
    // The old target deleted before the rename, its outcome recorded; true
    // also when the server says there is none.
    bool deleteOld(const QString& target);

    struct Impl;
    std::unique_ptr<Impl> d;
};
