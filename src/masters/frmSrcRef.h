#pragma once
// The where-used search: lists the recipes and dishes that use an ingredient,
// or the recipes that hold a dish. Created by the selection list for one
// search, shown modally and deleted.
#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmSrcRef : public QDialog {
    Q_OBJECT
  public:
    explicit frmSrcRef(QWidget* parent = nullptr);

    // md 0: ingredient id (with the target choice), else dish id; nm is the
    // title. Searches at once.
    void SetID(int md, int id, const QString& nm);
    void RefZai();
    void RefDish();

    QLabel* lblTitle = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optKnd0 = nullptr; // レシピ
    QRadioButton* optKnd1 = nullptr; // 献立マスター
    QPushButton* cmdClose = nullptr;
    QListWidget* List1 = nullptr;

  protected:
    void done(int r) override;

  private:
    void fill(const QStringList& lines);
    int id_ = 0;
};
