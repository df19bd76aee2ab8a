#pragma once
// Saves every dish picture (quality 80) and recipe picture (quality 50)
// again as a JPEG file, as the editors save them. "開始" starts a pass and
// reads "中止" while it runs.
#include <QDialog>

class QLabel;
class QPushButton;

class frmGzip : public QDialog {
    Q_OBJECT
  public:
    explicit frmGzip(QWidget* parent = nullptr);

    QLabel* LEAD1 = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdClose = nullptr;

    bool running() const { return running_; }
    bool stopRequested() const { return stop_; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void onStart();
    void process(const QString& path, int quality);

    bool running_ = false;
    bool stop_ = false;
};
