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

  protected:
    void SetTransMode() override;

  private:
    void cmdExecClick();
    QString listError_; // why the server's file list could not be read

};
