#pragma once
// The summary window ("集計表"): one recipe kind over a week or a month, as
// costs or as nutrients, written into a new workbook that opens in the
// desktop's spreadsheet application. The opener calls SetDate, then SetType,
// exec()s it and deletes it.
#include "reports/SumData.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPushButton;
class QRadioButton;

class frmSumXL : public QDialog {
    Q_OBJECT
  public:
    explicit frmSumXL(QWidget* parent = nullptr);

    // The reference day; the period follows it and the range option.
    void SetDate(const QDate& dt);
    // The kind to summarise and its name.
    void SetType(int idx, const QString& str);
    const SumXL::Period& period() const { return period_; }

    QLabel* lblType = nullptr;
    QLabel* lblRange = nullptr;
    QVector<QRadioButton*> optTarget;
    QVector<QRadioButton*> optRange;
    QPushButton* cmdExec = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblProg = nullptr;

  public slots:
    void done(int r) override;

  private:
    void SetRange();
    void cmdExec_Click();
    void setProg(const QString& text);
    void idle();

    QDate day_;
    int kind_ = 0;
    QString kindName_;
    SumXL::Period period_;
};
