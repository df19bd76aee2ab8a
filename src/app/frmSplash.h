#pragma once
// Shown while the start window loads: the artwork, the version and a notice.
#include <QDialog>

class QLabel;

class frmSplash : public QDialog {
    Q_OBJECT
  public:
    explicit frmSplash(QWidget* parent = nullptr);
    // "ﾊﾞｰｼﾞｮﾝ major.minor.revision" of the application's version.
    static QString VersionText();

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QLabel* lblVersion = nullptr;
};
