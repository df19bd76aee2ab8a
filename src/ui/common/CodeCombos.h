#pragma once
// Choosers filled from the code tables: combo boxes and list boxes carry the
// row's ID as item data (Qt::UserRole); the drop-down list control xDrop
// carries a text, an item data and a colour per item.
#include "data/CodeTables.h"

#include <QComboBox>
#include <QString>

class QListWidget;

// Drop-down list whose items show their colour as background.
class xDrop : public QComboBox {
    Q_OBJECT
  public:
    explicit xDrop(QWidget* parent = nullptr);

    void Clear();
    void AddItem(const QString& text, int itemData, int color);
    int ListCount() const { return count(); }
    // -1 when nothing is selected.
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int i);
    void ClearSelection() { setListIndex(-1); }
    int ItemData(int i) const;
    int ItemColor(int i) const;
    // Selects the first item whose item data equals value; false when none.
    bool SelectByData(int value);

  private:
    void showSelectedColour();
};

namespace basFile {

void SetKindCombo(TblKind kind, QComboBox* combo);
void SetSubKindCombo(TblKind kind, QComboBox* combo, int parentId);
void SetBunCombo(QComboBox* parentCombo, TblKind parentKind, QComboBox* childCombo, TblKind childKind,
                 int childId);
void SetKindList(TblKind kind, QListWidget* list);
void SetKindDrop(TblKind kind, xDrop* drop);

} // namespace basFile

namespace basSub {
// Clears the selection, then selects the first item carrying value (none
// stays selected when no item does).
void SetListByData(xDrop* drop, int value);
} // namespace basSub
