#pragma once
// "献立2": the dish editor's second page, editing the four long texts, the
// batch amount with its trays, and the picture. It keeps nothing itself: the
// opener hands the values in and takes them back only when ModiFlag is set.
#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PictureHolder;
class clsExtTexts;

class frmDishoraSub : public QDialog {
    Q_OBJECT
  public:
    explicit frmDishoraSub(QWidget* parent = nullptr);
    ~frmDishoraSub() override;

    QString Make() const;
    void setMake(const QString& s);
    QString Kumi() const;
    void setKumi(const QString& s);
    QString Adv() const;
    void setAdv(const QString& s);
    QString Deki() const;
    void setDeki(const QString& s);
    float Wpp() const;
    void setWpp(float v);
    float Np() const;
    void setNp(float v);
    QImage BMP() const;
    void setBMP(const QImage& img);
    bool ModiFlag() const;
    // The picture was imported or cleared on the page.
    bool PictureModified() const { return picModi_; }
    void ClrModiFlag();

    std::array<QLabel*, 4> txtLabel{};
    std::array<QLabel*, 3> Label1{};
    QPlainTextEdit *txtMake = nullptr, *txtDeki = nullptr, *txtAdv = nullptr, *txtKumi = nullptr;
    QLineEdit *txtWpp = nullptr, *txtNp = nullptr;
    PictureHolder* LEAD1 = nullptr;
    QPushButton *cmdPic = nullptr, *cmdPicDel = nullptr, *cmdCancel = nullptr, *cmdClose = nullptr;

  public slots:
    void done(int r) override;
    void reject() override;

  private:
    void hidePage();
    std::unique_ptr<clsExtTexts> ext_;
    bool picModi_ = false;
    float wpp_ = 0, np_ = 0; // the amounts handed in
};
