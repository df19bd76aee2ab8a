/*
 * Shows Qt file dialogs for opening and saving, or, when a test has queued answers, answers from
 * the queue without showing anything and records each question. Both askers try scripted first,
 * then run, which sets the filter and starting place and turns the choice into an absolute path.
 * pickLogo builds on the open asker and checks the text to store against a column width before
 * changing anything.
 */
#include "ui/common/FileDialog.h"

#include "data/RecipeKinds.h"
#include "ui/common/MsgBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QQueue>
#include <optional>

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

// A queued answer, or null when the dialog is to show.
std::optional<QString> scripted(const QString& title, const QString& preset, const QString& filter) {
    Script& s = script();
    // An empty queue means the real dialog shows, and nothing is recorded for it.
    if (s.answers.isEmpty()) return std::nullopt;
    s.asked << Asked{title, preset, filter};
    const QString a = s.answers.dequeue();
    // An empty queued name answers as a cancel; any other name is made absolute, as a real choice
    // would be.
    return a.isEmpty() ? QString() : QFileInfo(a).absoluteFilePath();
}

QString run(QFileDialog& dlg, const QString& preset, const QString& filter) {
    dlg.setObjectName(QStringLiteral("LEADDlg1"));
    if (!filter.isEmpty()) dlg.setNameFilter(filter);
    if (!preset.isEmpty()) {
        const QFileInfo fi(preset);
        // A folder preset only sets where the dialog starts; a file preset also preselects that
        // file.
        if (fi.isDir())
            dlg.setDirectory(fi.absoluteFilePath());
        else
            dlg.selectFile(fi.absoluteFilePath());
    }
    // A cancel and an accept with no file both give an empty text, which every caller reads as a
    // cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return QFileInfo(dlg.selectedFiles().first()).absoluteFilePath();
}
} // namespace

QString getOpenFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter) {
    if (auto a = scripted(title, preset, filter)) return *a;
    QFileDialog dlg(parent, title);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    return run(dlg, preset, filter);
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& preset, const QString& filter,
                        const QString& defaultSuffix) {
    if (auto a = scripted(title, preset, filter)) return *a;
    QFileDialog dlg(parent, title);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!defaultSuffix.isEmpty()) dlg.setDefaultSuffix(defaultSuffix);
    return run(dlg, preset, filter);
}

QString pictureFilter() {
    QStringList pats;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        pats << QStringLiteral("*.") + QString::fromLatin1(f).toLower();
    // Lowercasing can make two formats' patterns equal; each pattern is kept once.
    pats.removeDuplicates();
    return QStringLiteral("画像ファイル (%1);;すべてのファイル (*)").arg(pats.join(QLatin1Char(' ')));
}

bool pickLogo(QWidget* parent, int width, QString& stored) {
    const QString picked =
        getOpenFileName(parent, QStringLiteral("ロゴファイル選択"), basFile::LogoFilePath(stored));
    if (picked.isEmpty()) return false;
    // Refused here rather than when the table is saved, where the whole save would fail.
    const QString text = basFile::LogoStoreText(picked);
    // The limit is counted on the text to store, in UTF-16 units, not on the path picked.
    if (text.size() > width) {
        MsgBox::show(
            QStringLiteral("ロゴファイルのパスが長すぎます（%1文字まで）。\n%2").arg(width).arg(text),
            QStringLiteral("入力エラー"), QMessageBox::Ok, QMessageBox::Warning, parent);
        return false;
    }
    stored = text;
    return true;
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
