#pragma once
// A real FTP server for tests: tests/support/ftp_server.py on Debian's
// pyftpdlib, run by /usr/bin/python3 on 127.0.0.1 and a free port, stopped
// when the object goes away.
#include "TestEnv.h"

#include <QProcess>
#include <QString>
#include <QStringList>

class FtpServer {
  public:
    struct Account {
        QString user, password, home;
    };
    struct Options {
        QVector<Account> accounts;
        // "LIST:1": drop the connection on the first LIST; "MLSD:1:2": on the
        // third MLSD (one after the first two); "SIZE R1.jpg:1": on the
        // first SIZE of R1.jpg.
        QStringList drops;
        // The same form as drops: the commands are answered "421 Service
        // not available, closing control connection." and the connection
        // closed (by real_ftp.py's proxy "421 Timeout.", as vsftpd ends a
        // session, the command not passed on; "CLOSE" in commandLog).
        QStringList closes;
        // The same form as drops: the commands are neither carried out nor
        // answered, the connection stays open (a server that hangs).
        QStringList stalls;
        // "STOR SUBDB.MDB:2": the final answer of the first STOR of
        // SUBDB.MDB (its 226, once the data is in) comes 2 seconds late;
        // "STOR:0.5:3": of the first three STORs; "STOR:0.5:1:2": of the
        // third only. A client that closes its side meanwhile still gets the
        // held answer, and the connection closes after it. A stalled
        // command's line in commandLog is followed by "STALL", a held answer
        // by "HOLD".
        QStringList holds;
        // "RNTO SUBDB.MDB:2": the first RNTO onto SUBDB.MDB reaches the
        // server 2 seconds late, as a loaded network delivers it, and every
        // line after it (the client's close too) behind it: the server still
        // carries it out; "RNTO:2:3": the first three RNTOs. "LATE" goes in
        // commandLog as the command arrives, its verb as the server gets it;
        // "DELE a.old:9:1:1": the second DELE of a.old only.
        QStringList lates;
        // The same form as drops: the commands are refused "450 Requested
        // action not taken: file busy." and not carried out (a moment's
        // refusal, as under load).
        QStringList refuses;
        QStringList forged; // names added to every listing ("d:" for a folder)
        int throttle = 0;   // bytes per second of data connections, 0 none
        bool noMlsd = false;
        bool numericOwner = false; // LIST shows owner and group as numbers
        // "RETR:1": the server ends half way through the second RETR; "SIZE
        // R1.jpg:2": once it has answered the third SIZE of R1.jpg.
        QString vanish;
        bool noRenameOver = false; // RNTO onto an existing file refused
        // "RNTO:1": the first RNTO is carried out, its reply lost with the
        // connection; "RNTO:1:2": the third.
        QString loseReply;
        // STOR and RNTO onto an existing file refused (ProFTPD's
        // "AllowOverwrite off").
        bool noOverwrite = false;
        // STOR onto an existing name stores "name.1" and answers as if
        // stored (Pure-FTPd -r).
        bool autorename = false;
        bool noDelete = false; // DELE refused (Pure-FTPd -K)
        int refusal = 550;     // the reply code of the refusals above
        bool noSize = false;   // no SIZE command
        bool noStat = false;   // no STAT command
        // "0:4096": the first STOR keeps only 4096 bytes and drops the
        // connection, a broken upload's leftover; "1:4096:3": the second
        // STOR and the two after it.
        QString cutStore;
        // "SUBDB.$$$": the first listing that shows that name ends cleanly
        // just before its line; "SUBDB.$$$:3": the first three.
        QStringList cutLists;
        // "R1.jpg:700": the first RETR of R1.jpg sends 700 bytes and ends
        // cleanly as if complete; "R1.jpg:700:5": the first five.
        QStringList cutRetrs;
        // Once an RNTO is refused, SIZE and STAT of its source answer "550
        // ... being used by another process" (a Windows server while a
        // scanner holds the file).
        bool busySource = false;
        // "R1.jpg:4096": the first STOR of R1.jpg keeps 4096 bytes and is
        // answered 226; "R1.jpg:4096:3": the first three.
        QStringList shortStores;
        bool mlsdNoSize = false; // MLSD lines without the "size" fact
        // "R1.jpg": the first listing that shows R1.jpg ends in the middle
        // of its line, closed cleanly; "R1.jpg:100": the first hundred;
        // "*:100:2": every listing ends with its last line's end left out.
        QStringList cutListsInside;
        // STAT of a file: "general" (211, whatever the path), "general-line"
        // (the same in one line), "dash" ("213-" on every line), "jdate"
        // (dates in Japanese), "empty" (a missing file's status without
        // lines); empty as pyftpdlib.
        QString statForm;
        // SIZE and STAT of these names refused (the refusal code) with
        // "... being used by another process.".
        QStringList inUse;
        // DELE of these names refused the same way.
        QStringList deleteInUse;
        // RETR of these names refused the same way.
        QStringList fetchInUse;
        // LIST and MLSD of these folders refused (the refusal code) with
        // "Permission denied.".
        QStringList refusedFolders;
        bool noRename = false; // every RNTO refused
        // LIST in the "Easily Parsed LIST Format", which the client does not
        // read ("+r,s280,\tname").
        bool listEplf = false;
        // Every DELE refused (the refusal code) with these words, nothing
        // deleted.
        QString deleteWords;
        // RNTO refused ("Rename not permitted.") when RNFR named one of these.
        QStringList renameRefusedFrom;
        // SIZE of a missing file answers "550 No such file or directory."
        // (pyftpdlib's own words do not say so).
        bool sizeNoSuchFile = false;
        // The code a missing file or folder is answered with, in place of 550.
        int absentCode = 550;
        // Every RNFR refused ("550 Rename/move failure"), as Pure-FTPd -G.
        bool noRnfr = false;
        // Folders that cannot be opened ("." the login folder), answered as
        // vsftpd does: LIST, MLSD or NLST naming one sends its own line ("ls
        // -d", named by its last element) and "226 Directory send OK."; a
        // bare one in it no data and "226 Transfer done (but failed to open
        // directory)."; everything else in them works.
        QStringList unreadableFolders;
        // Pure-FTPd's answers: "550 Can't check for file existence" (MLSD of
        // a missing folder or a file, SIZE of a missing file), LIST ending
        // "226 N matches total" (no data, 0, for nothing found), STAT
        // "213-STAT" ... "213 End.", DELE and CWD refusals naming the
        // argument; a refused folder (refusedFolders) has no access: CWD
        // and MLSD refused, LIST "226 0 matches total".
        bool pureFtpd = false;
        // Every refusal and error worded in Japanese, as a Japanese Windows
        // server words it ("550 指定されたファイルが見つかりません。").
        bool japanese = false;
        // Every refusal and error in IIS's detailed form: "550-REASON "
        // first, " Win32 error: ..." lines, "550 End" last.
        bool iisDetailed = false;
        // Names and replies in this encoding ("cp932", without UTF8 in FEAT,
        // OPTS UTF8 refused and SYST "215 Windows_NT"); empty: UTF-8.
        QString encoding;
        // SYST's answer in place of the server's own ("215 UNIX Type: L8").
        QString syst;
        // inetutils ftpd (or netkit ftpd): OPTS, FEAT, MLSD and MLST not
        // understood (500), SYST "215 UNIX Type: L8", names kept as the
        // bytes given.
        bool inetutils = false;
        // A disk that fills: "R1.jpg:77824:3:452" — the first three STORs
        // of R1.jpg (a pattern: "*.xls", "*") keep only the first 77824
        // bytes (the rest of the data is read and lost) and are answered
        // 452 (451, 552, 426) in place of 226; K defaults to 1, the code
        // to 452.
        QStringList fullStores;
        // A STOR answered 4xx or 5xx once its file was opened leaves no file
        // of its name (ProFTPD's "DeleteAbortedStores on").
        bool deleteAborted = false;
        // A disk of this many bytes (-1: no limit): a STOR keeps only what
        // fits beside the account's other files (the file it replaces counts
        // for nothing) and is answered "451 Failure writing to local file.".
        qint64 room = -1;
        // "SUBDB.MDB:32768[:K]": the first K STORs of the name (a pattern)
        // keep 32768 bytes, then the data connection is reset and the
        // store answered "426 Connection closed; transfer aborted.".
        QStringList resetStores;
        // Every STOR refused before its data: "553 Could not create file.".
        bool refusedStore = false;
        // "K7.jpg[:K]": the first K STORs of the name (a pattern) create or
        // empty the file, then answer "425 Security: Bad IP connecting."
        // with no 1xx before it, as vsftpd, ProFTPD and Pure-FTPd do where
        // the data connection cannot be made (K defaults to every STOR).
        QStringList openThen425;
        // An account that may store but not list (vsftpd's
        // "dirlist_enable=NO"): LIST, MLSD, NLST, MLST and STAT of a path
        // refused "550 Permission denied.", SIZE of a missing file "550
        // Could not get file size.".
        bool noList = false;
        // LIST of an empty folder (or one listed as empty: unreadableEmpty,
        // otherAccounts) answered "450 No files found" (450) or "550 No
        // files found." (550), without data; 0: listed.
        int noFilesFound = 0;
        // LIST sends "." and ".." lines first, as "ls -la" does.
        bool dotLines = false;
        // Folders the account cannot read ("." the login folder), listed as
        // empty ones as ProFTPD without MLSD lists them (LIST "226 Transfer
        // complete" without data, with pureFtpd "226 0 matches total");
        // "MODIFY:333": the mode their line in the parent's LIST and their
        // MLST facts show, 000 ("d---------") without it. With noMlsd, MLSD
        // and MLST are still carried out (ProFTPD's "FactsAdvertise off").
        QStringList unreadableEmpty;
        // A listing ends "226 Successfully transferred "/PATH"" (FileZilla
        // Server), repeating the folder's path.
        bool echoPath = false;
        // Every command the server gets goes on a line of this file (the
        // verb alone): what benchmarks count. Behind real_ftp.py's proxy, a
        // connection the server greets with a 421 puts "LIMIT" there.
        QString commandLog;
        // Folders of another account (root's, mode 0700) as ProFTPD without
        // MLSD answers them: their line in the parent's LIST "drwx------ ...
        // root root", LIST of them empty ("226 Transfer complete"), MLST of
        // them "perm=" empty and "UNIX.mode=0700", CWD and MLSD of them and
        // commands on what is in them "550 ARG: Permission denied". With
        // noMlsd, MLSD and MLST are still carried out.
        QStringList otherAccounts;
        // Neither MLSD nor MLST carried out, even with unreadableEmpty or
        // otherAccounts: a server without MLST.
        bool noMlst = false;
        // A missing file's SIZE and DELE answered in vsftpd's words, which
        // do not say it is missing, STAT of a path without its line, no
        // MLSD or MLST: vsftpd in its default settings.
        bool vsftpd = false;
        // These commands refused "550 Permission denied." once logged in
        // (vsftpd's cmds_denied: "SIZE", "MDTM"), still offered in FEAT.
        QStringList denied;
        // "1:0.8": one control connection from an address at a time (vsftpd's
        // max_per_ip=1, Pure-FTPd -C 1), a closed one still counted for 0.8
        // seconds; one more is greeted "421 There are too many connections
        // from your internet address." and closed ("LIMIT" in commandLog).
        QString maxPerIp;
        // A control connection without a command for this many seconds is
        // answered "421 Timeout." and closed (vsftpd's
        // idle_session_timeout; "IDLE" in commandLog); 0: none.
        double idleClose = 0;
        // Another launcher taking these arguments (tests/support/real_ftp.py
        // for a real server), run by /usr/bin/python3, and arguments of its
        // own passed on as they are.
        QString program;
        QStringList extra;
    };
    explicit FtpServer(const Options& o);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool started() const { return port_ > 0; }
    bool running() const { return p_.state() != QProcess::NotRunning; }
    // The server has ended, waiting up to ms for it (no limit of its own by
    // default): a server that vanished has closed its sockets before its
    // process is seen to end.
    bool gone(int ms = TestEnv::kChildWaitMs) { return !running() || p_.waitForFinished(ms); }
    int port() const { return port_; }
    // The launcher's first line where it did not name a port ("FAIL why",
    // "SKIP why"), or what went wrong in starting it.
    QString failure() const;
    // "127.0.0.1:<port>", as the host settings take it.
    QString host() const;
    // What the server wrote to its error output so far (its log), after a
    // short wait for more.
    QString log();

  private:
    QProcess p_;
    int port_ = 0;
    QByteArray err_;
    QString failure_;
};
