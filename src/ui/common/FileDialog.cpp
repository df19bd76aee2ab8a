#include "ui/common/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

namespace FileDialog {
namespace {
struct Script {
    QQueue<QString> answers;
    QList<Asked> asked;
};
Script& script() {
    static Script s;
    return s;
}
} // namespace

QString getOpenFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter) {
    Script& s = script();
    if (!s.answers.isEmpty()) {
        s.asked << Asked{title, preset};
        const QString a = s.answers.dequeue();
        return a.isEmpty() ? QString() : QFileInfo(a).absoluteFilePath();
    }
    QFileDialog dlg(parent, title);
    dlg.setObjectName(QStringLiteral("LEADDlg1"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (!filter.isEmpty()) dlg.setNameFilter(filter);
    if (!preset.isEmpty()) {
        const QFileInfo fi(preset);
        if (fi.isDir())
            dlg.setDirectory(fi.absoluteFilePath());
        else
            dlg.selectFile(fi.absoluteFilePath());
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return QFileInfo(dlg.selectedFiles().first()).absoluteFilePath();
}

void setNextFileName(const QString& name) {
    script().answers.enqueue(name);
}

const QList<Asked>& asked() {
    return script().asked;
}

void clearScript() {
    script() = Script();
}

} // namespace FileDialog
