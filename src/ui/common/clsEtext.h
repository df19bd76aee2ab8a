#pragma once
// Edit texts: a text box under an input mode, with a range check on Enter and
// when the focus leaves it, a canonical text per mode, and a modified flag.
// clsExtTexts is the collection one window keeps of them.
#include "data/Money.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QFocusEvent;
class QWidget;

namespace Etext {

inline const QString kRangeMsg = QStringLiteral("範囲を超えています。");
inline const QString kRangeTitle = QStringLiteral("設定エラー");
// The largest whole number a box checked in tenths can hold (its tenths fit
// 32 bits): the range of a whole-number box without a narrower one.
inline constexpr int kWholeMax = 214748364;

// Val of the text times ten, rounded halves to even; 0 when it does not fit
// 32 bits (the reading of the modes that do not read whole).
int Tenths(const QString& text);
// The number modes (2 to 7, 11 to 14) read the whole text with
// basSub::ReadNumber; the free texts and the hexadecimal and "M" forms (8 to
// 10) read the number the text starts with.
bool ReadsWhole(int mode);
// The number a text holds in a mode: full-width forms as ASCII, grouping
// commas, and what the mode writes around the number ("%", "円", a leading
// "\\") taken back; nullopt when the text is not a number.
std::optional<double> Value(int mode, const QString& text);
// The value of a money-mode text (13, 14: one leading yen sign dropped;
// 11: as it stands); nullopt when it is no number or beyond the money range.
std::optional<Money> MoneyValue(int mode, const QString& text);
// Why the check refuses the text: empty when it passes, the not-a-number
// message, or the range message naming the range. An empty text passes. A
// number box without a range of its own takes what its mode holds (tenths in
// 32 bits: ±kWholeMax; money: the money range) and refuses the rest rather
// than showing it as 0.
QString Refusal(int mode, const QString& text, Money min, Money max);
// True when the text passes the check of the mode (Refusal is empty).
bool RangeOk(int mode, const QString& text, Money min, Money max);
// The canonical text of a mode; a text that is no number stays as it is.
QString CanoText(int mode, const QString& text);
// The refusal of a box's range, naming it: "範囲を超えています。(0 ～ 32767)".
QString RangeText(Money min, Money max);

// Whether a control taking the focus from a box asks for the box's check.
// The buttons that leave or cancel a window say no (property
// "CausesValidation" false): they take nothing the box holds, or check it
// themselves.
bool CausesValidation(const QWidget* control);
void SetCausesValidation(QWidget* control, bool on);
// The focus has left box (e, seen by its event filter): runs check once the
// focus change is complete, so that no message box runs inside it. Only a
// move to another control of the window that asks for checks counts
// (switching windows or opening a popup does not). The check is dropped
// when, by then, the box is hidden or has the focus back, the control
// holding the focus asks for no check, or a message box is up (its window
// may be asking whether to close): a window that has been left, or that is
// closing, hears nothing more from its boxes.
void CheckWhenFocusLeft(QObject* context, const QFocusEvent* e, QWidget* box, std::function<void()> check);
// Shows why box refuses its text ("設定エラー", over the box's window), then
// selects the text and gives the box the focus back, for correction.
void ShowRefusal(QWidget* box, const QString& why);
} // namespace Etext

class clsEtext : public QObject {
    Q_OBJECT
  public:
    explicit clsEtext(QObject* parent = nullptr);

    int TxtMode = 0;
    Money TxtMin;
    Money TxtMax;
    bool ModiFlag = false;
    // A check of the box's own in place of its mode's (the refusal text,
    // empty to accept); for boxes whose message names them.
    std::function<QString(const QString&)> Checker;

    // The wrapped box: QLineEdit, QPlainTextEdit or QTextEdit (not owned).
    QWidget* txtAny() const { return box_; }
    void setTxtAny(QWidget* box);

    // Rewrites the text into the canonical form of the mode.
    void Cano();
    // Back colour of the box (stored colour value).
    void Bcolor(int color);
    // The check: on acceptance the text is made canonical; on refusal the
    // message (not a number, or the range) is shown, the text selected and
    // the focus kept. Empty texts are accepted untouched.
    bool Check();
    // True when the text would pass the check (nothing shown, nothing
    // rewritten).
    bool Acceptable() const;
    // What an action takes from the box: the text once the check accepts it
    // (canonical), or nothing when it refuses it, the refusal shown once
    // with the text selected and the focus in the box. An action reads a box
    // through here, never trusting the check put off until the focus left
    // the box: a click whose press and release arrive together runs first.
    // That check then falls due while the refusal is up, or finds the focus
    // back in its box, and says nothing more.
    std::optional<QString> Accepted();

    QString text() const;
    void setText(const QString& t);

  signals:
    // Enter was pressed and the text passed the check (its canonical form is
    // in the box): what the window runs on Enter.
    void Entered();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QString refusal(const QString& t) const;

    QPointer<QWidget> box_;
    bool checking_ = false;
};

class clsExtTexts {
  public:
    clsExtTexts() = default;
    clsExtTexts(const clsExtTexts&) = delete;
    clsExtTexts& operator=(const clsExtTexts&) = delete;

    clsEtext* Add(QWidget* txtAny, int md, Money minV = {}, Money maxV = {}, const QString& Key = {});
    void ClrModiFlag();
    // Check of every box in order; false at the first refusal (its box keeps
    // the focus), so that a save never stores a refused value.
    bool CheckAll();
    // The boxes an action reads, each through Accepted, in order: false at
    // the first refusal (the only message shown), and the action then does
    // nothing.
    bool Accepted(std::initializer_list<const QWidget*> boxes);
    bool ModiFlag() const;
    void Cano();
    int Bcolor() const { return bcolor_; }
    void Bcolor(int color);

    int count() const { return static_cast<int>(items_.size()); }
    clsEtext* Item(int i) const;
    clsEtext* Item(const QString& key) const;
    // The wrapper of a box, or nullptr.
    clsEtext* Of(const QWidget* box) const;

  private:
    struct Entry {
        std::unique_ptr<clsEtext> obj;
        QString key;
    };
    std::vector<Entry> items_;
    int bcolor_ = 0;
};
