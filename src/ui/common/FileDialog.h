#pragma once
// Every file dialog of the program goes through here, so that tests can
// answer it without a dialog showing.
#include <QList>
#include <QString>

class QWidget;

namespace FileDialog {

// Asks for an existing file to open; the dialog starts at preset (a file or
// a folder; empty: the current folder). Returns the chosen file's absolute
// path, or an empty text when the user cancelled.
QString getOpenFileName(QWidget* parent, const QString& title, const QString& preset = QString(),
                        const QString& filter = QString());

// Asks for a file to write; the dialog starts at preset (a file or a folder)
// and a name typed without a suffix takes defaultSuffix. Returns the chosen
// file's absolute path, or an empty text when the user cancelled.
QString getSaveFileName(QWidget* parent, const QString& title, const QString& preset = QString(),
                        const QString& filter = QString(), const QString& defaultSuffix = QString());

// The filter of the picture choosers: every picture format this program
// reads, then all files.
QString pictureFilter();

// The logo chooser of the recipe-kind editors ("ロゴファイル選択"), starting
// at the stored logo: on a choice, stored becomes the path to store (relative
// to the program folder when the file lies inside it). A path longer than
// width characters is refused at once with the input-error box and stored
// stays; so does it on a cancel. True when stored changed.
bool pickLogo(QWidget* parent, int width, QString& stored);

// Test seam: each queued name answers the next dialog instead of showing it
// (a null text answers as a cancel). Without a queued name the dialog shows.
void setNextFileName(const QString& name);
struct Asked {
    QString title;
    QString preset;
    QString filter;
};
// Every dialog answered from the queue, in order.
const QList<Asked>& asked();
// Empties the queue and the list.
void clearScript();

} // namespace FileDialog
