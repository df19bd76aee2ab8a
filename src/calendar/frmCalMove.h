#pragma once
// Asks where the day's recipe goes: a recipe kind, a day, and move or copy.
// The opener sets kind and MDate, exec()s the dialog and reads Tag ("-1"
// cancel, "0" move, "1" copy), MDate and kind after it hid itself.
#include <QDate>
#include <QDialog>
#include <QString>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;

class frmCalMove : public QDialog {
    Q_OBJECT
  public:
    explicit frmCalMove(QWidget* parent = nullptr);

    // The destination kind: item data of the selected recipe kind.
    int kind() const;
    void setKind(int id);
    // The destination day shown in the month view.
    QDate MDate() const;
    void setMDate(const QDate& d);

    QString Tag = QStringLiteral("-1");

    QLabel* Label1[2] = {nullptr, nullptr};
    QComboBox* comboRecipe = nullptr;
    QCalendarWidget* MonthView1 = nullptr;
    QPushButton* cmdMove = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdClose = nullptr;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // True (after its message) when the chosen day is a Sunday.
    bool CheckSunday();
    void finish(const QString& tag);
};
