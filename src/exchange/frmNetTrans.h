#pragma once
// The head-office upload: transfer items per recipe kind (source day ->
// destination day), the build of the transfer database and its upload with
// the pictures and the arrangement-instruction workbooks.
#include "exchange/NetDialog.h"
#include "exchange/NetTransItems.h"
#include "ui/common/DateBox.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;

class frmNetTrans : public NetDialog {
    Q_OBJECT
  public:
    explicit frmNetTrans(QWidget* parent = nullptr);

    // Openers' presets: the date picker (dts unused) and the first kind.
    void SetRange(const QDate& dts, const QDate& dte);
    void SetNdt(int knd, const QDate& dt);
    void Clear();
    const NetTransItems& Items() const { return items_; }

    // The name the upload file travels under until it is complete.
    static const QString kTempName;
    // The end message: "アップロード完了", and the files the server kept
    // although they should have gone, those not sent, and those whose state
    // no answer told (at most ten named a group).
    // listError: why the server's file list could not be read, so that last
    // week's pictures and workbooks were not cleared. stoppedAfter: the
    // pictures and workbooks sent before 中止 stopped the run, which then
    // begins "中止しました。" in place of "アップロード完了"; -1 when the
    // run went to its end.
    static QString DoneText(const RunFiles& files, const QString& listError = QString(), int stoppedAfter = -1);
    // What the server may hold under SUBDB.MDB after a failed publication,
    // put after the failure's message (empty when it is known to be there;
    // Kept: the data was not sent, last week's file stands).
    static QString PublishedNote(FtpClient::TargetState s);

    QGroupBox* Frame1 = nullptr;
    QScrollArea* scrKinds = nullptr;
    QVector<QRadioButton*> optRknd;
    QListWidget* List1 = nullptr;
    basSub::DateBox* DTPicker2 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdSrc = nullptr;
    QPushButton* cmdDst = nullptr;
    QPushButton* cmdNetStart = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdEnd = nullptr;
    QPushButton* cmdLimit = nullptr;

  protected:
    void SetTransMode() override;

  private:
    int chosenKind() const;
    void ShowItems();
    void RefreshList();
    void InputDate(bool dst);
    void startClick(bool test);
    void ExecTrans(const QString& host, const QString& user, const QString& password);
    // Sends a file that need not arrive, again while its failure may be
    // retried and the run has retries left: a failed or aborted one is
    // deleted on the server, so no half file stays there, and named as not
    // sent; one the server keeps is named as such; one whose state no
    // answer told is never deleted, and named as unknown.
    void PutOptional(const QString& local, const QString& remote, const QString& label);
    void PutPic(const QString& name, const QString& label, const QString& folder);
    // remote may be stored in this run: no other name of the run went to
    // the server as the same bytes (on a CP932 server "〜" and "～" are one
    // file); the first such name claims them.
    bool ClaimName(const QString& remote);
    void updateButtons();

    int sent_ = 0; // pictures and workbooks sent this run
    NetTransItems items_;
    QVector<int> linePos_; // the item of each line of List1
    RunFiles left_;        // files of the run not left as meant
    QHash<QByteArray, QString> claimed_; // the server's bytes of each name stored this run
};
