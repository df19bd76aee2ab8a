/*
 * Builds a frameless, fixed-size white splash dialog: a bordered frame holding the start artwork
 * with the seal laid over its lower-left part and the version in its lower-right corner, and a
 * waiting notice below the frame. The constructor does all the layout and then centres the window
 * on the primary screen's available area; paintEvent adds a grey outline around the whole dialog.
 * VersionText takes the application's version, or basMain::kVersion when none is set, and formats
 * its first three parts.
 */
#include "app/frmSplash.h"

#include "app/StartArt.h"
#include "app/basMain.h"
#include "ui/common/WindowSetup.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVersionNumber>

namespace {
// 7380 x 5625 twips.
constexpr int kWidth = 492, kHeight = 375;
// The same artwork size as on the start window, so both show the image at one scale.
constexpr QSize kArtSize(338, 257);
constexpr QSize kSealSize(76, 76);
} // namespace

QString frmSplash::VersionText() {
    QString v = QCoreApplication::applicationVersion();
    // Parts the version text lacks read as 0: "1.2" gives "ﾊﾞｰｼﾞｮﾝ 1.2.0".
    if (v.isEmpty()) v = basMain::kVersion;
    const QVersionNumber n = QVersionNumber::fromString(v);
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
        .arg(n.majorVersion())
        .arg(n.minorVersion())
        .arg(n.microVersion());
}

frmSplash::frmSplash(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSplash"));
    // No caption, no control box, no task-bar entry.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    basSub::SetWhiteBack(this);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // Insets of 14 px on each side give a width of 492 - 28 = 464; the frame ends at y = 304,
    // where the notice begins.
    frame->setGeometry(14, 12, kWidth - 28, 292);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("#Frame1 { background: white; border: 1px solid #c8c8c8; }"));

    auto* art = new QLabel(frame);
    art->setObjectName(QStringLiteral("Image1"));
    art->setGeometry(QRect(QPoint(14, 14), kArtSize));
    art->setPixmap(StartArt::artwork(kArtSize));
    auto* seal = new QLabel(frame);
    seal->setObjectName(QStringLiteral("ImageHanko"));
    // The seal's top is 14 + 257 - 50 = 221, so it overlaps the artwork's lowest 50 px.
    seal->setGeometry(QRect(QPoint(24, 14 + kArtSize.height() - 50), kSealSize));
    seal->setPixmap(StartArt::hanko(kSealSize));

    lblVersion = new QLabel(frame);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont vf = basSub::DesignFont(12);
    vf.setBold(true);
    lblVersion->setFont(vf);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->setText(VersionText());
    lblVersion->adjustSize(); // sized to its text
    // The position depends on the label's size, so it must come after setText and adjustSize; it
    // leaves 14 px on the right and 12 px below.
    lblVersion->move(frame->width() - lblVersion->width() - 14, frame->height() - lblVersion->height() - 12);

    auto* wait = new QLabel(QStringLiteral("起動中です。お待ちください。"), this);
    wait->setObjectName(QStringLiteral("Label1"));
    wait->setFont(basSub::DesignFont(20.25));
    wait->setAlignment(Qt::AlignCenter);
    // The notice fills the 375 - 304 = 71 px under the frame.
    wait->setGeometry(0, 304, kWidth, kHeight - 304);

    // Centres using the fixed size already set; without a primary screen the dialog keeps its
    // default position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // The thin border of a fixed dialog.
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    // Shrinking the rectangle by one pixel keeps the right and bottom edges of the outline inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
