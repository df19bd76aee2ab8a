#pragma once
// Fixed dishes per recipe kind: the dishes a new recipe of a kind starts
// with, in order, one of them ticked as the kind's rice dish. The opener
// creates it, exec()s it and deletes it.
#include "ui/common/GuardedDialog.h"

#include <QString>
#include <QVector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace basKotei {

struct Item {
    int kid = 0;
    QString name; // "" when the dish row is gone
    bool kome = false;
};

QVector<Item> Load(int rtype);
// Rewrites the kind's rows (ODR 0, 1, ... in list order) in one transaction.
void Save(int rtype, const QVector<Item>& items);
QString DishName(int kid);

} // namespace basKotei

class frmKotei : public GuardedDialog {
    Q_OBJECT
  public:
    explicit frmKotei(QWidget* parent = nullptr);
    ~frmKotei() override;

    bool changed() const { return changed_; }
    bool isModified() const override { return changed_; }
    // The rows as shown.
    QVector<basKotei::Item> items() const;
    // The kind whose rows the list holds (0 when none).
    int listKind() const { return listKind_; }

    QComboBox* comboRecipe = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdDel = nullptr, *cmdUp = nullptr, *cmdDown = nullptr;
    QPushButton *cmdCancel = nullptr, *cmdOk = nullptr;

  private:
    void LoadKotei();
    void onKindChosen(int index);
    void onAdd();
    void onDel();
    void SwapItem(int r);
    void onTick(QListWidgetItem* it);
    void onOk();
    void appendRow(const basKotei::Item& item);

    bool changed_ = false;
    int applying_ = 0;
    int listKind_ = 0;
    int listIndex_ = -1;
};
