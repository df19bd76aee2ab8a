#pragma once
// Which recipe kinds are not published to which stores: a grid of store
// numbers against recipe kinds, stored in PUBLIMIT.
#include <QDialog>
#include <optional>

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
    // The store number an answer of 追加 asks for: the whole text read as a
    // number (full-width digits and grouping commas taken), to the nearest
    // whole number (halves to even). nullopt for an empty answer, which asks
    // for nothing, and, with the refusal in why, for a text that is no
    // number or a number outside 1 to 2147483647 (the store column holds 32
    // bits; 0 and below name no store).
    static std::optional<int> StoreNumber(const QString& answer, QString* why = nullptr);
    static constexpr int kStoreMin = 1;
    static constexpr int kStoreMax = 2147483647;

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
