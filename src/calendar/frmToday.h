#pragma once
// Today's view: the recipes of one day for two recipe kinds side by side,
// each with its logo, name, picture, calories and cost ratio, memo and a
// button that opens the recipe. The opener calls SetDate, exec()s the window
// and reads Tag after it hid itself: the shown day as "yyyy-MM-dd" after
// "2週間分の献立を見る" (go on to the calendar at that day), "" otherwise.
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QVector>

#include "calendar/TodayData.h"

class QCalendarWidget;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// A picture box: the picture fits the box with its aspect kept, centred
// horizontally.
class TodayPicture : public QWidget {
    Q_OBJECT
  public:
    explicit TodayPicture(QWidget* parent = nullptr);
    void setImage(const QImage& img);
    const QImage& image() const { return img_; }
    bool hasPicture() const { return !img_.isNull(); }
    // Where the picture is drawn, in the box's coordinates.
    QRect pictureRect() const;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QImage img_;
};

class frmToday : public QDialog {
    Q_OBJECT
  public:
    explicit frmToday(QWidget* parent = nullptr);
    ~frmToday() override;

    // Shows the day (a Sunday moves to the Monday after it) and fills both
    // panels.
    void SetDate(const QDate& dt);
    QDate ShownDate() const { return shown_; }
    // Index in the kind list of the kind in panel 0.
    int PageOffset() const { return offset_; }
    // RECIPE.ID shown in panel i, 0 for none.
    int PanelRecipe(int i) const { return panelId_[i]; }

    QString Tag;

    QLabel* lblDate = nullptr;
    QCalendarWidget* MonthView1 = nullptr;
    QPushButton* cmdLeft = nullptr;
    QPushButton* cmdRight = nullptr;
    TodayPicture* LeadKNDpic[2] = {};
    QLabel* lblLogo[2] = {};
    QLabel* lblName[2] = {};
    QLabel* lblName2[2] = {};
    TodayPicture* LEAD1[2] = {};
    QLabel* lblCal[2] = {};
    QPlainTextEdit* txtMemo[2] = {};
    QPushButton* cmdOk[2] = {};
    QPushButton* cmd2W = nullptr;
    QPushButton* cmdSum = nullptr;
    QPushButton* cmdEnd = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Shape1[6] = {};

  public slots:
    void reject() override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void ShowKinds();
    void ShowPanels();
    void ShowPanel(int i, int kind);
    void ClrPanel(int i);
    void SetArrows();
    void Page(int delta);
    void OpenRecipe(int i);
    void OpenSummary();
    void ShowMonthView();
    void Leave(const QString& tag);
    // Writes panel i's memo when it has a recipe: always, or only when the
    // text changed since it was shown.
    void SaveMemo(int i, bool always);

    QVector<TodayData::Kind> kinds_;
    int offset_ = 0;
    QDate shown_;
    int panelId_[2] = {0, 0};
    QPoint pressPt_;
    bool dying_ = false;
};
