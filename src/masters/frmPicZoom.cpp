/*
 * Shows one picture in a resizable window that opens maximised, with a close button and a print
 * button. The constructor measures the design margins around the picture box and the distance of
 * the button frame from the right edge. resizeEvent keeps those distances, so the picture grows
 * with the window and the buttons stay at the right. Print hands the current picture to
 * printPicture, and 印刷 is enabled on each show only if that callback is set. done empties the
 * picture on every close.
 */
#include "masters/frmPicZoom.h"

#include "ui/common/PictureHolder.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

using basSub::Px;
using basSub::PxRect;

frmPicZoom::frmPicZoom(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmPicZoom"), QString(), QSize(Px(7830), Px(4770)),
                        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    LEAD1 = basSub::NewCtl<PictureHolder>(this, "LEAD1", PxRect(120, 120, 6135, 4335));
    Frame1 = basSub::NewCtl<QFrame>(this, "Frame1", PxRect(6480, 120, 1215, 1215));
    Frame1->setFrameStyle(QFrame::NoFrame);
    basSub::SetWhiteBack(Frame1);
    Frame1->setAutoFillBackground(true);
    cmdClose = basSub::NewButton(Frame1, "cmdClose", QStringLiteral("閉じる"), PxRect(0, 0, 1215, 495));
    cmdPrint = basSub::NewButton(Frame1, "cmdPrint", QStringLiteral("印刷"), PxRect(0, 600, 1215, 495));

    // Measured after the controls are placed at design size, so these are the fixed amounts that
    // resizeEvent subtracts from or keeps against the window size.
    marginW_ = width() - LEAD1->width();
    marginH_ = height() - LEAD1->height();
    frameRight_ = width() - Frame1->x();

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPicZoom::Print);
    // Stays disabled until showEvent finds printPicture set.
    cmdPrint->setEnabled(false);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmPicZoom::setBMP(const QImage& picture) {
    LEAD1->setImage(picture);
}

void frmPicZoom::setTitle(const QString& title) {
    setWindowTitle(title);
}

void frmPicZoom::Print() {
    if (printPicture) printPicture(this, LEAD1->image());
}

void frmPicZoom::showEvent(QShowEvent* e) {
    cmdPrint->setEnabled(static_cast<bool>(printPicture));
    // Every opening is maximised, whatever the last one left.
    setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::showEvent(e);
}

void frmPicZoom::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Nothing below zero when the window is smaller than its margins.
    LEAD1->resize(std::max(0, width() - marginW_), std::max(0, height() - marginH_));
    Frame1->move(std::max(0, width() - frameRight_), Frame1->y());
}

void frmPicZoom::done(int r) {
    // The picture is dropped on every close, so the next opening shows only what setBMP hands in.
    LEAD1->clear();
    QDialog::done(r);
}
