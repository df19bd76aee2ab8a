/*
 * Opens the work-instruction editor on the test world's recipe and saves two screenshots, at its
 * opening size and at 1005 x 632, into GRAB_OUT's folder.
 */
#include "SagyouWorld.h"
#include "print/frmSagyou.h"
#include "ui/common/MsgBox.h"
#include <QApplication>
#include <gtest/gtest.h>
TEST(ScratchGrab, Png) {
    SagyouWorld w;
    MsgBox::startScript();
    frmSagyou f;
    f.SetID(w.rid);
    f.show();
    // Lets pending layout and paint events run before the grab.
    QApplication::processEvents();
    f.grab().save(qEnvironmentVariable("GRAB_OUT") + "/sagyou.png");
    f.resize(1005, 632);
    QApplication::processEvents();
    f.grab().save(qEnvironmentVariable("GRAB_OUT") + "/sagyou_design.png");
    f.hide();
}
