#pragma once
// How the closed boxes show a text longer than they are wide: a combo box
// ends the name with "…" and gives it whole in its tooltip; a text box
// filled by the program shows the text's beginning, not its end.
#include <QString>

class QComboBox;
class QLineEdit;

namespace basSub {

// The closed box paints its current name elided to its width, and its
// tooltip holds the whole name while it is cut (a tooltip of the program's
// own is left alone). Non-editable boxes only: an editable one scrolls.
void ElideCombo(QComboBox* c);
// The text the closed box paints for its current name.
QString ComboShownText(const QComboBox* c);

// A text set by the program (not typed) leaves the box at its start while
// the box has no focus.
void OpenAtStart(QLineEdit* box);

} // namespace basSub
