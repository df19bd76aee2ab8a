#pragma once
// The master-list chooser: which food groups (ingredient list, "基本" or
// "栄養") or main dish classes (dish list) print. Printing builds the whole
// document in the list preview of the mode through the list-preview protocol,
// then shows the preview; the preview is kept (with the printer chosen) until
// the chooser closes.
#include "print/ListPrev.h"

#include <QDialog>
#include <QVector>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class frmZPrint : public QDialog {
    Q_OBJECT
  public:
    explicit frmZPrint(QWidget* parent = nullptr);
    ~frmZPrint() override;

    // 0 ingredient master list, 1 dish master list.
    void Mode(int md);
    int CurrentMode() const { return mode_; }
    ListPrev* Preview() const { return prev_.get(); }

    // Makes the list preview of a mode (tests put a fake here).
    std::function<std::unique_ptr<ListPrev>(int md, QWidget* owner)> makePreview;

    QLabel* lblList = nullptr;
    QListWidget* lstGun = nullptr;
    QPushButton* cmdSelAll = nullptr;
    QPushButton* cmdFreeAll = nullptr;
    QVector<QRadioButton*> optType;
    QPushButton* cmdSetup = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdEnd = nullptr;
    QLabel* lblWork = nullptr;

  protected:
    void done(int r) override;

  private:
    void cmdSelAll_Click();
    void cmdFreeAll_Click();
    void cmdSetup_Click();
    void cmdPrint_Click();
    ListPrev* preview();
    void unload();

    int mode_ = 0;
    std::unique_ptr<ListPrev> prev_;
    bool unloaded_ = false;
};
