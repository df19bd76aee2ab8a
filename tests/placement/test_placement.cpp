// Every window that keeps its placement comes back where the user left it,
// with a real window manager framing it: moved (and resized where it can be),
// closed by its 閉じる button or by the close box, destroyed by its opener,
// opened again. The inner position and size must match to the pixel.
#include "app/frmMent.h"
#include "app/frmStart.h"
#include "calendar/frmMemo2W.h"
#include "calendar/frmMenu2W.h"
#include "calendar/frmToday.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "exchange/frmFTP.h"
#include "exchange/frmSikyou.h"
#include "masters/frmDishora.h"
#include "masters/frmDishoraSub.h"
#include "masters/frmKotei.h"
#include "masters/frmSelect.h"
#include "masters/frmSiire.h"
#include "masters/frmSrcRef.h"
#include "masters/frmSyuBun.h"
#include "masters/frmTouroku.h"
#include "masters/frmZairyou.h"
#include "print/frmKLPrev.h"
#include "print/frmKPrev.h"
#include "print/frmKRPrev.h"
#include "print/frmPF.h"
#include "print/frmRPrev.h"
#include "print/frmSagyou.h"
#include "print/frmSagyouPrint.h"
#include "print/frmZPrev.h"
#include "print/frmZPrint.h"
#include "recipe/frmMain.h"
#include "reports/frmSumXL.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "support/XSession.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/frmGenka.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failures name the rectangles.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}

namespace {

struct Case {
    const char* key;   // its placement under "WINPOS"
    const char* close; // objectName of its 閉じる (or 取消) button
    std::function<QDialog*()> make;
};

int firstId(const char* table) {
    // The table name is one of the two fixed names above.
    return Db::scalar(QStringLiteral("SELECT MIN(ID) FROM ") + QString::fromLatin1(table)).toInt();
}

template <class W>
std::function<QDialog*()> plain() {
    return [] { return new W(); };
}

const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        // The print previews of every design.
        {"RPPV", "cmdClose", plain<frmRPrev>()},
        {"SAGYOUP", "cmdClose", plain<frmSagyouPrint>()},
        {"ZPPV", "cmdClose", plain<frmZPrev>()},
        {"KLPPV", "cmdClose", plain<frmKLPrev>()},
        {"KPPV", "cmdClose", plain<frmKPrev>()},
        {"KRPV", "cmdClose", plain<frmKRPrev>()},
        {"PPRINT", "cmdEnd", plain<frmPF>()},
        // Editors.
        // The editors as their openers make them: on a stored recipe, a stored dish.
        {"MAIN", "cmdClose", [] { auto* w = new frmMain(); w->setCurCode(firstId("RECIPE")); return w; }},
        {"DISMASTER", "cmdClose",
         [] {
             auto* w = new frmDishora();
             w->setCurCode(firstId("KMASTER"));
             w->SetMode(1, 0);
             return w;
         }},
        {"DISMASTER2", "cmdCancel", plain<frmDishoraSub>()},
        {"ZMASTER", "cmdCancel", plain<frmZairyou>()},
        {"SMASTER", "cmdCancel", plain<frmSiire>()},
        {"KOTEILIST", "cmdCancel", plain<frmKotei>()},
        {"GRPSET", "cmdCancel", plain<frmSyuBun>()},
        {"TOUROKU", "cmdCancel", plain<frmTouroku>()},
        {"SAGYOU", "cmdClose", plain<frmSagyou>()},
        {"GENKA", "cmdCancel", plain<frmGenka>()},
        // Selection lists, one key per mode.
        {"SELECTZ", "cmdCancel", [] { auto* w = new frmSelect(); w->SetMode(0, 0); return w; }},
        {"SELECTK", "cmdCancel", [] { auto* w = new frmSelect(); w->SetMode(1, 0); return w; }},
        {"SELECTS", "cmdCancel", [] { auto* w = new frmSelect(); w->SetMode(2, 0); return w; }},
        {"SRCREF", "cmdClose", plain<frmSrcRef>()},
        // Calendar and start.
        {"START2W", "cmdEnd", plain<frmMenu2W>()},
        {"TODAY", "cmdEnd", plain<frmToday>()},
        {"MEMO2W", "cmdCancel", plain<frmMemo2W>()},
        {"STARTP", "cmdEnd", plain<frmStart>()},
        {"SETUP", "cmdClose", plain<frmMent>()},
        // Print choosers, reports, exchange.
        {"ZPRINT", "cmdEnd", [] { auto* w = new frmZPrint(); w->Mode(0); return w; }},
        {"KPRINT", "cmdEnd", [] { auto* w = new frmZPrint(); w->Mode(1); return w; }},
        {"SUMXL", "cmdClose", plain<frmSumXL>()},
        {"FTP", "cmdClose", plain<frmFTP>()},
        {"SIKYOU", "cmdClose", plain<frmSikyou>()},
    };
    return c;
}

// A placement as "WINPOS" keeps it: the inner area in twips.
QString winPos(const QRect& r) {
    return QStringLiteral("0,%1,%2,%3,%4")
        .arg(r.x() * 15)
        .arg(r.y() * 15)
        .arg(r.width() * 15)
        .arg(r.height() * 15);
}

enum class Way { Button, CloseBox };

struct WindowManagerPlacement : ::testing::Test {
    std::unique_ptr<ProgDir> pd;
    void SetUp() override {
        if (!XSession::unavailable().isEmpty()) GTEST_SKIP() << XSession::unavailable().toStdString();
        pd = std::make_unique<ProgDir>(ProgDir::Db::Fixture);
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize(1280, 1024));
        Globals::setToday(QDate(2026, 1, 20));
        MsgBox::startScript();
    }
    void TearDown() override {
        MsgBox::stopScript();
        Globals::setToday(QDate());
        basSub::SetScreenSizeForTest(QSize());
    }

    // Shown and framed by the window manager.
    static void showFramed(const std::unique_ptr<QDialog>& w) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(w->frameGeometry() != w->geometry());
    }

    // Closes as the user does; the place it was left at is stored by the time
    // it is hidden, before its opener destroys it.
    static void closeAndDestroy(std::unique_ptr<QDialog>& w, const Case& c, Way way, const QRect& left) {
        if (way == Way::Button) {
            auto* b = w->findChild<QPushButton*>(QString::fromLatin1(c.close));
            ASSERT_NE(b, nullptr) << c.close;
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            // What the window manager's close box sends.
            w->windowHandle()->close();
        }
        QTRY_VERIFY(!w->isVisible());
        EXPECT_EQ(basSub::GetSetting(QStringLiteral("WINPOS"), QString::fromLatin1(c.key)).toStdString(),
                  winPos(left).toStdString());
        // The window system's answers to the hiding arrive before the opener
        // gets round to deleting the window.
        QTest::qWait(100);
        w.reset();
    }
};

TEST_F(WindowManagerPlacement, EveryWindowComesBackWhereItWasLeft) {
    int n = 0;
    for (const Case& c : cases()) {
        for (Way way : {Way::Button, Way::CloseBox}) {
            SCOPED_TRACE(std::string(c.key) + (way == Way::Button ? " by its button" : " by the close box"));
            ++n;
            basSub::DelWinPos(QString::fromLatin1(c.key));
            MsgBox::clearShown();
            std::unique_ptr<QDialog> w(c.make());
            showFramed(w);
            if (HasFatalFailure()) return;
            // Moved (and resized, where the window lets the user) away from
            // where it opened.
            const QPoint to(97 + 7 * (n % 5), 83 + 5 * (n % 7));
            w->move(to);
            QTRY_COMPARE(w->pos(), to);
            if (w->minimumSize() != w->maximumSize()) {
                const QSize was = w->size();
                w->resize(was + QSize(24, 16));
                QTRY_VERIFY(w->size() != was);
                // A window that keeps its width takes it back on its own.
                QTest::qWait(100);
            }
            const QRect left = w->geometry();
            closeAndDestroy(w, c, way, left);
            if (HasFatalFailure()) return;

            std::unique_ptr<QDialog> again(c.make());
            showFramed(again);
            if (HasFatalFailure()) return;
            QTRY_COMPARE(again->geometry(), left);
            for (const MsgBox::Shown& b : MsgBox::shownBoxes())
                ADD_FAILURE() << "message box: " << b.text.toStdString();
            closeAndDestroy(again, c, way, left);
            if (HasFatalFailure()) return;
        }
    }
}

// The master-list chooser keeps its preview until it closes: opened again by
// 印刷 in the same run, the preview shows where it was left, whether it first
// opened where it was kept from an earlier run or where it was first put.
TEST_F(WindowManagerPlacement, ListPreviewShownAgainByPrintStaysWhereItWas) {
    struct ListCase {
        int mode;
        const char* key;
        QRect kept; // where an earlier run left it
    };
    const ListCase lists[] = {{0, "ZPPV", QRect(249, 232, 753, 409)},
                              {1, "KLPPV", QRect(333, 174, 588, 557)}};
    ASSERT_GT(pd->copyRes(), 0);
    for (const ListCase& l : lists) {
        for (bool kept : {false, true}) {
            SCOPED_TRACE(std::string(l.key) +
                         (kept ? " kept from an earlier run" : " opened the first time"));
            const QString key = QString::fromLatin1(l.key);
            basSub::DelWinPos(key);
            if (kept) basSub::SaveSetting(QStringLiteral("WINPOS"), key, winPos(l.kept));
            MsgBox::clearShown();
            std::unique_ptr<QDialog> chooser(new frmZPrint());
            static_cast<frmZPrint*>(chooser.get())->Mode(l.mode);
            showFramed(chooser);
            if (HasFatalFailure()) return;
            auto* z = static_cast<frmZPrint*>(chooser.get());
            ASSERT_GT(z->lstGun->count(), 0);
            z->lstGun->item(0)->setCheckState(Qt::Checked);

            // Each 印刷 shows the preview modally; it is looked at once framed
            // and settled, then closed by its button without being moved.
            QVector<QRect> seen;
            for (int round = 0; round < 3; ++round) {
                bool shown = false;
                onModal<Print::PreviewWindow>([&](Print::PreviewWindow* p) {
                    shown = true;
                    // Whatever it finds, the preview is closed again so that 印刷 returns.
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] { return p->isVisible() && p->frameGeometry() != p->geometry(); }));
                    if (!seen.isEmpty())
                        (void)QTest::qWaitFor([&] { return p->geometry() == seen.first(); }, 1000);
                    // Late answers of the window manager would move it still.
                    QTest::qWait(100);
                    seen << p->geometry();
                    QTest::mouseClick(p->cmdClose, Qt::LeftButton);
                });
                QTest::mouseClick(z->cmdPrint, Qt::LeftButton);
                ASSERT_TRUE(shown);
                QTRY_VERIFY(z->Preview() && !dynamic_cast<QWidget*>(z->Preview())->isVisible());
            }
            if (kept) {
                EXPECT_EQ(seen.first(), l.kept);
            }
            for (int i = 1; i < seen.size(); ++i)
                EXPECT_EQ(seen[i], seen.first()) << "shown " << i + 1 << " times";
            const QRect left = seen.first();
            EXPECT_EQ(basSub::GetSetting(QStringLiteral("WINPOS"), key).toStdString(),
                      winPos(left).toStdString());
            for (const MsgBox::Shown& b : MsgBox::shownBoxes())
                ADD_FAILURE() << "message box: " << b.text.toStdString();
            QTest::mouseClick(z->cmdEnd, Qt::LeftButton);
            QTRY_VERIFY(!chooser->isVisible());
            QTest::qWait(100);
            chooser.reset();
        }
    }
}

} // namespace
