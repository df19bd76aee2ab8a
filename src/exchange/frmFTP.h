#pragma once
// The market-price download: lists the markets of the market-price server,
// fetches the CSV files of the ticked ones into the local market-price folder
// and imports them.
#include "exchange/FtpClient.h"
#include "exchange/Shikyou.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmFTP : public QDialog, public basFile::ShikyouProgress {
    Q_OBJECT
  public:
    explicit frmFTP(QWidget* parent = nullptr);

    // Each shows its line at once, repainting it without running the event loop.
    void DispMsg(const QString& text) override;
    void DispMsg2(const QString& text) override;

    // Connecting at load, or a run in progress: the window cannot close.
    bool busy() const { return busy_; }

    QListWidget* List1 = nullptr;
    QPushButton* cmdRead = nullptr;
    QPushButton* cmdSelAll = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblMsg = nullptr;
    QLabel* lblMsg2 = nullptr;

  public slots:
    void reject() override;

  protected:
    void done(int r) override;

  private:
    void connectList();
    void cmdReadClick();
    // Returns false when the run failed (the failure lines are shown).
    bool fetchMarkets();
    // The failure lines; market names the market the run stopped in.
    void showFailure(const FtpError& e, const QString& market = QString());

    FtpClient ftp_;
    bool busy_ = true;
    bool running_ = false; // a 読み込み run, which 中止 stops
    bool abort_ = false;
};
