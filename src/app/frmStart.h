#pragma once
// The first window: settings, today's menu, the two-week calendar, close.
// Start-up shows it modally and ends the program when it closes.
#include <QDialog>

class QLabel;
class QPushButton;

class frmStart : public QDialog {
    Q_OBJECT
  public:
    explicit frmStart(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void done(int r) override;

  private:
    QLabel* Image1 = nullptr;
    QLabel* ImageHanko = nullptr;
    QPushButton* cmdMent = nullptr;
    QPushButton* cmdToday = nullptr;
    QPushButton* cmdWeek = nullptr;
    QPushButton* cmdEnd = nullptr;
};
