#pragma once
// The FTP client of the exchange and the market-price download, over libcurl.
//
// One run is LogIn, any number of operations on the log-in's connection, and
// LogOut. A transfer that fails with a command unanswered (stopped while the
// server's 226 was still due, an answer that never came) leaves its
// connection: the next operation goes on a new one, logged in as the first
// was ("OPTS UTF8 ON" again where the log-in took it), so that no step reads
// an answer meant for another. Each operation runs on a worker thread while
// the caller waits in a nested event loop, so windows repaint and take clicks
// meanwhile (the only moments they do during a run). A failed operation returns false and leaves
// its number and text in lastError(); numbers come from one mapping:
//   10000-10999  no connection (10057: the connection was lost or never made;
//                10060: the server did not answer in time)
//   11000-11999  the host name did not resolve
//   11103        the operation was aborted
//   12000-12999  the log-in was refused
//   20000+       other failures (20000 + libcurl's code)
// What the caller may do after a failure is said by the error itself
// (FtpError::after), never by rewriting its number.
// The account and password go only to libcurl's user name and password
// options: never into a URL, a log or an error text.
//
// What the client takes from a server. A file or folder is absent only where
// the server's words say so plainly ("No such file", "not found", ...), or
// where a whole listing of the folder it would be in leaves it out; a
// refusal in other words (in use, no access, or a server's own wording in
// any language) is answered by that listing. A listing is whole when two in
// a row agree, every line ends and can be read, and it is the folder's
// contents: a 2xx to LIST whose data is only the folder's own line (the
// same line as in the listing of the folder above), or whose words say it
// failed (outside the path it repeats), is a refusal, and so is an empty
// listing of a folder that the listing above shows no one may read. "No
// files found" for a folder shown readable, and a listing of only "." and
// "..", are an empty folder.
//
// Remote names are QStrings that stand for the server's bytes: valid UTF-8
// as its characters, any other byte kept as it came (see Shown()), so a name
// read from a listing goes back to the server byte for byte. Names the
// program makes go in UTF-8, or in CP932 only on a server that shows it
// holds CP932 names: it refused UTF-8 ("OPTS UTF8 ON" and FEAT), and its
// SYST says Windows or its listed names past ASCII are CP932 and none is
// UTF-8 (taken at the first listing, or at the first such name, from the
// listing of its folder). A UNIX server that refuses UTF-8 but holds UTF-8
// names (inetutils and netkit ftpd) gets UTF-8, and so does one whose
// listed names decide nothing (none past ASCII, or only half-width kana
// whose CP932 bytes are valid UTF-8 too): there a name another program
// made may be in either encoding (ServerBytesEither).
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

struct FtpEntry {
    // As the server sent it; Shown(name) is what the user reads.
    QString name;
    // -1 when the listing gives no size (MLSD's "size" fact is optional).
    qint64 size = -1;
    // The permission text of the "ls -l" form ("drwxr-xr-x"); built in that
    // form for DOS and MLSD listings, so folders start with a lowercase "d".
    QString attr;
    bool isDir = false;
    // The listing line it was read from, as the server sent it: what tells a
    // folder's own line (vsftpd's answer for a folder it cannot open) from
    // an entry of the same name.
    QString line;
};

struct FtpError {
    int number = 0;
    QString text;
    // The server's words ("550 Permission denied."), or the client's own
    // reason in the user's words; what text gives in brackets. Empty where
    // no answer came: text alone says what happened.
    QString reason;
    int ftpCode = 0; // the server's answer to the failed command, 0 when there was none
    // What the caller may do now, as far as the server's answers tell.
    enum class After {
        // Report it: the server refused, or said what it holds, or the step
        // never started.
        Report,
        // Do it again: nothing of this try counts (data short of its size,
        // a store held short where the name was free, no connection).
        Repeat,
        // Do it again, knowing that what this try did on the server is not
        // known: the connection was lost or an answer never came.
        RepeatUntold,
        // Do not repeat it as it is: what the server holds is not known (a
        // question refused or unanswered, a listing that cannot be read).
        Untold,
        // The data went out, but the name holds another file the server
        // would not give up (it keeps the old one, or stores under new
        // names): not sent, and sending again would only leave another copy.
        NotSent,
    };
    After after = After::Report;
    // The reason alone, for a text that gives its own words first; the
    // whole text where there is none.
    QString why() const { return reason.isEmpty() ? text : reason; }
    bool retry() const { return after == After::Repeat || after == After::RepeatUntold; }
    bool unknown() const { return after == After::RepeatUntold || after == After::Untold; }
    bool notSent() const { return after == After::NotSent; }
};

// What a store left under its name, and what the caller does next, as the
// server's answers to the same questions before and after it show
// (FtpJudge decides; the client only asks).
struct StoreOutcome {
    enum class Holds {
        Nothing, // no file of the name
        Whole,   // this run's file, whole
        Part,    // part of this run's file (cut, or held short)
        Old,     // the file it held before the run's first try (last week's)
        Unknown, // no answer tells; or a file of the size sent never shown to be this run's
    };
    enum class Next {
        Done,          // the file is in place
        SendAgain,     // sending again may mend it
        DeleteAndName, // not sent: what stands under the name goes where the server allows it
        NameOnly,      // not sent, or not known: named, nothing deleted (it may be whole)
    };
    Holds holds = Holds::Unknown;
    Next next = Next::NameOnly;
    // The server put this store beside the name ("name.1") and kept the
    // name's file: sending again would only leave another copy.
    bool storedElsewhere = false;
    // Where storedElsewhere: the "name.N" this run's store went to, where
    // the server shows it holding the bytes sent (empty where none does).
    QString storedAs;
    // A STOR of the file went to the server in this run, on this try or an
    // earlier one. Without one nothing of this run's file can stand under
    // the name, whatever the answers left untold: it was not sent.
    bool reached = false;
};

// What the server said of one remote file: one of five answers.
struct RemoteFile {
    enum Answer {
        Sized,    // there, with its size
        Unsized,  // there, no size given (SIZE, STAT and the listings gave none)
        Absent,   // the server's words say there is no such file, or its folder's whole listing leaves it out
        Refused,  // shown, but its size or its own question refused (in use, no access)
        NoAnswer, // no answer came, or none that tells (its folder cannot be listed)
    };
    Answer answer = NoAnswer;
    qint64 size = -1; // Sized only
    // The server's words behind the answer, where it gave any.
    QString reason;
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
    // holding this run's file with the bytes sent (its size by SIZE, STAT
    // or a listing). Where the name held a file the server would not
    // delete, a size is no sign of whose file it is: the name's MDTM
    // before and after, or the folder's listing showing no new "name.N"
    // beside it, must show the store went there (a server that keeps the
    // old file and stores the new one as "name.1" fails here as not sent,
    // as does a try it stored as "name.1" beside a cut part an earlier try
    // left under the name; outcome's storedAs then names "name.1" where it
    // holds the bytes sent).
    // After every store, failed or not, the server is asked what the name
    // holds, and that is judged against what it held before the file's
    // first try in this run (asked once, kept through the file's tries; a
    // question refused or unanswered is asked again at once, the folder's
    // listing too, and only the same permanent refusal (5xx) twice counts
    // as a name the account cannot see: a 4xx never does): outcome
    // says what it holds and what to do next, and lastError() retry()
    // agrees with SendAgain. The time and the listing after a try are asked
    // once each; one that fails leaves the name unknown. A reply of 452 or
    // 552 (no room) ends the file's tries at once, even where the questions
    // after it went with the connection, and so does a cut try
    // that left the name no fuller than the try before it. A server that
    // shows the name without a size takes the store as it answered it.
    bool Store(const QString& remote, const QString& localPath, StoreOutcome* outcome = nullptr);
    // The "remote.N" copies this run's stores of remote may have left
    // beside it: where a try went onto remote while it held an earlier
    // try's file the server would not free (a check lost, the name not
    // freed by its delete), a server that stores under new names put the
    // try beside it, whatever the checks of remote said. Read from a fresh
    // listing of the folder against the one before the first such try;
    // nothing is asked, and none named, where no such try went. The names
    // count as the run's own files from then on (a stop still lets them be
    // deleted).
    QStringList StoredBeside(const QString& remote);
    // Words the failures use for a name in place of the name itself
    // ("SUBDB.$$$" is "新しい献立データ" to the user).
    void setShownAs(const QString& remote, const QString& words);
    // Written to a temporary file beside localPath, which replaces localPath
    // only once complete. With size (the size the server gave) a file that
    // arrives shorter fails as one to fetch again, one that arrives longer
    // as a failed transfer; neither replaces localPath. Without it (-1: the
    // listing gave none) the server is asked for the size after the
    // transfer; a file whose size nothing confirms fails as one to fetch
    // again.
    bool Fetch(const QString& remote, const QString& localPath, qint64 size = -1);
    // Entries of a remote folder ("" for the log-in folder), taken only from
    // a whole listing (MLSD where the server offers it, else LIST): two in a
    // row that agree, three at most. False when the folder is absent or
    // refused, or no whole listing came.
    bool List(const QString& remoteFolder, QVector<FtpEntry>& entries);
    // The same, telling an absent folder from a failure: absent where the
    // server's words say so plainly, or where the whole listing of the
    // folder above it leaves it out; a folder that listing shows but whose
    // own listing is refused fails.
    enum class FolderState { Listed, Absent, Failed };
    FolderState ListAgreed(const QString& remoteFolder, QVector<FtpEntry>& entries);
    bool Delete(const QString& remote);
    // Deletes the remote file when there is one: true once no file of the
    // name is left (the server deleted it, or showed there is none). A
    // refusal of a file still there fails with lastError().unknown() false;
    // a failure that leaves it untold whether the file is there (no answer,
    // a folder that cannot be listed) with it true.
    bool DeleteIfExists(const QString& remote);
    bool Rename(const QString& from, const QString& to);
    // Puts the whole file stored as temp (in target's folder) in the place
    // of target, and nothing is deleted before the new file can land:
    // renamed over the old target; where the server will not rename onto an
    // existing file, the old one is first renamed aside (AsideName) and put
    // back should the new one not take its place, and is deleted only once
    // the new one is there. On a server that renames nothing, localPath
    // (the file temp holds) is stored under target as a plain store would,
    // over the old file, without deleting it first; without localPath, or
    // where that store is refused too, the call fails and the old file
    // stays. Decided from the run's record of the replies to its own
    // commands, kept across repeated calls. True once target holds size
    // bytes. A failure with lastError().retry() may be repeated. A stop
    // while a rename's answer was due asks the names before it fails, so
    // that targetState() says what the rename did (Replaced where the
    // temporary went and target holds size bytes).
    bool Replace(const QString& temp, const QString& target, qint64 size,
                 const QString& localPath = QString());
    // The name the old target is kept under while Replace puts the new one
    // in its place: "SUBDB.MDB" gives "SUBDB.MDB.old".
    static QString AsideName(const QString& target);
    // The last Replace put the new file in place (or the server answered
    // that it did), and the old one stays under AsideName: the server
    // refused its delete, or it was never deleted (the new file could not
    // be checked afterwards).
    bool asideKept() const;
    // The last Replace put the new file in place, and whether the old one
    // is still under AsideName no answer told: its delete went unanswered,
    // and neither the server's close nor a question afterwards settled it.
    bool asideUntold() const;
    // What the last Replace left under its target, as far as the server's
    // answers tell.
    enum class TargetState {
        // The old file, as far as known.
        Kept,
        // The old file was renamed aside and could not be put back; nothing
        // put there since.
        Missing,
        // A rename of the old file, or of it back, went unanswered.
        MaybeMissing,
        // A plain store under target (a server that renames nothing) did not
        // finish: the server shows target holding part of the new file.
        Unfinished,
        // A plain store under target went, or a rename of the temporary
        // over it, and no answer told what target holds since (stopped, or
        // a question unanswered): the new file, whole or cut, or the old
        // one. Kept: it may be whole, and a store's merge refuses a cut
        // database.
        Unconfirmed,
        // A plain store did not finish and target holds no file: the server
        // dropped the cut file, or DropUnfinished deleted it.
        Cleared,
        // The new file was put there.
        Replaced,
        // The server answered the rename of the temporary onto target as
        // done, and no answer since showed what target holds (the server
        // gone, or its check unanswered): the new file, as far as the
        // server said. A stop that cut the check short leaves the rename
        // Replaced, as a stop takes it.
        Unchecked,
    };
    TargetState targetState() const;
    // The last Replace's temporary still stands on the server: it would not
    // delete it. Where the server allowed it, an empty file was stored over
    // it first, so that it holds no room the plain store needs.
    bool tempKept() const;
    // The last Replace's temporary is known gone: renamed into place, or
    // deleted before a plain store.
    bool tempGone() const;
    // Whether the last Replace's temporary still stands no answer told: an
    // earlier delete of it before the plain store went unanswered, and the
    // server refused the next one without showing whether it is there.
    // Nothing was stored over it.
    bool tempUntold() const;
    // Where the last Replace's plain store left part of the new file under
    // target (Unfinished), deletes it where the server allows, so that no
    // one takes a cut file for a whole one (targetState() is then Cleared).
    // A target no answer told (Unconfirmed) is never deleted. True when
    // target is known to hold no cut file.
    bool DropUnfinished();
    // What the server says of one remote file: SIZE; STAT of that one file
    // where SIZE is not offered or does not tell; else the folder's whole
    // listing (MLSD where offered, with LIST for a size MLSD leaves out).
    // lastError() holds the reason unless the file is there.
    RemoteFile Examine(const QString& remote);
    // Examine as a yes or no: true when the server shows the file, with its
    // size or -1 where none is given.
    bool Size(const QString& remote, qint64& size);
    // Ends the log-in; harmless without one.
    void LogOut();

    // Stops the run: the operation in progress fails with 11103, and so
    // does every later one until the next LogIn, before it reaches the
    // server. Only what a stop leaves to be said or cleared still runs,
    // each within a bound of time: a stopped store asks what it left under
    // its name, a stopped Replace what its renames did (putting last
    // week's file back where this run moved it aside and the new one did
    // not take its place, or removing it once the new one did), and
    // DeleteIfExists and DropUnfinished remove the run's own files; all of
    // it within 15 seconds of the first Abort. Another Abort ends those
    // too. A command whose answer the stop (or a lost connection) left
    // unread is heard out first: its answer, or the server's close, must
    // come before a question about what it did counts; where neither
    // comes, what it did stays untold.
    void Abort();
    // Abort for a run that may let a transfer in flow finish: it ends a
    // wait for the server's answer at once, while a file whose data is
    // flowing completes first (the run is stopped all the same).
    void AbortWaiting();
    // Abort was called in this run.
    bool Stopped() const;
    // The server refused this run's log-ins through every pause (full, or
    // gone for now): lastError() says so, and nothing more was tried.
    bool ShutOut() const;
    bool Busy() const;
    bool LoggedIn() const;
    // Called on the caller's thread while a transfer runs (bytes done, total;
    // total 0 when unknown).
    std::function<void(qint64, qint64)> onProgress;

    const FtpError& lastError() const;

    // Parsers of the three listing forms; false for a line that is none of
    // them. A line is text whose characters stand for the server's bytes.
    static bool ParseListLine(const QString& line, FtpEntry& e);
    static bool ParseMlsdLine(const QString& line, FtpEntry& e);
    // A name usable as one path element, here and on the server: not empty,
    // no separator, no "..", no leading ".", no control character.
    static bool IsBareName(const QString& name);
    // "*.csv"-style match, ignoring case.
    static bool MatchPattern(const QString& name, const QString& pattern);
    // The remote name a user reads: its bytes read as UTF-8 where they are
    // valid UTF-8 (on every server), else as CP932 (Japanese Windows).
    static QString Shown(const QString& name);
    // The server's bytes as a remote name, and back.
    static QString NameOf(const QByteArray& bytes);
    static QByteArray BytesOf(const QString& name);
    // The bytes name goes to the server as in this log-in: a name read from
    // a listing as it came, a name the program makes in the server's
    // encoding (CP932 on a CP932 server, where "〜" and "～" are one). Two
    // names of the same bytes are one file there. Empty for a name that
    // encoding cannot hold, or when the decision could not be taken (the
    // connection lost, or stopped); lastError() stays as it was.
    QByteArray ServerBytes(const QString& name);
    // The bytes a name another program made may have on this server:
    // ServerBytes' alone where the server showed its encoding (it takes
    // UTF-8, says Windows, or lists a name that reads one way only); where
    // UTF-8 was taken for want of a sign, those UTF-8 bytes and then the
    // name's CP932 bytes, where CP932 holds it and they differ. Empty where
    // ServerBytes is.
    QList<QByteArray> ServerBytesEither(const QString& name);

  private:
    // What one rename came to: done; refused after RNFR's 350; RNFR refused
    // (from absent, or in other words); RNTO's answer lost (it may have
    // been carried out); RNFR unanswered; RNTO never sent after RNFR's 350
    // (a stop, or the connection gone between the two): nothing renamed.
    enum class Renamed { Done, Refused, FromAbsent, FromRefused, Lost, NoAnswer, NotSent };
    Renamed renameStep(const QString& from, const QString& to);
    // renameStep of temp onto target, recorded for Replace.
    Renamed intoPlace(const QString& temp, const QString& target);
    // Replace's steps: the new file checked under target (the old one,
    // aside, then deleted); the old file moved aside where the server will
    // not rename temp onto it; a plain store where it renames nothing.
    bool publishedAt(const QString& target, qint64 size);
    // Replace's steps from its record, without the checks of its names.
    bool replaceSteps(const QString& temp, const QString& target, qint64 size, const QString& localPath);
    // After a stop in Replace: what a rename whose answer the stop left
    // unread did, asked of the server and kept in the record.
    void askAfterStop(const QString& temp, const QString& target, qint64 size);
    // The old file this run moved aside: removed once the new one is in
    // place (named where the server keeps it), or put back under target
    // where a stop left the new one out of its place.
    void dropAside(const QString& target);
    void putBack(const QString& target);
    // After a rename whose answer was lost, what the server shows of its
    // source (temp) and of the old file's name (target), kept in the
    // record: a rename not done, the old file aside or not.
    RemoteFile renameTold(const QString& temp);
    RemoteFile asideTold(const QString& target);
    bool replaceAside(const QString& temp, const QString& target, qint64 size, const QString& localPath);
    bool storeOver(const QString& temp, const QString& target, qint64 size, const QString& localPath);
    // The temporary deleted before a plain store, or emptied where the
    // server will not delete it. False only for a failure to repeat, or an
    // abort.
    bool clearTemp(const QString& temp);
    // Fails saying it is not known whether temp became target, for reason
    // (a failure to repeat, or an abort, is left as it is).
    bool untoldReplace(const QString& temp, const QString& target, const QString& reason);

    struct Impl;
    std::unique_ptr<Impl> d;
};
