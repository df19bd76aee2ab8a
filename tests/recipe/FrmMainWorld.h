#pragma once
// The recipe document's hand-made masters, with the window links emptied,
// a screen the windows accept and message boxes scripted.
#include "RecipeDocWorld.h"
#include "recipe/frmMain.h"
#include "support/Modal.h"
#include "support/Typing.h"
#include "ui/common/Beep.h"
#include "ui/common/DesktopOpen.h"
#include "ui/common/FileDialog.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

struct FrmMainWorld : RecipeDocWorld {
    FrmMainWorld() {
        QDir().mkpath(gRpicDir);
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize(1280, 1024));
        MsgBox::startScript();
        MsgBox::clearShown();
        FileDialog::clearScript();
        Beep::setSilent(true);
        Beep::resetCount();
        DesktopOpen::startScript();
        DesktopOpen::clearScript();
        // Each test starts from the design placement.
        basSub::DelWinPos(QStringLiteral("MAIN"));
    }
    ~FrmMainWorld() {
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize());
        FileDialog::clearScript();
        DesktopOpen::clearScript();
        DesktopOpen::stopScript();
        basSub::DelWinPos(QStringLiteral("MAIN"));
    }
    // A new recipe of the kind with default dishes, as the calendar opens it.
    std::unique_ptr<frmMain> newRecipe(int k = -1, const QDate& d = QDate(2026, 3, 5)) {
        auto w = std::make_unique<frmMain>();
        w->setCurCode(-1);
        w->SetDef(d, k == -1 ? kind : k, 0);
        return w;
    }
    // The user picks kind k in the kind list.
    static void chooseKind(frmMain& w, int k) {
        const int idx = w.comboRecipe->findData(k);
        w.comboRecipe->setCurrentIndex(idx);
        emit w.comboRecipe->activated(idx);
    }
    // The user picks kind k in the kind list with the arrow keys.
    static void pickKind(frmMain& w, int k) {
        QComboBox* c = w.comboRecipe;
        const int to = c->findData(k);
        ASSERT_GE(to, 0);
        c->setFocus();
        for (int n = 0; n < c->count() && c->currentIndex() != to; ++n)
            QTest::keyClick(c, c->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(c->currentIndex(), to);
    }
    static QStringList headers(const Grid* g) {
        QStringList h;
        for (int c = 0; c < g->Cols(); ++c)
            h << g->TextMatrix(0, c);
        return h;
    }
    static QList<int> widths(const Grid* g) {
        QList<int> w;
        for (int c = 0; c < g->Cols(); ++c)
            w << g->colWidthTwips(c);
        return w;
    }
};
