#pragma once
// Busy window shown while the database is brought up to date at start-up.
#include <QDialog>

class QLabel;

class frmWorking : public QDialog {
    Q_OBJECT
  public:
    explicit frmWorking(QWidget* parent = nullptr);

    // Routes the schema upgrade's busy window to a frmWorking (shown, painted
    // once, deleted at the end) and its messages to message boxes.
    static void installUpgradeHooks();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

  private:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};
