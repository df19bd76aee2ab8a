#include "reports/HandOver.h"

#include "ui/common/DesktopOpen.h"
#include "ui/common/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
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
    dir.setAutoRemove(false);
    return dir.filePath(fileName);
}

void Discard(const QString& path) {
    if (path.isEmpty()) return;
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

bool HandOver(const QString& path, QWidget* parent) {
    if (DesktopOpen::openFile(path) == DesktopOpen::Result::Opened) return true;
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

namespace {
const char* const kRunning = "reportRunning";

// The window system sends the second press of a double-click as a press
// followed by a double-click event: the button is let up again there, so
// that the release that follows is no click.
class SecondClickFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setDown(false);
        return true;
    }
};
} // namespace

void OneRunPerClick(QAbstractButton* button) {
    button->installEventFilter(new SecondClickFilter(button));
}

RunGuard::RunGuard(QAbstractButton* button) {
    if (button->property(kRunning).toBool()) return;
    button_ = button;
    hadFocus_ = button->hasFocus();
    button->setProperty(kRunning, true);
    button->setEnabled(false);
}

RunGuard::~RunGuard() {
    if (!button_) return;
    button_->setProperty(kRunning, false);
    button_->setEnabled(true);
    if (hadFocus_) button_->setFocus();
}

} // namespace Reports
