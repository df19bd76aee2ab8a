#pragma once
// Reference cost dialog: a recipe kind's cost targets in a one-column cost
// table, with the rice cost derived from price per kilogram, serving weight
// and cooking increase rate. The opener writes the kind's record into column
// 1 and sets the three rice values, exec()s it, and when Tag is "1" reads
// column 1 and the three values back.
#include "calc/Genka.h"
#include "ui/common/PlacedDialog.h"

#include <QDialog>
#include <QString>
#include <optional>

class Grid;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class frmGenka : public PlacedDialog {
    Q_OBJECT
  public:
    explicit frmGenka(QWidget* parent = nullptr);

    QString Tag = QStringLiteral("0");

    // Recomputes the rice cost and the target ratio and rewrites column 1.
    void CalcGHTK();
    Money KMFUE() const;
    void setKMFUE(Money v);
    Money KMTAN() const;
    void setKMTAN(Money v);
    Money KMWEI() const;
    void setKMWEI(Money v);

    Grid* VSFlexGrid1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1[3] = {};
    QLineEdit* txtGHTK = nullptr;
    QLineEdit* txtGHMO = nullptr;
    QLineEdit* txtGHFU = nullptr;
    QFrame* Shape1 = nullptr;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    std::optional<Money> typedValue(const QLineEdit* box, const QString& text, QString* why) const;
    std::optional<Money> reading(const QLineEdit* box, QString* why) const;
    Money boxValue(const QLineEdit* box) const;
    static void setBox(QLineEdit* box, Money v, const QString& canonical);
    void refuse(QLineEdit* box, const QString& why);
    void validate(QLineEdit* box);
    void afterEdit(int row, int col);

    bool checking_ = false; // a refusal is being shown
};

namespace basGenka {
// The target material ratio of a record: (side dish + rice + seasoning) over
// the set price without tax, rounded half up to three decimals; unchanged
// when the set price or the price without tax is 0 or below.
void CalcTargetRate(GenkaRec& rec);
// Servings per kilogram of rice and the rice cost per serving, both cut to
// two decimals; false (nothing changed) when a divisor is 0 or below.
bool CalcRiceCost(Money fue, Money wei, Money tan, Money& kome);
} // namespace basGenka
