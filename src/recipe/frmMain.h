#pragma once
// The recipe editor: one recipe of one kind and day (or special-order number)
// as dish groups of ingredient lines in a grid of three display types, with
// servings, the cost table against the kind's targets, the nutrition strip,
// a picture and a comment. The window shows a RecipeDoc and routes every
// change to it.
//
// Opener's contract: make the window, set CurCode to the recipe's id, or to
// -1 and then SetDef(date, kind, number); exec(); read CurCode (-1 after
// 閉じる, the deleted id after 削除); delete the window.
#include "recipe/RecipeDoc.h"
#include "ui/common/GuardedDialog.h"

#include <QDialog>
#include <QVector>
#include <memory>
#include <optional>

class Grid;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class clsEtext;
class clsExtTexts;
class PictureHolder;

class frmMain : public GuardedDialog {
    Q_OBJECT
  public:
    // Column roles of the ingredient grid; -1 when the layout lacks one.
    struct ColMap {
        int name = 0, mori = 1, zai = 2, qty = 3, haki = 4, prep = 5, price = 6, ktani = 7, ktanka = 8,
            kikaku = 9, maker = 10, shikomi = 11, toujitsu = 12, info = 13, siire = 12, total = -1, sum = -1;
    };

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- The opener's members
    int CurCode() const { return doc_.CurCode; }
    void setCurCode(int id);
    void SetDef(const QDate& dt, int rtype, int sno);

    // ---- State for the other parts and for tests
    RecipeDoc& Doc() { return doc_; }
    const RecipeDoc& Doc() const { return doc_; }
    bool Modified() const;
    bool isModified() const override { return Modified(); }
    const ColMap& Cols() const { return col_; }
    int DispType() const { return doc_.DispType; }
    QString SijouName;

    // ---- Redraws
    void ShowHeader();
    void SetGridLayout();
    void ShowList();
    void ShowGrp(int i);
    void ShowGenka();
    void ShowOkazuWei();
    void ShowEiyou();
    void ShowDishEiyou(int row);
    // Line index of the grid's current row (-1 on the header or without lines).
    int CurLine() const;

    // ---- Controls (objectName = member name)
    QLabel* lblDate = nullptr;
    QLabel* Label1[5] = {};
    QComboBox* comboRecipe = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblEiyouSub = nullptr;
    QLabel* lblEsubGuid[2] = {};
    QLabel* lblCal = nullptr;
    QLabel* lblNacl = nullptr;
    QPushButton* cmdMemo = nullptr;
    QLabel* picIcon = nullptr;
    QGroupBox* Frame3 = nullptr;
    QVector<QRadioButton*> optHyouji;
    QGroupBox* Frame2 = nullptr;
    QVector<QRadioButton*> optQT;
    QLineEdit* txtQT = nullptr;
    QLineEdit* txtQT2 = nullptr;
    QLineEdit* txtOkw = nullptr;
    Grid* VSFlexGrid2 = nullptr;
    QPushButton* cmdPic = nullptr;
    QPushButton* cmdPicDel = nullptr;
    PictureHolder* LEAD1 = nullptr;
    Grid* VSFGEiyou = nullptr;
    Grid* VSFlexGrid1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdDishora = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdMori = nullptr;
    QPushButton* cmdSagyou = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdAddZ = nullptr;
    QPushButton* cmdDelZ = nullptr;
    QPushButton* cmdChgZ = nullptr;
    QPushButton* cmdDelAll = nullptr;
    QPushButton* cmdReg = nullptr;
    QPushButton* cmdClose = nullptr;

    // The icon strip (111 x 46) drawn at run time, and the rectangle of an
    // InfoFlg's icon in it.
    static QImage IconStrip();
    static QRect IconRect(int infoFlg);
    // Where an icon of the strip goes in a cell (1 px margin, never enlarged).
    static QRect IconTarget(const QRect& cell, int infoFlg);
    // The tooltip of a grid cell as the mouse would set it.
    QString CellTip(int row, int col) const;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void discarded() override;

  private:
    void writeRows(int a, int b, int onlyGrp);
    void buildControls();
    void updateCommands();
    void showControls(); // doc -> servings, name, picture
    void onKindActivated(int index);
    void onDispType();
    void onQtMode();
    void onQtEdited();
    void qtValidate();
    void qt2Validate();
    void onCostEdit(int row, int col);
    void onGridEdit(int row, int col);
    void ChkCellEdit(int row, int col, bool* cancel);
    void onStartEdit(int row, int col, QString* text);
    void onValidateEdit(int row, int col, QString* text, bool* cancel);
    void onMouseMoveCell(int row, int col);
    void onGridClick(int row, int col);
    void onGridDblClick(int row, int col);
    void onCurrentCell(int row, int col);
    void setRowEditable(int r);
    void applyMerges();
    void SetGridRow(int i, int a, int b, int d, const QString& s);
    void afterLinesChanged(bool cost);

    void Register();
    // A register refused with nothing stored, in the "エラー" box.
    void showRefusal(const DocResult& res);
    void Delete();
    void AddDishes();
    void DelDish();
    void Move(bool up);
    void DishMaster();
    void AddZai();
    void ChgZai();
    void DelZai();
    void Print();
    void Sagyou();
    void Mori();
    void PicImport();
    void PicClear();
    void PicZoom();
    void Memo();
    bool askRegisterFirst();
    void syncTexts(); // text boxes -> doc
    // The count in a servings box, when the box accepts its text.
    static std::optional<int> typedCount(const clsEtext* box);

    RecipeDoc doc_;
    std::unique_ptr<clsExtTexts> ext_;
    clsEtext* qtText_ = nullptr;  // txtQT's wrapper
    clsEtext* qt2Text_ = nullptr; // txtQT2's wrapper
    std::optional<int> qtBefore_; // the count before the typing in txtQT, until taken
    ColMap col_;
    int baseWidth_ = 0, baseHeight_ = 0, baseFrameTop_ = 0, baseGridHeight_ = 0;
    bool filling_ = false;
    int drawing_ = 0;
    int tipRow_ = 0, tipCol_ = 0;
    struct Drawing;
    QImage strip_;
};
