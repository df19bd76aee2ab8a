#pragma once
// Editor of the calendar message (gMsgMemo, stored in SYSMEMO row 1).
// "設定" stores the text and closes; "取消" and the close box close without
// changes.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmMemo2W : public QDialog {
    Q_OBJECT
  public:
    explicit frmMemo2W(QWidget* parent = nullptr);

    QPlainTextEdit* txtMemo = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

  public slots:
    void done(int r) override;

  private:
    void store();
    bool placed_ = false;
};
