#pragma once
// Editor of one of the nine code tables: the rows as an ordered list of
// names with the extra values some tables carry. "登録" stores the whole
// table in one transaction; "取り消し" and the close box drop every change.
// The opener creates it, calls SetMode, exec()s it and deletes it.
#include "calc/Genka.h"
#include "data/CodeTables.h"
#include "ui/common/PlacedDialog.h"

#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class QComboBox;
class QTableWidget;
class QPushButton;
class QCheckBox;
class QLabel;
class QWidget;

struct KindItem {
    QString Text;
    int ID = -1;
    int BUN = 0;
    int COLOR = 0;
    GenkaRec Genka;
    QString NAME2;
    QString PIC;
    int KAMA = 0;
    int FLG = 0; // all 32 bits kept; the editor owns bit 1 only
};

struct KindGridItem {
    int ID = -1;
    int COLOR = 0;
    GenkaRec Genka;
    QString NAME2;
    QString PIC;
    int KAMA = 0;
    int FLG = 0;
};

class frmTouroku : public PlacedDialog {
    Q_OBJECT
  public:
    explicit frmTouroku(QWidget* parent = nullptr);

    void SetMode(int md);

    // The reference cost dialog that edits a recipe kind's targets; returns
    // false when cancelled. Set by the program where that dialog exists.
    using CostEditor = std::function<bool(QWidget* parent, GenkaRec& rec)>;
    // Replaces the reference cost dialog (tests); an empty function restores it.
    static void SetCostEditor(CostEditor f);

    // The kettle share typed into the prompt, read whole ("60%", "６０％"),
    // 0 to 100, halves to even; nullopt with the refusal in why (not a
    // number, or the range message).
    static std::optional<int> KamaEntry(const QString& text, QString* why);

    QComboBox* cboBun = nullptr;
    QTableWidget* VSFlexGrid1 = nullptr;
    QWidget* fraUpper = nullptr;
    QWidget* fraLower = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QCheckBox* chkBT = nullptr;
    QPushButton* cmdAlias = nullptr;
    QPushButton* cmdRef = nullptr;
    QPushButton* cmdColor = nullptr;
    QPushButton* cmdLogo = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOk = nullptr;

    const QVector<KindItem>& items() const { return items_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void ShowGrid();
    void ClrGrid();
    void MergeGrid();
    void appendGridRow(const QString& text, int color);
    void paintRow(int r);
    bool hasParentTable() const { return kind_ == 0 || kind_ == 2; }
    bool coloured() const { return kind_ == 2 || kind_ == 7 || kind_ == 8; }
    int currentViewRow() const;

    void onBunChosen(int index);
    void onAdd();
    void onDel();
    void onMove(int delta);
    void onOk();
    void onColor();
    void onAlias();
    void onLogo();
    void onRef();
    void onBT(bool on);
    void onCurrentChanged();

    int kind_ = 0;
    QVector<KindItem> items_;
    int selParent_ = 0;
    QVector<KindGridItem> view_;
    bool orphan_ = false;
    int marginRight_ = 0, marginBottom_ = 0, gridW_ = 0, gridH_ = 0;
};
