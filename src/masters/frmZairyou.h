#pragma once
// The ingredient editor: one ZMASTER row with names, class, units, factors,
// grade texts, prices, market price, supplier, colour and the 17
// nutrients. The opener creates it, calls setBunrui (new ingredient) or
// setCurCode (existing one), exec()s it and reads CurCode (-1: not saved).
#include "data/ZMaster.h"
#include "ui/common/GuardedDialog.h"

#include <QVector>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QGroupBox;
class Grid;
class clsExtTexts;

class frmZairyou : public GuardedDialog {
    Q_OBJECT
  public:
    explicit frmZairyou(QWidget* parent = nullptr);
    ~frmZairyou() override;

    // `Bunrui`: class of a new item.
    void setBunrui(int classId);
    // Loads row id and enables 上書登録.
    void setCurCode(int id);
    // After exec(): saved id, or -1.
    int CurCode() const { return curCode_; }

    // True when something would be lost by closing.
    bool isModified() const override;
    // Colour of the name field as stored (red in the low byte).
    int nameColor() const { return bcolor_; }
    int supplierId() const { return shiire_; }

    QLineEdit *txtName = nullptr, *txtPname = nullptr, *txtHakiR = nullptr, *txtBudom = nullptr;
    QLineEdit *txtKtani = nullptr, *txtKtanka = nullptr, *txtKikaku = nullptr, *txtKmaker = nullptr;
    QLineEdit *txtNaiyou = nullptr, *txtSouryou = nullptr, *txtSZcode = nullptr, *txtHan = nullptr;
    QLineEdit *txtIri = nullptr, *txtKakaku = nullptr, *txtKakakuW = nullptr, *txtScode = nullptr;
    QLineEdit *txtSikyou = nullptr, *txtTw = nullptr, *txtFue = nullptr;
    QComboBox *comboKind2 = nullptr, *comboKind = nullptr, *comboTani = nullptr, *comboSTani = nullptr;
    QLabel *lblShiire = nullptr, *lblSdate = nullptr, *lblKKG = nullptr, *lblEiyouGuide = nullptr;
    QVector<QRadioButton*> optKakaku;
    Grid *VSFlexGrid1 = nullptr, *VSFlexGrid2 = nullptr;
    QCheckBox* chkTrans = nullptr;
    QPushButton *cmdSiire = nullptr, *cmdColor = nullptr, *cmdAddNew = nullptr, *cmdRegist = nullptr,
                *cmdCancel = nullptr;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void discarded() override;
    void buildControls();
    void LoadZairyou(int id);
    void CanoEiyou();
    void showPriceKind(int kind);
    void onKind2Chosen(int index);
    void chooseColor();
    void chooseSupplier();
    void setNameColor(int color);
    bool CheckInput(bool addNew);
    ZMasterRow rowFromWindow() const;
    bool SaveZairyou(int target);
    void onAddNew();
    void onRegist();
    Grid* gridOf(int index, int& col) const;
    void onEiyouEdit(Grid* g, int col, QString* text, bool* cancel);

    int curCode_ = 0;
    int shiire_ = -1;
    int bcolor_ = 0;
    bool changed_ = false;
    bool cascade_ = false;
    int applying_ = 0; // loads and presets, whose choices are not the user's
    bool bunTouched_ = false, taniTouched_ = false, staniTouched_ = false;
    std::optional<ZMasterRow> stored_; // the row as loaded
    ZMasterRow held_;                  // head-office values kept as loaded
    // The nutrients as read or typed; the cells show them rounded, and the
    // rounding never reaches the database.
    EiyouValues eiyou_{};
    std::unique_ptr<clsExtTexts> texts_;
};
