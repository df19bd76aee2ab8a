#pragma once
// A cupsd of the test's own: configuration, spool, logs and its socket in a
// temporary folder, no network listener. Queues are made with lpadmin; one
// on the generic PDF driver writes each job's pages to a file the test reads
// back. libcups in this process is pointed at it while it runs, so the
// machine's printers are never asked and never printed to.
#include "print/Printers.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>

class CupsServer {
  public:
    CupsServer() {
        const QString cupsd =
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty()) {
            why_ = QStringLiteral("cupsd is not installed");
            return;
        }
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        // The filters run as the spool user: they must reach the folder.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        // cupsd gives its folders the owners and rights it wants; the
        // temporary folder and the queues' output are open to the user the
        // drivers run as.
        for (const char* d : {"spool", "cache", "state", "log", "tmp", "out"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(d));
        ::chmod(QFile::encodeName(path("tmp")).constData(), 01777);
        ::chmod(QFile::encodeName(path("out")).constData(), 0777);
        write("cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %2\nCacheDir %3\nStateDir %4\n"
                             "TempDir %5\nErrorLog %6\nAccessLog %7\nPageLog %8\n"
                             "FileDevice Yes\n")
                  .arg(dir_.path(), path("spool"), path("cache"), path("state"), path("tmp"),
                       path("log/error_log"), path("log/access_log"), path("log/page_log")));
        // Only the socket listens; every operation is allowed to its caller.
        write("cupsd.conf", QStringLiteral("LogLevel info\nListen %1\nBrowsing No\nWebInterface No\n"
                                           "DefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                           "  </Limit>\n</Policy>\n")
                                .arg(socket()));
        const QStringList conf = {QStringLiteral("-c"), path("cupsd.conf"), QStringLiteral("-s"),
                                  path("cups-files.conf")};
        QString checked;
        if (!tool(cupsd, QStringList{QStringLiteral("-t")} + conf, &checked)) {
            why_ = QStringLiteral("cupsd does not take its configuration: ") + checked;
            return;
        }
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start(cupsd, QStringList{QStringLiteral("-f")} + conf);
        if (!proc_.waitForStarted(TestEnv::kChildWaitMs)) {
            why_ = QStringLiteral("cupsd did not start: ") + proc_.errorString();
            return;
        }
        // Up once it answers on its socket, however long a loaded machine
        // takes; a cupsd that ends is seen at once.
        const QDeadlineTimer until(TestEnv::kChildWaitMs);
        while (!until.hasExpired() && proc_.state() == QProcess::Running) {
            if (QFileInfo::exists(socket()) && tool(QStringLiteral("lpstat"), {QStringLiteral("-r")})) {
                Printers::useCupsServer(socket());
                up_ = true;
                return;
            }
            proc_.waitForFinished(50); // notices an early end
        }
        why_ = QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(proc_.readAll()) +
               QString::fromLocal8Bit(readAll("log/error_log").right(2000));
        stop();
    }
    ~CupsServer() { stop(); }
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool ok() const { return up_; }
    QString why() const { return why_; }
    QString socket() const { return path("cups.sock"); }
    // The file a queue made by addPdfQueue writes its jobs to.
    QString output(const QString& queue) const { return path("out/" + queue + ".pdf"); }

    // A queue that writes each job as a PDF file (the generic PDF driver);
    // false when the driver or the queue cannot be had.
    bool addPdfQueue(const QString& name) {
        return tool(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file://") + output(name), QStringLiteral("-m"),
                     QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd")});
    }
    // A queue like addPdfQueue on a PPD of the test's own (the paper sizes it
    // lists are the queue's).
    bool addPpdQueue(const QString& name, const QString& ppdPath) {
        return tool(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file://") + output(name), QStringLiteral("-P"), ppdPath});
    }
    // A queue without a driver that throws its jobs away.
    bool addNullQueue(const QString& name) {
        return tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"),
                                                QStringLiteral("-v"), QStringLiteral("file:///dev/null")});
    }

    // Runs one of the CUPS tools (lpadmin, cupsreject, lpstat, ...) on this
    // server; true when it ended well. out receives what it wrote.
    bool tool(const QString& name, const QStringList& args, QString* out = nullptr) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString exe = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin"});
        p.start(exe.isEmpty() ? name : exe, args);
        if (!p.waitForFinished(TestEnv::kChildWaitMs)) return false;
        if (out) *out = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The queue's jobs of every state, one "queue-id user size date" line
    // each, as lpstat lists them.
    QStringList jobs(const QString& queue) const {
        QString out;
        tool(QStringLiteral("lpstat"),
             {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue}, &out);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits until the queue has no job left to do; false once ms have
    // passed (no limit of its own by default).
    bool waitIdle(const QString& queue, int ms = TestEnv::kChildWaitMs) const {
        const QDeadlineTimer until(ms);
        while (!until.hasExpired()) {
            QString out;
            if (tool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}, &out) &&
                out.trimmed().isEmpty())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

  private:
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void write(const char* name, const QString& text) {
        QFile f(path(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    }
    QByteArray readAll(const char* name) const {
        QFile f(path(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void stop() {
        if (up_) Printers::useCupsServer(QString());
        up_ = false;
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(10000)) {
                proc_.kill();
                proc_.waitForFinished(5000);
            }
        }
    }

    QTemporaryDir dir_;
    QProcess proc_;
    bool up_ = false;
    QString why_;
};
