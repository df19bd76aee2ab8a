#pragma once
// Asks for one day on a month calendar. The opener sets dt, exec()s the
// dialog, and reads dt when Tag is "1".
#include <QDate>
#include <QDialog>
#include <QString>

class QCalendarWidget;
class QPushButton;

class frmDate : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QDate dt READ dt WRITE setDt)
  public:
    explicit frmDate(QWidget* parent = nullptr);

    QDate dt() const;
    void setDt(const QDate& d);

    QString Tag;
    QCalendarWidget* MonthView1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void ok();
    void cancel();
};
