#pragma once
// The database-server values of the settings file (lines 20 to 23).
#include <QDialog>

class QLineEdit;
class QPushButton;

class frmSqlSvrSetup : public QDialog {
    Q_OBJECT
  public:
    explicit frmSqlSvrSetup(QWidget* parent = nullptr);

  private:
    void onOk();

    QLineEdit* txtSvrName = nullptr;
    QLineEdit* txtDBname = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassWord = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
