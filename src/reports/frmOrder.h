#pragma once
// The order-sheet window ("発注表作成 [Excel]"): a period, recipe kinds and
// suppliers; the ordered lines go per supplier into a workbook made from our
// template, which opens in the desktop's spreadsheet application. The
// opener creates it, calls SetDt, exec()s it and deletes it.
#include "ui/common/DateBox.h"

#include <QDate>
#include <QDialog>
#include <QVector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmOrder : public QDialog {
    Q_OBJECT
  public:
    explicit frmOrder(QWidget* parent = nullptr);

    // md 0: the seven days from dt, no kind ticked; otherwise the day dt
    // with kind kd ticked.
    void SetDt(const QDate& dt, int md, int kd);
    // Short name of a kind; "" when unknown.
    QString GetKindName2(int kind) const;
    // Ticked kinds in list order.
    QVector<int> TickedKinds() const;

    basSub::DateBox* DTPicker1[2] = {};
    QListWidget* lstKind = nullptr;
    QListWidget* lstShiire = nullptr;
    QPushButton* cmdSSelectAll = nullptr;
    QVector<QRadioButton*> optOutForm;
    QCheckBox* chkShiyou = nullptr;
    QLabel* lblProg = nullptr;
    QPushButton* cmdExec = nullptr;
    QPushButton* cmdCancel = nullptr;

  public slots:
    void done(int r) override;

  private:
    void fitDateBoxes(QLabel* tilde);
    void LoadShiire();
    void cmdExec_Click();
    void setProg(const QString& text);
    void idle();

    QDate start_, end_;
    QVector<int> kindIds_;
    QVector<QString> kindNames2_;
};
