#pragma once
// What the store download and the head-office upload share: the settings
// check, the busy state with its abort and close guard, the progress label
// and the retry, abort and error policy of the steps a run cannot go without.
#include "exchange/FtpClient.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;

// The files a run could not leave as it meant to, grouped by what the
// server's answers tell of them, and named under its end message. A name
// is in one group: the last one noted.
struct RunFiles {
    enum Group { Kept, NotDone, Unknown, Cut, Aside, Emptied };
    QStringList kept;    // the server refused to delete them: still there
    QStringList notDone; // not sent (or not fetched)
    QStringList unknown; // an answer never came: what the server holds is not known
    QStringList cut;     // part of this run's file stands under the name, and the server will not delete it
    // Part of this run's file the server would not delete, moved to its
    // CutName, or where it renames nothing, emptied: no store takes it.
    QStringList aside;
    QStringList emptied;
    void note(Group g, const QString& name);
    void forget(const QString& name);
    bool empty() const {
        return kept.isEmpty() && notDone.isEmpty() && unknown.isEmpty() && cut.isEmpty() && aside.isEmpty() &&
               emptied.isEmpty();
    }
    // done, then each group that has names under its heading, ten names at
    // most a group; notDoneHeading names the second group.
    QString Text(const QString& done, const QString& notDoneHeading) const;
};

class NetDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NetDialog(QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    QLabel* lblProgress = nullptr;

    // How often a lost connection is tried again in one run, in all.
    static constexpr int kMaxRetries = 10;
    // The progress label's text: prefix, "転送中 (", the share done with one
    // decimal, "%)"; empty when the total is unknown (the label stays).
    static QString ProgressText(const QString& prefix, qint64 done, qint64 total);
    // Host, account or password blank after trimming.
    static bool SettingsMissing(const QString& host, const QString& user, const QString& password);

  public slots:
    // Esc and the close box: refused with "転送中です。" while busy.
    void reject() override;

  protected:
    // Shows the busy state on the window's buttons.
    virtual void SetTransMode() = 0;
    void setBusy(bool on);
    // The message for missing settings (error icon); false then.
    bool CheckSettings(const QString& host, const QString& user, const QString& password,
                       const QString& missingText);
    // Shows the text at once, without running the event loop.
    void ShowLabel(const QString& text);
    // "サーバーに接続しています", the retry counter to 0, passive mode from
    // the settings.
    void BeginConnection();
    // Runs op until it succeeds, repeating it while its failure may be
    // retried (a lost connection, an answer that never came, data short of
    // its size: FtpError::retry), the run has retries left and was not
    // stopped. Otherwise an abort (or a stop) shows "データ転送中断" and
    // "中止しました。", any other failure its text, the run ends (not busy) and
    // false is returned. A text that note gives then follows the message
    // after a blank line.
    bool Guarded(const std::function<bool()>& op, const std::function<QString()>& note = {});
    // For a file the run can go without: op repeated as Guarded repeats
    // it, on the same count. Any other failure, an abort, or one to retry
    // with no retry left returns false and the run goes on; the label then
    // says the step failed (or was stopped), after the prefix.
    bool Retried(const std::function<bool()>& op);
    // What the server's main file holds, in the window's words, after its
    // replacement failed or was stopped (Kept: the run's data not sent).
    using TargetNote = std::function<QString(FtpClient::TargetState)>;
    // The run's main file stored under its temporary name, as Guarded runs
    // a step; words name it in failures. A cut part is cleared before the
    // run ends: it takes room, and the next run would find it; one the
    // server keeps, or whose state no answer told (a stop during its
    // questions), is named in the failure's message, after what noteFor
    // says of the old file where the run was stopped. stored: the
    // name the server holds the file under, temp, or the "temp.N" a server
    // that keeps temp (an earlier run's, which it will not delete) stored
    // it as, whole. A stop that still found the file whole ends the run
    // too: the file is not put in place (DropTemp).
    bool PutTemp(const QString& temp, const QString& local, const QString& words, QString& stored,
                 const TargetNote& noteFor);
    // The copies the run's stores of remote left beside it ("remote.1",
    // FtpClient::StoredBeside), but keep (the one the run puts in place):
    // each goes where the server allows it; what stays is added to kept,
    // or, where no answer told whether it stays, to untold, as line words
    // it.
    void ClearBeside(const QString& remote, const QString& keep, QStringList& kept, QStringList& untold,
                     const std::function<QString(const QString&)>& line);
    // The whole file stored puts last week's target out of its place
    // (FtpClient::Replace), as Guarded runs a step: true once the new file
    // is there, also where a stop came after it was. A failure's message
    // says what target holds (noteFor); the whole temporary not put in
    // place goes (DropTemp), and what stays is named.
    bool PutInPlace(const QString& temp, const QString& stored, const QString& target, const QString& local,
                    const QString& words, const TargetNote& noteFor);
    // The whole temporary (stored) was not put in place (a stop, or a
    // failure): it goes where the server allows it, since no one is to
    // take it for this week's file; what stays (it, and the files
    // TempsLeft names) is named in the returned text, under the heading of
    // files the server kept or, where no answer told, of files not
    // confirmed.
    QString DropTemp(const QString& temp, const QString& stored, const QString& words,
                     const QString& target = QString());
    // Ends a stopped run: "データ転送中断" and "中止しました。", note after a
    // blank line.
    void EndStopped(const QString& note);
    // Texts joined by a blank line, the empty ones left out.
    static QString Joined(const QStringList& parts);
    // The files the server keeps once the file was put in place from
    // stored: temp where the file went under another name, the one Replace
    // could not delete, the copies PutTemp's stores left beside temp that
    // the server would not delete, and (target given) last week's file
    // under FtpClient::AsideName where the server would not delete it, or
    // where it was never deleted. Each as "SUBDB.$$$
    // (「新しい献立データ」の一時ファイル)" or "SUBDB.MDB.old (以前の
    // SUBDB.MDB)": the name whoever runs the server removes, and what the
    // user knows it as.
    QStringList TempsLeft(const QString& temp, const QString& stored, const QString& words,
                          const QString& target = QString()) const;
    // The same for those files whose delete went unanswered and whose
    // state no answer told since: named under the heading of files not
    // confirmed, never as kept.
    QStringList TempsUntold(const QString& stored, const QString& words,
                            const QString& target = QString()) const;
    // A failure's note followed by those temporaries under the heading of
    // files the server kept, and then those of files not confirmed.
    static QString WithTempsLeft(const QString& note, const QStringList& temps,
                                 const QStringList& untold = QStringList());
    // After a failed DeleteIfExists: no answer told whether the file stays
    // (or the stop cut the delete short), so it is named as not confirmed,
    // never as kept.
    bool DeleteUntold() const {
        return ftp_.lastError().unknown() || ftp_.lastError().number == FtpClient::kAborted;
    }
    // A copy of target aside that an earlier run left (entries, the run's
    // whole listing of target's folder, shows one this run's Replace did
    // not leave itself), once the new file is in place: deleted as the
    // run deletes its own, or noted in files where it stays, or where its
    // state no answer told.
    void DropOldAside(const QVector<FtpEntry>& entries, const QString& target, RunFiles& files);
    // A store that could not be completed: what stands under remote goes
    // where the server allows it as the judgement's next step says (part of
    // this run's file, or last week's file the run meant to replace; a
    // stopped store whose name kept last week's file is only named), and
    // the group it is named under. A file whose state no answer told is
    // never deleted: it may be whole. It is named as unknown where a STOR
    // of it went in this run, else as not sent (the run never reached it).
    // Part of this run's file the server will not delete is kept from the
    // stores (SetAside); once it is aside, a whole copy the server stored
    // beside it (out.storedAs) takes the name, as the temporary's does, and
    // placed says so: the file counts as sent.
    RunFiles::Group Unsent(const StoreOutcome& out, const QString& remote, bool* placed = nullptr);
    // A whole copy the server stored as copy, beside remote, renamed to
    // remote once remote's own file is aside: true once the server shows
    // remote holding it.
    bool PutBeside(const QString& copy, const QString& remote);
    // A cut file the server will not delete, made one no store takes: moved
    // to its NetFiles::CutName, or where renames are refused, an empty file
    // stored over it (a store never takes an empty file). Cut where neither
    // could be done.
    RunFiles::Group SetAside(const QString& remote);
    // The abort click: stops the run (FtpClient::Abort): the operation in
    // progress, if any, and every step after it.
    void AbortTransfer();
    // 中止 was clicked since the run began: one state of the run, the
    // client's, which no step clears; it takes no further file.
    bool Stopped() const { return ftp_.Stopped(); }

    FtpClient ftp_;
    QString prefix_; // put before the share in the progress label
    int retries_ = 0;

  private:
    void setLabel(const QString& text);
    bool busy_ = false;
    // Copies of the temporary that PutTemp's stores left beside it (the
    // server stored a try as "temp.1") and could not delete: kept, or
    // their delete unanswered.
    QStringList besideKept_, besideUntold_;
};
