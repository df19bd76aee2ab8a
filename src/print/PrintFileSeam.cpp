/*
 * Answers the save-file question in one of two ways: from a queue of scripted names, logging the
 * title and preset of each scripted question, or with a real save dialog limited to PDF files. The
 * queue and the log are function-local statics that every call shares until clearScript empties
 * both.
 */
#include "print/PrintFileSeam.h"

#include <QFileDialog>
#include <QQueue>

namespace PrintFileSeam {

namespace {
QQueue<QString>& queue() {
    static QQueue<QString> q;
    return q;
}
QList<Asked>& askedList() {
    static QList<Asked> a;
    return a;
}
} // namespace

QString getSaveFileName(QWidget* parent, const QString& title, const QString& preset) {
    if (!queue().isEmpty()) {
        askedList().append({title, preset});
        const QString name = queue().dequeue();
        return name.isNull() ? QString() : name;
    }
    QFileDialog dlg(parent, title, preset, QStringLiteral("PDF (*.pdf)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    // A cancel, or an acceptance with no file selected, gives a null text.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().constFirst();
}

void setNextFileName(const QString& name) {
    queue().enqueue(name);
}

const QList<Asked>& asked() {
    return askedList();
}

void clearScript() {
    queue().clear();
    askedList().clear();
}

} // namespace PrintFileSeam
