#pragma once
// Asks for one line of text under a prompt. The opener sets the caption,
// Label1 and Text1, exec()s it, and takes Text1 when Tag is "1".
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmInput : public QDialog {
    Q_OBJECT
  public:
    explicit frmInput(QWidget* parent = nullptr);

    QString Tag = QStringLiteral("0");
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
