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
// - An edit of the date shown begins a text, and what the edit put in takes
//   the date's place. The box knows it from the edit's own event: a key's
//   text, the input method's commit (or its text being composed), the text
//   a paste, a drop or the middle button put in. Backspace, Delete, a cut
//   edit the date instead, as does the input method's text when it replaces
//   characters by the cursor (its replacement range).
// - A text made by keys or the input method (composed first or committed at
//   once) is held as typed, unread, until Tab, Enter, the focus leaving, the
//   pop-up, a step (an arrow, a page key, the wheel, the context menu's
//   steps) ends it; Escape drops it and does nothing else. Any other edit
//   that puts text in (a paste by key or menu, a drop, the middle button,
//   the menu's undo and redo) is read at once.
// - Undo goes back within a held text, or to the date shown before it began,
//   which drops the text. With no text held there is nothing to undo: the
//   edits of a text that has ended are forgotten.
// - A text read names a day, which the box takes (one dateChanged), or
//   names none: the box stays as it was, with a beep. A step that ends a
//   text steps only a day taken, and steps the part of the date the cursor
//   stood on when the text began.
// - An action reads the box through Accepted(): it never goes on with a day
//   the box refused, whether the text is still held or the gesture that
//   started the action (a click on its button) ended it.
#include <QDateEdit>
#include <optional>

namespace basSub {

class DateBox : public QDateEdit {
  public:
    explicit DateBox(QWidget* parent = nullptr);

    // The one reading of a text put into a date box that showed `around`,
    // where `typedOn` is the part of the date the cursor stood on: a whole
    // date (basSub::ReadDay), a month and day with one of its separators
    // ("12/30", "1/4") on any part, or a number alone: one or two digits for
    // the day or the month the cursor stood on, four digits on any part.
    // Four digits are a year within kNearYears of around's, else a month and
    // day. A month and day is the nearest such day to `around`, when it lies
    // at most half a year away (of two as near, the later). nullopt when the
    // text names no day of DayRange.
    static std::optional<QDate> Read(const QString& text, Section typedOn, const QDate& around);
    static constexpr int kNearYears = 10;

    // What an action asks before it uses the box's day: false when the box
    // refuses the text typed into it, the action then doing nothing. A text
    // still held is read now; a text refused as the focus left the box for
    // the gesture that started the action (the press of a click on its
    // button) counts as refused too. On refusal the box has the focus, shows
    // its day as before and selects the part typed on; the beep was heard
    // once, when the text was refused.
    bool Accepted();

  protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

    // Where an edit comes from, and what ends a held text, where Qt has no
    // virtual of its own for it.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    enum class Cursor { OnDay, Stays };
    // What the edit under way puts into the box, told by its event.
    enum class Put {
        Unknown, // no event of the box's: its context menu, the program
        Typed,   // a key's text, the input method's
        Keyed,   // a key that puts no text in (Backspace, Delete, undo)
        Pasted,  // a paste by key, a drop, the middle button
    };
    struct Edit {
        Put put = Put::Unknown;
        QString text;           // what a typed or pasted edit put in
        Section on = NoSection; // the part of the date the cursor stood on
        bool inPlace = false;   // typed in place of characters by the cursor, not of the date
    };

    QString shown() const;
    QString textOf(const QDate& d) const;
    template <class Run> void run(const Edit& edit, Run&& pass);
    void forget();
    QValidator::State readAtOnce(QString& input, int& pos) const;
    void hold(Section typedOn) const;
    void release() const;
    bool take(Cursor cursor);
    void drop();
    void showAgain(Section s);
    void refusedAsFocusLeft(Section on);
    void forgetRefusal();

    mutable bool held_ = false;
    mutable Section typedOn_ = NoSection;
    mutable QString heldText_;
    mutable QString taking_;
    mutable Edit edit_;
    bool menu_ = false;
    bool ready_ = false;
    // A text refused as the focus left the box, until the next gesture
    // (a key or a button pressed) begins.
    bool refused_ = false;
    Section refusedOn_ = NoSection;
    bool watching_ = false;
};

} // namespace basSub
