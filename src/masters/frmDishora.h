#pragma once
// The dish editor "献立": shows one DishDoc and routes every event to it. It
// is shown modally and leaves its show only by hiding; the opener reads
// CurCode, CloseMode and the recipe members afterwards.
#include "masters/DishDoc.h"
#include "ui/common/GuardedDialog.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Grid;
class PictureHolder;
class xDrop;
class clsExtTexts;

class frmDishora : public GuardedDialog {
    Q_OBJECT
  public:
    explicit frmDishora(QWidget* parent = nullptr);
    ~frmDishora() override;

    // What the texts page returns: changed (its ModiFlag) and its values.
    struct TextsPageResult {
        bool changed = false;
        QString make, kumi, adv, deki;
        float wpp = 0, np = 0;
        QImage picture;
        bool pictureChanged = false; // imported or cleared on the page
    };
    // The texts page "献立2" (frmDishoraSub unless replaced), run over the
    // editor with the current texts and picture; unset, 作り方等 is disabled
    // and Dmake does nothing.
    std::function<TextsPageResult(QWidget* parent, const DishDoc& doc)> textsPage;
    // Call after setting the function above or the window links.
    void updateCommands();

    // ---- Public members of the openers
    int CurCode() const { return doc_.CurCode; }
    void setCurCode(int id);
    void SetMode(int md, float vv);
    void setBunrui2(int id);
    void setBunrui(int id);
    void Dmake();
    int CloseMode() const { return doc_.CloseMode; }
    // gAdoptCnt as the selection list reads it once the editor hid.
    int AdoptedCount() const { return doc_.AdoptedCount(); }

    // Recipe editor members.
    void setPrnStr(const QString& s) { doc_.PrnStr = s; }
    void setShokuCnt(int n) { doc_.ShokuCnt = n; }
    void setKRV3(int n) { doc_.KRV3 = n; }
    int KRV3() const { return doc_.KRV3; }
    int AWmode() const { return doc_.GetAWmode(); }
    void setAWmode(int md);
    void SetListData(int zid, float wei, int wei2, int tekazu) { doc_.SetListData(zid, wei, wei2, tekazu); }
    void UpdateListData();
    int GetListCount() const { return doc_.GetListCount(); }
    void GetListData(int i, int& zid, float& wei, int& wei2, int& tekazu) const {
        doc_.GetListData(i, zid, wei, wei2, tekazu);
    }
    void setMakeText(const QString& s) { doc_.MakeText = s; }
    void setDekiText(const QString& s) { doc_.DekiText = s; }
    void setKumiText(const QString& s) { doc_.KumiText = s; }
    void setAdvText(const QString& s) { doc_.AdvText = s; }
    void setWpp(float v) { doc_.Wpp = v; }
    void setNp(float v) { doc_.Np = v; }
    void setShikomi(const QString& s);
    void setToujitsu(const QString& s);
    QString MakeText() const { return doc_.GetMakeText(); }
    QString DekiText() const { return doc_.GetDekiText(); }
    QString KumiText() const { return doc_.GetKumiText(); }
    QString AdvText() const { return doc_.GetAdvText(); }
    float Wpp() const { return doc_.GetWpp(); }
    float Np() const { return doc_.GetNp(); }
    QString Shikomi() const;
    QString Toujitsu() const;

    // The state behind the window (tests and printing read it).
    const DishDoc& doc() const { return doc_; }
    bool Modified() const;
    bool isModified() const override { return Modified(); }

    // Commands (the buttons' clicks).
    void ShowList();
    void ShowTotal();
    void AddZai();
    void DelZai();
    void MoveUp();
    void MoveDown();
    void CopyLines();
    void PasteLines();
    void AdjustWeight();
    void AdjustPrice();
    void PicImport();
    void PicClear();
    // イラスト編集: the tool on a copy of the dish picture.
    void EditIllust();
    // 印刷: the card of the current values, through the window link of the
    // mode (dishCard, recipeDishCard in mode 2).
    void PrintDish();
    void Adopt();
    void RegisterDish(bool asNew);
    void Close();

    // Controls, named as the design names them.
    std::array<QLabel*, 13> Label1{};
    QLineEdit *txtNo = nullptr, *txtName = nullptr, *txtPname = nullptr;
    QComboBox *combKind2 = nullptr, *combKind = nullptr;
    xDrop *xDrop1 = nullptr, *xDrop2 = nullptr;
    QCheckBox *chkEntry = nullptr, *chkKosu = nullptr, *chkWcont = nullptr;
    QLineEdit *txtEntryQT = nullptr, *txtSubW = nullptr, *txtSubK = nullptr;
    QLabel *lblNbun = nullptr, *lblNtan = nullptr;
    Grid* VSFlexGrid1 = nullptr;
    QGroupBox* frame = nullptr;
    QLineEdit *txtQnin = nullptr, *txtMW = nullptr, *txtMM = nullptr;
    QPushButton *cmdAdjW = nullptr, *cmdAdjK = nullptr;
    PictureHolder *LEAD1 = nullptr, *LEAD2 = nullptr, *LEAD3 = nullptr;
    QPushButton *cmdImg = nullptr, *cmdPic = nullptr, *cmdPicDel = nullptr;
    QPlainTextEdit *txtShikomi = nullptr, *txtToujitsu = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdDel = nullptr, *cmdUp = nullptr, *cmdDown = nullptr;
    QPushButton *cmdCopy = nullptr, *cmdPaste = nullptr, *cmdOpt = nullptr, *cmdPrint = nullptr;
    QPushButton *cmdReg = nullptr, *cmdAddNew = nullptr, *cmdOk = nullptr, *cmdClose = nullptr;

  protected:
    void discarded() override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildControls();
    void showDish();
    void showClasses();
    void showPictures();
    void syncTexts();
    void SetGridRow(int i, int n);
    void onValidateEdit(int r, int c, QString* t, bool* cancel);
    void onAfterEdit(int r, int c);
    void onMouseMoveCell(int r, int c);
    void zoom(PictureHolder* h, const QString& title);

    DishDoc doc_;
    std::unique_ptr<clsExtTexts> ext_;
    bool filling_ = false;
    int tipRow_ = -1, tipCol_ = -1;
};
