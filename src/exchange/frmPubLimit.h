#pragma once
// Which recipe kinds are not published to which stores: a grid of store
// numbers against recipe kinds, stored in PUBLIMIT.
#include <QDialog>

class Grid;
class QLabel;
class QPushButton;

class frmPubLimit : public QDialog {
    Q_OBJECT
  public:
    explicit frmPubLimit(QWidget* parent = nullptr);

    // The grid row (from 1) of the store number, 0 when none.
    int FindMiseRow(int mno) const;
    void LoadPubLimit();
    // The store number an answer of 追加 asks for: the number the text begins
    // with, to the nearest whole number (halves to even); 0 for anything
    // that is no number or lies beyond 32 bits.
    static int StoreNumber(const QString& answer);

    QLabel* Label1 = nullptr;
    Grid* VSFlexGrid1 = nullptr;
    QPushButton* cmdReg = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdAdd = nullptr;

  private:
    void cellClick(int row, int col);
    void mark(int row, int col, bool on);
    int addRow(int mno);
    void cmdAddClick();
    void cmdRegClick();
};
