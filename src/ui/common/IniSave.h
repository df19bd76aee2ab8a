#pragma once
// Writes the settings file from the windows that change settings, showing
// why when it cannot be written, and keeps what the file cannot hold out of
// the boxes of its texts.
#include <QString>

class QLineEdit;

namespace basSub {

// basMain::WriteIni with its failure shown in an "エラー" box; false then.
bool WriteIni();

// A box for a text of the settings file: at most basMain::kIniTextMax
// characters, and a character the file cannot hold (it is written in CP932:
// emoji, rare kanji, hangul, …) is not taken as it is typed or pasted; an
// "入力エラー" box then says so, naming the box by its caption.
void SetIniBox(QLineEdit* box, const QString& caption);

} // namespace basSub
