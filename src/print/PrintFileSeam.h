#pragma once
// The file dialog that asks where a document goes when no printer is
// installed, so that tests can answer it without a dialog showing.
#include <QList>
#include <QString>

class QWidget;

namespace PrintFileSeam {

// Asks for a PDF file to write; returns its path, or an empty text when the
// user cancelled.
QString getSaveFileName(QWidget* parent, const QString& title, const QString& preset = QString());

// Test seam: each queued name answers the next dialog instead of showing it
// (a null text answers as a cancel). Without a queued name the dialog shows.
void setNextFileName(const QString& name);
struct Asked {
    QString title;
    QString preset;
};
const QList<Asked>& asked();
void clearScript();

} // namespace PrintFileSeam
