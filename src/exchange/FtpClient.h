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
// The account and password go only to libcurl's user name and password
// options: never into a URL, a log or an error text.
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

struct FtpEntry {
    QString name;
    qint64 size = 0;
    // The permission text of the "ls -l" form ("drwxr-xr-x"); built in that
    // form for DOS and MLSD listings, so folders start with a lowercase "d".
    QString attr;
    bool isDir = false;
};

struct FtpError {
    int number = 0;
    QString text;
    int ftpCode = 0; // the server's last answer, 0 when there was none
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
    // holding the bytes sent, so a server that keeps the old file and stores
    // the new one as "name.1" fails here.
    bool Store(const QString& remote, const QString& localPath);
    // Written to a temporary file beside localPath, which replaces localPath
    // only once complete. With size (the size the server gave) a file that
    // arrives shorter fails as a lost connection, one that arrives longer as
    // a failed transfer; neither replaces localPath.
    bool Fetch(const QString& remote, const QString& localPath, qint64 size = -1);
    // Entries of a remote folder ("" for the log-in folder): MLSD where the
    // server offers it, else LIST; lines that do not parse are skipped.
    bool List(const QString& remoteFolder, QVector<FtpEntry>& entries);
    bool Delete(const QString& remote);
    // Deletes the remote file when there is one: true once no file of the
    // name is left (a delete refused because there was none counts as done).
    bool DeleteIfExists(const QString& remote);
    bool Rename(const QString& from, const QString& to);
    // Puts the whole file stored as temp (in target's folder) in the place
    // of target, keeping the old target until then: renamed over it, or,
    // where the server will not rename onto an existing file, renamed once
    // the old one is deleted. A rename whose answer was lost is found done
    // when the server says temp is gone (asked for by name, never read from
    // a listing). True only once target holds size bytes and temp is gone;
    // a lost connection or an abort fails as such, and the call may be
    // repeated. Once the old target is deleted, a server that does not
    // answer in time fails as a lost connection too.
    bool Replace(const QString& temp, const QString& target, qint64 size);
    // A Replace deleted its old target (or found none) and no Replace has
    // put the new file there since: the server may hold no file of that
    // name.
    bool targetGone() const;
    // The size of a remote file: SIZE, or STAT of that one file where the
    // server has no SIZE, or its folder's listing where it has neither.
    // False when it cannot be told; fileMissing() then says whether the
    // server answered that there is no such file (a listing never does: it
    // may have been cut short).
    bool Size(const QString& remote, qint64& size);
    bool fileMissing() const;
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
    // The last listing was refused for the folder itself (550, or 501 to
    // MLSD: not a folder).
    bool folderRefused() const;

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
    // The remote file has size bytes; otherwise false with the reason.
    bool holds(const QString& remote, qint64 size);

    struct Impl;
    std::unique_ptr<Impl> d;
};
