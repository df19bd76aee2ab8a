#pragma once
// The recipe comment dialog: one free text. The opener sets VV, shows the
// dialog modally, reads Tag ("1" 決定, "0" 取消) and VV, then deletes it.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmKMemo : public QDialog {
    Q_OBJECT
  public:
    explicit frmKMemo(QWidget* parent = nullptr);

    // The comment as stored: lines joined by CR LF.
    QString VV() const;
    void setVV(const QString& text);

    // "1" after 決定, "0" after 取消, "" until one of them is pressed.
    QString Tag;

    QPlainTextEdit* Text1;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

  protected:
    // No control box: only the two buttons end the dialog.
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}
};
