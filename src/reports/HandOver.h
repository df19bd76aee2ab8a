#pragma once
// Finished workbooks go to the desktop's spreadsheet application from a
// private folder of their own (0700, unpredictable name) under the user's
// temporary location. The folder stays after a successful hand-over: the
// application opens the file after we return.
#include <QString>

class QLabel;
class QWidget;

namespace Reports {

// Fixed file names: never built from database texts.
inline const QString kSummaryFile = QStringLiteral("集計表.xlsx");
inline const QString kOrderFile = QStringLiteral("発注表.xlsx");

// The path of the file name in a new private folder; "" with the reason in
// *err when no folder can be made.
QString NewPrivatePath(const QString& fileName, QString* err);
// Opens the file on the desktop. When that fails: "Excel との交信に失敗しました。"
// titled "Excel エラー", and the file and its folder are removed. True when opened.
bool HandOver(const QString& path, QWidget* parent);
// Removes a file that could not be finished, and its private folder when empty.
void Discard(const QString& path);

// The progress label of an output run: shown and painted at once (the run
// does not let the event loop paint it), and hidden with the normal pointer
// back when the run ends.
void ShowProgress(QLabel* label, const QString& text);
void EndProgress(QLabel* label);

} // namespace Reports
