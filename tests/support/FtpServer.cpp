/*
 * Runs an FTP server as a child process for a test. Each Options field becomes command-line flags,
 * and the port the server listens on is read from its first output line. List options become one
 * flag per entry. Scalar options are passed only when they differ from their field defaults, so
 * untouched fields add no flags. After startup the read channel is switched to standard error,
 * which log() accumulates. The destructor closes the server's input and falls back to terminate
 * and kill if the process lingers.
 */
#include "FtpServer.h"

#include "TestEnv.h"

#include <QDir>

FtpServer::FtpServer(const Options& o) {
    QStringList args;
    // Each account becomes a single "--user user:password:home" argument.
    for (const Account& a : o.accounts)
        args << QStringLiteral("--user")
             << a.user + QLatin1Char(':') + a.password + QLatin1Char(':') + a.home;
    for (const QString& d : o.drops)
        args << QStringLiteral("--drop") << d;
    for (const QString& c : o.closes)
        args << QStringLiteral("--close") << c;
    for (const QString& s : o.stalls)
        args << QStringLiteral("--stall") << s;
    for (const QString& h : o.holds)
        args << QStringLiteral("--hold-reply") << h;
    for (const QString& l : o.lates)
        args << QStringLiteral("--late") << l;
    for (const QString& r : o.refuses)
        args << QStringLiteral("--refuse") << r;
    for (const QString& c : o.cutLists)
        args << QStringLiteral("--cut-list") << c;
    for (const QString& c : o.cutRetrs)
        args << QStringLiteral("--cut-retr") << c;
    for (const QString& f : o.forged)
        args << QStringLiteral("--forge") << f;
    if (o.throttle > 0) args << QStringLiteral("--throttle") << QString::number(o.throttle);
    if (o.noMlsd) args << QStringLiteral("--no-mlsd");
    if (o.numericOwner) args << QStringLiteral("--numeric-owner");
    if (!o.vanish.isEmpty()) args << QStringLiteral("--vanish") << o.vanish;
    if (o.noRenameOver) args << QStringLiteral("--no-rename-over");
    if (!o.loseReply.isEmpty()) args << QStringLiteral("--lose-reply") << o.loseReply;
    if (o.noOverwrite) args << QStringLiteral("--no-overwrite");
    if (o.autorename) args << QStringLiteral("--autorename");
    if (o.noDelete) args << QStringLiteral("--no-delete");
    // The refusal code, like absentCode below, is passed only when it differs from 550, the field
    // default.
    if (o.refusal != 550) args << QStringLiteral("--refusal") << QString::number(o.refusal);
    if (o.noSize) args << QStringLiteral("--no-size");
    if (o.noStat) args << QStringLiteral("--no-stat");
    if (!o.cutStore.isEmpty()) args << QStringLiteral("--cut-store") << o.cutStore;
    if (o.busySource) args << QStringLiteral("--busy-source");
    for (const QString& c : o.shortStores)
        args << QStringLiteral("--short-store") << c;
    if (o.mlsdNoSize) args << QStringLiteral("--mlsd-no-size");
    for (const QString& c : o.cutListsInside)
        args << QStringLiteral("--cut-list-inside") << c;
    if (!o.statForm.isEmpty()) args << QStringLiteral("--stat-form") << o.statForm;
    for (const QString& n : o.inUse)
        args << QStringLiteral("--in-use") << n;
    for (const QString& n : o.deleteInUse)
        args << QStringLiteral("--delete-in-use") << n;
    for (const QString& n : o.fetchInUse)
        args << QStringLiteral("--fetch-in-use") << n;
    for (const QString& n : o.refusedFolders)
        args << QStringLiteral("--refuse-folder") << n;
    if (o.noRename) args << QStringLiteral("--no-rename");
    if (o.listEplf) args << QStringLiteral("--list-eplf");
    if (!o.deleteWords.isEmpty()) args << QStringLiteral("--delete-words") << o.deleteWords;
    for (const QString& n : o.renameRefusedFrom)
        args << QStringLiteral("--refuse-rename-from") << n;
    if (o.sizeNoSuchFile) args << QStringLiteral("--size-no-such-file");
    if (o.absentCode != 550) args << QStringLiteral("--absent-code") << QString::number(o.absentCode);
    if (o.noRnfr) args << QStringLiteral("--no-rnfr");
    for (const QString& n : o.unreadableFolders)
        args << QStringLiteral("--unreadable-folder") << n;
    if (o.pureFtpd) args << QStringLiteral("--pure-ftpd");
    if (o.japanese) args << QStringLiteral("--japanese");
    if (o.iisDetailed) args << QStringLiteral("--iis-detailed");
    if (!o.encoding.isEmpty()) args << QStringLiteral("--encoding") << o.encoding;
    if (!o.syst.isEmpty()) args << QStringLiteral("--syst") << o.syst;
    if (o.inetutils) args << QStringLiteral("--inetutils");
    for (const QString& f : o.fullStores)
        args << QStringLiteral("--full-store") << f;
    if (o.deleteAborted) args << QStringLiteral("--delete-aborted");
    // Only -1 means no limit, so room = 0 is passed on as a disk with no space at all.
    if (o.room >= 0) args << QStringLiteral("--room") << QString::number(o.room);
    for (const QString& f : o.resetStores)
        args << QStringLiteral("--reset-store") << f;
    if (o.refusedStore) args << QStringLiteral("--refuse-store");
    for (const QString& f : o.openThen425)
        args << QStringLiteral("--open-then-425") << f;
    if (o.noList) args << QStringLiteral("--no-list");
    if (o.noFilesFound != 0) args << QStringLiteral("--no-files-found") << QString::number(o.noFilesFound);
    if (o.dotLines) args << QStringLiteral("--dot-lines");
    for (const QString& n : o.unreadableEmpty)
        args << QStringLiteral("--unreadable-empty") << n;
    if (o.echoPath) args << QStringLiteral("--echo-path");
    if (!o.commandLog.isEmpty()) args << QStringLiteral("--command-log") << o.commandLog;
    for (const QString& n : o.otherAccounts)
        args << QStringLiteral("--other-account") << n;
    if (o.noMlst) args << QStringLiteral("--no-mlst");
    if (o.vsftpd) args << QStringLiteral("--vsftpd");
    for (const QString& c : o.denied)
        args << QStringLiteral("--deny") << c;
    if (!o.maxPerIp.isEmpty()) args << QStringLiteral("--max-per-ip") << o.maxPerIp;
    // idleClose is a double; QString::number gives up to six significant digits, for example 0.5
    // becomes "0.5".
    if (o.idleClose > 0) args << QStringLiteral("--idle-close") << QString::number(o.idleClose);
    // Extra arguments go last, after every generated flag, unchanged.
    args << o.extra;
    // DISHORA_TEST_FTP_SERVER names another program taking the same
    // arguments, so that the exchange tests can run against another server.
    const QString other = qEnvironmentVariable("DISHORA_TEST_FTP_SERVER");
    // An explicit program comes first, then DISHORA_TEST_FTP_SERVER, then the bundled script. Both
    // the program and the bundled script run under python3, with the script path as the first
    // argument.
    if (!o.program.isEmpty()) {
        args.prepend(o.program);
        p_.start(QStringLiteral("/usr/bin/python3"), args);
    } else if (other.isEmpty()) {
        args.prepend(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("tests/support/ftp_server.py")));
        p_.start(QStringLiteral("/usr/bin/python3"), args);
    } else {
        p_.start(other, args);
    }
    // If the process does not start, port_ stays 0 and failure_ stays empty. started() is then
    // false and failure() gives its generic text.
    if (!p_.waitForStarted(TestEnv::kChildWaitMs)) return;
    // The first line names the port once the server listens.
    QByteArray out;
    // Output is gathered until a newline arrives or a wait times out. A server that exits without
    // writing a line leaves the buffer empty or partial.
    while (!out.contains('\n') && p_.waitForReadyRead(TestEnv::kChildWaitMs))
        out += p_.readAllStandardOutput();
    // With no newline, indexOf returns -1 and left(-1) returns the whole buffer, so a partial line
    // is still examined.
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    // "PORT 2121" sets the port to 2121. Any other first line, such as "SKIP why", is kept as the
    // failure text.
    if (line.startsWith("PORT "))
        port_ = line.mid(5).toInt();
    else
        failure_ = QString::fromUtf8(line);
    // Later reads take error output, so the waitForReadyRead in log() waits on the server's log
    // rather than on standard output.
    p_.setReadChannel(QProcess::StandardError);
}

FtpServer::~FtpServer() {
    // A server that never started or has already exited needs no stopping.
    if (p_.state() == QProcess::NotRunning) return;
    p_.closeWriteChannel(); // the server stops when its input closes
    // Shutdown escalates in steps: up to 3 s for a clean exit after the input closes, 3 s more
    // after terminate, then kill and 1 s to reap the process.
    if (!p_.waitForFinished(3000)) {
        p_.terminate();
        if (!p_.waitForFinished(3000)) p_.kill();
        p_.waitForFinished(1000);
    }
}

QString FtpServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString FtpServer::failure() const {
    // Once a port is known, no failure is reported.
    if (port_ > 0) return QString();
    return failure_.isEmpty() ? QStringLiteral("the server did not start or named no port") : failure_;
}

QString FtpServer::log() {
    // The server gets up to 50 ms to write more. err_ keeps everything read so far, so each call
    // returns the whole log, not just the new part.
    p_.waitForReadyRead(50);
    err_ += p_.readAllStandardError();
    return QString::fromUtf8(err_);
}
