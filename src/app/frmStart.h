#pragma once
// The first window: settings, today's menu, the two-week calendar, close.
// Start-up shows it modally and ends the program when it closes.
#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

class frmStart : public QDialog {
    Q_OBJECT
  public:
    explicit frmStart(QWidget* parent = nullptr);

  signals:
    // Today's view handed back a day: the calendar opens at it.
    void calendarAt(const QDate& day);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void done(int r) override;

  private:
    // "今日の献立": today's view on today, then the calendar at the day it
    // hands back.
    void openToday();
    void openCalendarAt(const QDate& day);

    QLabel* Image1 = nullptr;
    QLabel* ImageHanko = nullptr;
    QPushButton* cmdMent = nullptr;
    QPushButton* cmdToday = nullptr;
    QPushButton* cmdWeek = nullptr;
    QPushButton* cmdEnd = nullptr;
};
