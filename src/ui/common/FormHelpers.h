#pragma once
// Small procedures shared by the windows: registry-kept placement, the screen
// font, label fitting, the gradient corner, input method, combo boxes and
// option groups.
#include <QString>
#include <QVector>

class QWidget;
class QLabel;
class QComboBox;
class QPainter;
class QRadioButton;
class QCheckBox;
class QListWidget;
class QLineEdit;

namespace basSub {

// Placement under the per-user section "WINPOS": "state,left,top,width,height"
// in twips (15 twips = 1 px).
void LoadWinPos(const QString& key, QWidget* w);
void SaveWinPos(const QString& key, QWidget* w);
void DelWinPos(const QString& key);
// Gives every child control (grids excepted) the screen font gFontName.
void SetFont(QWidget* w);
// Shrinks the label's font until its caption fits its width.
void FitLabelFont(QLabel* label);
// The gradient corner decoration, drawn from a paintEvent.
void PaintGrad(QWidget* w, QPainter& p);
// Turns the input method on or off for a widget (no-op where there is none).
void SetIme(QWidget* w, int open);

void SetComboByData(QComboBox* c, int value);
int GetComboData(QComboBox* c);
// Option-button groups are kept as vectors in their Index order.
int GetOptIndex(const QVector<QRadioButton*>& group);
void SetOptIndex(const QVector<QRadioButton*>& group, int index);
void SetOpt(QRadioButton* b);
void ToggleCheck(QCheckBox* c);

// A box for a text column takes no more characters than the column holds
// (its width in the table layout), so a long text is stopped while typing.
void SetMaxLen(QLineEdit* box, const QString& table, const QString& column);
// A box that takes at most width UTF-16 units, as a column's width counts
// them, and never half of a character: one that does not fit whole (an emoji
// or a rare kanji at the limit) is not taken. The box gets a validator for
// this unless it has one (which then calls DropHalfChars itself).
void SetMaxLen(QLineEdit* box, int width);
// Removes every surrogate without its partner from the text, moving the
// cursor position pos with it. True when one was removed.
bool DropHalfChars(QString& text, int& pos);

} // namespace basSub
