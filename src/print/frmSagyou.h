#pragma once
// The work-instruction editor ("作業指示表") of one stored recipe: the kitchen
// texts that the work-instruction sheet prints, beside the batch counts,
// serving weights and quantities for the planned servings. Its edits are
// stored without asking when it prints or closes. The opener calls SetID,
// shows it modally and destroys it afterwards.
#include "print/SagyouData.h"

#include <QDialog>
#include <memory>

class Grid;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class clsExtTexts;

class frmSagyou : public QDialog {
    Q_OBJECT
  public:
    explicit frmSagyou(QWidget* parent = nullptr);
    ~frmSagyou() override;

    // Loads the recipe and fills the window; once, before it is shown.
    void SetID(int id);

    const Sagyou::SagyouData& Data() const { return data_; }

    QLabel* lblDate;
    QLabel* lblKind;
    QLabel* lblSyoku;
    QFrame* Frame1;
    QCheckBox* chkWaku;
    QLabel* lblTantou;
    QLineEdit* txtTantou;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;
    Grid* VSFlexGrid1;
    QFrame* Frame2;
    QLabel* lblMori;
    QPlainTextEdit* txtMori;
    QPushButton* cmdAjiNull;
    QLabel* lblTitle1;
    QLineEdit* txtTitle1;
    QLabel* lblTitle2;
    QLineEdit* txtTitle2;

  protected:
    void done(int r) override;
    // The close box and Esc close as 閉じる does.
    void reject() override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void buildControls();
    void setupGrid();
    void SetGrid();
    void SetGroup(int line);
    void SetRow(int line, const Sagyou::Group& g);
    void onAfterEdit(int row, int col);
    Sagyou::Texts texts() const;
    // Stores the edits; false (after saying so) when the database refused.
    bool SaveData();
    void Print();
    void Close();
    void AjiNull();

    Sagyou::SagyouData data_;
    std::unique_ptr<clsExtTexts> ext_;
    // Distances kept from the design when the window follows a resize.
    int gridRightGap_ = 0;
    int gridBottomGap_ = 0;
    int frame1RightGap_ = 0;
    int frame2BottomGap_ = 0;
};
