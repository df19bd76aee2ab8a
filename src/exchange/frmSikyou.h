#pragma once
// Five market quotations of one ingredient (read only).
#include <QDialog>

class Grid;
class QPushButton;

class frmSikyou : public QDialog {
    Q_OBJECT
  public:
    explicit frmSikyou(QWidget* parent = nullptr);
    // Fills the window for the ingredient zid named snm; an ingredient that
    // does not exist leaves it unfilled.
    void SetID(int zid, const QString& snm);

    Grid* VSFlexGrid1 = nullptr;
    QPushButton* cmdClose = nullptr;

  protected:
    void done(int r) override;
};
