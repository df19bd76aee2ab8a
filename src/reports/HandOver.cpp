/*
 * Gives each finished workbook a private folder of its own and hands the file to the desktop. When
 * the desktop cannot open it, the file and its folder are removed and the user is told. It also
 * shows and hides the progress label of an output run.
 */
#include "reports/HandOver.h"

#include "ui/common/DesktopOpen.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

namespace Reports {

QString NewPrivatePath(const QString& fileName, QString* err) {
    // QTemporaryDir makes the folder with owner-only rights and a random name.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/dishora-XXXXXX"));
    if (!dir.isValid()) {
        *err = QStringLiteral("一時フォルダーを作成できません: %1").arg(QDir::tempPath());
        return QString();
    }
    // Auto-removal is off so the folder outlives this QTemporaryDir, which would otherwise delete
    // it on return; Discard removes it.
    dir.setAutoRemove(false);
    return dir.filePath(fileName);
}

void Discard(const QString& path) {
    if (path.isEmpty()) return;
    QFile::remove(path);
    // rmdir only removes an empty folder, so a folder that still holds other files stays.
    QDir().rmdir(QFileInfo(path).absolutePath());
}

bool HandOver(const QString& path, QWidget* parent) {
    if (DesktopOpen::openFile(path) == DesktopOpen::Result::Opened) return true;
    // A failed hand-over leaves nothing behind before the message is shown.
    Discard(path);
    MsgBox::show(QStringLiteral("Excel との交信に失敗しました。"), QStringLiteral("Excel エラー"), QMessageBox::Ok,
                 QMessageBox::Critical, parent);
    return false;
}

void ShowProgress(QLabel* label, const QString& text) {
    label->setText(text);
    label->show();
    label->repaint();
}

void EndProgress(QLabel* label) {
    label->hide();
    QApplication::restoreOverrideCursor();
}

} // namespace Reports
