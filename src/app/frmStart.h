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

    // Opens a new half-month calendar modally: at date when it is valid, else
    // at today's half month (its first tick fills it). A screen too small for
    // the calendar ends the program: the start window closes.
    void OpenCalendar(const QDate& date = QDate());

  protected:
    void paintEvent(QPaintEvent* e) override;
    void done(int r) override;

  private:
    // "今日の献立": today's view on today, then the calendar at the day it
    // hands back.
    void openToday();

    QLabel* Image1 = nullptr;
    QLabel* ImageHanko = nullptr;
    QPushButton* cmdMent = nullptr;
    QPushButton* cmdToday = nullptr;
    QPushButton* cmdWeek = nullptr;
    QPushButton* cmdEnd = nullptr;
};
