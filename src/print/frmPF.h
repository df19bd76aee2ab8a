#pragma once
// The weekly menu pamphlet ("PPRINT"): the recipe names and calories of one
// recipe kind from Monday to Saturday of a week, beside a picture the user
// chooses, printed on one A5 landscape page without a preview. The opener
// calls SetTitle, then SetDate, exec()s the window and deletes it once it has
// hidden itself.
#include "print/PrintDoc.h"
#include "ui/common/PlacedDialog.h"

#include <QDate>
#include <QDialog>
#include <QString>

class ClickLabel;
class PictureHolder;
class QCalendarWidget;
class QLabel;
class QPushButton;

class frmPF : public PlacedDialog {
    Q_OBJECT
  public:
    explicit frmPF(QWidget* parent = nullptr);
    ~frmPF() override;

    // The recipe kind's name (the title) and identifier.
    void SetTitle(const QString& ss, int knd);
    // Shows the week of dt (a Sunday: the week after it).
    void SetDate(const QDate& dt);
    QDate Monday() const { return monday_; }
    // The document of the last print (tests).
    const Print::PrintDoc& Doc() const { return doc_; }

    static constexpr int kDays = 6;
    QLabel* lblTitle = nullptr;
    ClickLabel* lblRange = nullptr;
    QLabel* lblDate[kDays] = {};
    QLabel* lblRname[kDays] = {};
    QLabel* lblEnergy[kDays] = {};
    PictureHolder* LEAD1 = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPic = nullptr;
    QPushButton* cmdEnd = nullptr;
    QCalendarWidget* MonthView1 = nullptr;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void LoadWeek(const QDate& monday);
    void SetDay(int i, const QString& name, int calories);
    void ShowMonthView();
    void cmdPic_Click();
    void cmdPrint_Click();
    bool Draw();

    int kind_ = 0;
    QDate monday_;
    Print::PrintDoc doc_;
    bool dying_ = false;
};
