#pragma once
// Asks for one line of text under a prompt. The opener sets the caption,
// Label1 and Text1, exec()s it, and takes Text1 when Tag is "1".
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmInput : public QDialog {
    Q_OBJECT
  public:
    explicit frmInput(QWidget* parent = nullptr);

    QString Tag = QStringLiteral("0");
    // Set by an opener that takes only some answers: the refusal of a text
    // (empty to accept). OK with a refused text shows it and keeps the
    // dialog open, the text selected for correction.
    std::function<QString(const QString&)> Check;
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
