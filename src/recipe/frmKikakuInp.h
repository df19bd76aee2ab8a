#pragma once
// Grade dialog: unit, price text, grade and maker of one
// recipe line, with the head office's values beside them for comparison.
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class clsExtTexts;

class frmKikakuInp : public QDialog {
    Q_OBJECT
  public:
    explicit frmKikakuInp(QWidget* parent = nullptr);
    ~frmKikakuInp() override;

    QString Zrk() const;
    void setZrk(const QString& t);
    QString Zrt() const;
    void setZrt(const QString& t);
    QString Zrn() const;
    void setZrn(const QString& t);
    QString Zmk() const;
    void setZmk(const QString& t);
    void setHZrk(const QString& t);
    void setHZrt(const QString& t);
    void setHZmk(const QString& t);
    void setTtl(const QString& name);

    // "1" after 決定, "0" after 取消, "" until one of them is pressed.
    QString Tag;

  protected:
    // No close box: only the two buttons end the dialog.
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

  private:
    QLineEdit* txtKtani;
    QLineEdit* txtKtanka;
    QLineEdit* txtKikaku;
    QLineEdit* txtKmaker;
    QLabel* lblHB;
    QLineEdit* txtHKtanka;
    QLineEdit* txtHKikaku;
    QLineEdit* txtHKmaker;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    std::unique_ptr<clsExtTexts> etexts_;
};
