#pragma once
// "レシピ印刷": the paper of a recipe sheet and, for A4 landscape, the dish
// groups printed; builds the sheet and shows its preview.
#include <QDialog>
#include <QVector>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmRPSetup : public QDialog {
    Q_OBJECT
  public:
    explicit frmRPSetup(QWidget* parent = nullptr);

    // The recipe printed; empties the list.
    void SetID(int id);
    // One dish group: the dish's name and its group number.
    void SetList(const QString& ss, int id);

    QGroupBox* Frame1 = nullptr;
    QVector<QRadioButton*> optPaper;
    QListWidget* List1 = nullptr;
    QPushButton* cmdSelAll = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void optPaper_Click(int index);
    void cmdSelAll_Click();
    void cmdPrint_Click();

    int id_ = 0;
};
