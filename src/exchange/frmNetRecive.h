#pragma once
// The store download: sends the store's upload file, fetches the head
// office's transfer database, the new or changed pictures (when asked for)
// and the arrangement-instruction workbooks, and merges the database.
#include "exchange/NetDialog.h"

class QCheckBox;
class QPushButton;

class frmNetRecive : public NetDialog {
    Q_OBJECT
  public:
    explicit frmNetRecive(QWidget* parent = nullptr);

    QPushButton* cmdExec = nullptr;
    QPushButton* cmdClose = nullptr;
    QCheckBox* chkKPhoto = nullptr;
    QCheckBox* chkRPhoto = nullptr;

    // The run; the window closes after it, whatever its outcome.
    void ExecRecive();
    // Its exchange with the server: log-in, the store's file sent, the
    // transfer database fetched (false when one of these failed, the run
    // ends), then listing, pictures, workbooks and log-out.
    bool TransferFiles();
    // The end message of a run whose database was merged. stoppedAfter: the
    // pictures and workbooks fetched before 中止 stopped the run, which then
    // begins "中止しました。" in place of "ダウンロード完了"; -1 when the
    // run went to its end.
    static QString DoneText(const RunFiles& files, int stoppedAfter = -1);
    // What the server may hold under the store's file after a failed send,
    // put after the failure's message (empty when it is known to be there;
    // Kept: the store's data was not sent, the old file stands).
    static QString SentNote(FtpClient::TargetState s, const QString& name);

  protected:
    void SetTransMode() override;

  private:
    void cmdExecClick();
    QString listError_; // why the server's file list could not be read
    RunFiles left_;     // pictures and workbooks not fetched
    int fetched_ = 0;   // pictures and workbooks fetched this run
    bool stoppedRun_ = false; // 中止 stopped the run before its last file
};
