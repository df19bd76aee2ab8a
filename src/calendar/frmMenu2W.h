#pragma once
// The half-month calendar: for one recipe kind, fourteen day cells of half a
// month (or of a page of special-order numbers), from which a day's recipe is
// opened, and the commands of the maintenance frame.
#include "calendar/CalLogic.h"

#include <QDate>
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class ctrlCalDate;

class frmMenu2W : public QDialog {
    Q_OBJECT
  public:
    explicit frmMenu2W(QWidget* parent = nullptr);
    ~frmMenu2W() override;

    // Shows the half month holding dt and fills its cells at once.
    void SetDate(const QDate& dt);
    // Lets the timer's first tick after showing fill the cells.
    void Init();
    // The screen was too small: the user was told, and the program has to end.
    bool ScreenRefused() const { return refused_; }
    // Returns at once when the screen was refused.
    int exec() override;

  protected:
    // Escape does not close the calendar: it has no such key.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void showHeader(const QString& text);
    double headerPt_ = 18;

  public:

    // Removes the mark.
    void ClrMark();
    // Fills every visible cell from the recipes and restarts the pictures.
    void ShowRecipes();

    QDate CurStart() const { return curStart_; }
    int TopNo() const { return topNo_; }
    int SelIdx() const { return selIdx_; }
    const CalLogic::PubSelList& PubSel() const { return pubSel_; }

    QLabel* Image1 = nullptr;
    QComboBox* comboRecipe = nullptr;
    std::array<QPushButton*, 2> cmdDate{};
    QLabel* lblDate = nullptr;
    std::array<QLabel*, CalLogic::kCells> lblWeek{};
    std::array<QLabel*, CalLogic::kCells> imgDate{};
    std::array<QCheckBox*, CalLogic::kCells> chkDate{};
    std::array<ctrlCalDate*, CalLogic::kCells> ctrlCalDate1{};
    QVector<QLabel*> lblMemo;
    QCheckBox* chkExp = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Shape1 = nullptr;
    std::array<QRadioButton*, 3> optKnd{};
    std::array<QLabel*, 3> lblOpt{};
    QPushButton* cmdDeSel = nullptr;
    QFrame* FrameExp = nullptr;
    QPushButton* cmdZmaster = nullptr;
    QPushButton* cmdKmaster = nullptr;
    QPushButton* cmdSiire = nullptr;
    QPushButton* cmdNet = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdPanf = nullptr;
    QPushButton* cmdOdr = nullptr;
    QPushButton* cmdMove = nullptr;
    QPushButton* cmdMent = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdSum = nullptr;
    QPushButton* cmdEnd = nullptr;
    QTimer* Timer1 = nullptr;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void done(int r) override;

  private:
    void makeControls();
    void layoutCells();
    void ShowDays();
    void ShowDayLabel(int i, bool visible);
    void SetTopSpno();
    void ShowPubSel();
    void ShowMsgMemo();
    void fillKinds();
    void updateCommands();
    bool hasKind() const;
    int kindId() const;
    QDate markedOrStart() const;

    void onKindChanged();
    void onOpt(int i);
    void onArrow(int dir);
    void onDateLabel();
    void onMark(int i);
    void onSelDate(int i);
    void onTick();
    void onChkExp(bool on);
    void onChkDate(int i, bool on);
    void onWeekLabel(int i);
    void onStoreDownload();
    void OpenMent();
    void OpenRecipe(int a);
    void openSelect(int md);

    bool refused_ = false;
    QDate curStart_;
    int topNo_ = 1;
    int selIdx_ = -1;
    bool daysBusy_ = false;
    int lblOfs_ = 28;
    std::array<QString, CalLogic::kCells> picNames_;
    int picPos_ = -1;
    bool tickBusy_ = false;
    bool firstTickDone_ = false;
    CalLogic::PubSelList pubSel_;
    QPixmap picDateBack_;
};
