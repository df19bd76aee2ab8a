#pragma once
// The date box of every window: "yyyy/MM/dd", the days of DayRange, and a
// pop-up month view with Japanese names (basSub::SetupMonthView).
//
// Qt's own date editor takes a typed text section by section and moves on
// by itself, so a separator typed after it has moved skips a section
// ("2026/12/14" gave 2026/12/12), and it makes a day of any text by its own
// rules ("2026/2/30" became 2026/02/28). Here Qt asks the box itself, through
// validate(), fixup(), dateTimeFromText() and stepBy(), and every text that
// reaches the box, whatever put it there, is judged by the one reading, Read().
//
// - An edit of the date shown begins a text: what the edit put in (a key,
//   the input method's text, a paste, a drop) takes the date's place;
//   Backspace, Delete, a cut edit the date instead.
// - A text made by keys or the input method is held as typed, unread, until
//   Tab, Enter, the focus leaving, the pop-up, a step (an arrow, a page key,
//   the wheel, the context menu's steps) ends it; Escape drops it. Any other
//   edit that puts text in (a paste by key or menu, a drop, the middle
//   button, the menu's undo and redo) is read at once.
// - A text read names a day, which the box takes (one dateChanged), or
//   names none: the box stays as it was, with a beep. A step that ends a
//   text steps only a day taken, and steps the part of the date the cursor
//   stood on when the text began.
#include <QDateEdit>
#include <optional>

namespace basSub {

class DateBox : public QDateEdit {
  public:
    explicit DateBox(QWidget* parent = nullptr);

    // The one reading of a text put into a date box that showed `around`,
    // where `typedOn` is the part of the date the cursor stood on: a whole
    // date (basSub::ReadDay), or a number alone for that part: one or two
    // digits on the day or the month, four on the year. Four digits on the
    // year are a year within kNearYears of around's, else a month and day:
    // the nearest such day to `around`, when it lies at most half a year
    // away. nullopt when the text names no day of DayRange.
    static std::optional<QDate> Read(const QString& text, Section typedOn, const QDate& around);
    static constexpr int kNearYears = 10;

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

    // What ends a held text, where Qt has no virtual of its own for it.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    enum class Cursor { OnDay, Stays };
    // The cursor and the selection of the box's text before an edit.
    struct Before {
        int cursor = 0, selStart = -1, selLen = 0;
    };

    QString shown() const;
    QString textOf(const QDate& d) const;
    void note();
    QString putIn(const QString& now) const;
    QValidator::State readAtOnce(QString& input, int& pos) const;
    void hold(Section typedOn) const;
    void release() const;
    bool take(Cursor cursor);
    void drop();
    void showAgain(Section s);

    mutable bool held_ = false;
    mutable Section typedOn_ = NoSection;
    mutable QString heldText_;
    mutable QString taking_;
    Before before_;
    bool typing_ = false;
    bool ready_ = false;
};

} // namespace basSub
