// The dish editor's 印刷 end to end with the real card windows: the card of
// the editor's current values printed to PDF, the temporary dish gone after.
#include "../print/PdfRead.h"
#include "DishDocWorld.h"
#include "app/FillLinks.h"
#include "masters/frmDishora.h"
#include "print/Printers.h"
#include "print/frmKPrev.h"
#include "print/frmKRPrev.h"
#include "support/Modal.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Holds one card test's world together with its PDF test printer, scripted message boxes and
// window links; the saved links are taken as a member before the constructor fills new ones, and
// the destructor puts them back and clears the printer and the script.
struct CardRun {
    DishDocWorld W;
    QString pdf = W.p.file(QStringLiteral("card.pdf"));
    WindowLinks::Links saved = WindowLinks::links();
    CardRun() {
        // At least one resource file must be copied for the cards to open.
        EXPECT_GT(W.p.copyRes(), 0);
        Printers::TestPrinter tp;
        tp.pdfPath = pdf;
        Printers::setTestPrinter(tp);
        MsgBox::startScript();
        basMain::FillWindowLinks();
    }
    ~CardRun() {
        WindowLinks::links() = saved;
        Printers::clearTest();
        MsgBox::stopScript();
    }
    int dishes() const { return Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt(); }
    int lines() const { return Db::scalar("SELECT COUNT(*) FROM KZMASTER").toInt(); }
    // Joins the PDF's words with no separators, which is why the checks use contains on the joined
    // text.
    QString text() const {
        QString s;
        for (const PdfWord& w : pdfWords(pdf))
            s += w.text;
        return s;
    }
};

} // namespace

// In mode 1 the printed card is the grid card shown by frmKPrev.
TEST(frmDishoraCards, MasterDishPrintsTheGridCard) {
    CardRun R;
    const int id = R.W.dish("焼魚", R.W.clsA1, 3, {{R.W.zMeat, 80, 1}, {R.W.zSalt, 1, 1}});
    const int dishes = R.dishes(), lines = R.lines();
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(1, 0);
    w.show();
    ASSERT_TRUE(w.cmdPrint->isEnabled());
    // Clicking the box switches the card to per-person amounts, which is why "1人当りの" is expected.
    w.chkEntry->click(); // per person
    w.txtName->setFocus();
    // Typing into the name marks the texts as typed in before printing.
    QTest::keyClicks(w.txtName, "X");
    bool seen = false;
    // The handler runs when frmKPrev opens modally; the card's temporary dish is counted while it
    // is open.
    onModal<frmKPrev>([&](frmKPrev* p) {
        seen = true;
        // While the card is open its temporary dish is in the database.
        EXPECT_EQ(R.dishes(), dishes + 1);
        p->cmdPrint->click();
    });
    w.cmdPrint->click();
    ASSERT_TRUE(seen);
    // After printing, the last message box reports that printing has ended.
    EXPECT_EQ(MsgBox::shownBoxes().last().text, QStringLiteral("印刷が終了しました"));
    const QString all = R.text();
    for (const QString& t : {QStringLiteral("焼魚P"), QStringLiteral("AB-"), QStringLiteral("主菜"),
                             QStringLiteral("豚肉P"), QStringLiteral("塩P"), QStringLiteral("1人当りの"),
                             QStringLiteral("80g")})
        EXPECT_TRUE(all.contains(t)) << t.toStdString() << "\n" << all.toStdString();
    // Once the card closes, the dish and line counts are back to their earlier values and CurCode
    // is unchanged.
    EXPECT_EQ(R.dishes(), dishes);
    EXPECT_EQ(R.lines(), lines);
    EXPECT_EQ(w.CurCode(), id);
}

// In mode 2 with 250 the card is frmKRPrev, and 250 shows on it as "250g".
TEST(frmDishoraCards, RecipeDishPrintsTheFixedCard) {
    CardRun R;
    const int id = R.W.dish("煮物", R.W.clsA1, 3, {{R.W.zMeat, 10, 1}});
    const int dishes = R.dishes(), lines = R.lines();
    frmDishora w;
    w.SetMode(2, 250);
    w.setPrnStr(QStringLiteral("(2026年10月1日、幕の内弁当)"));
    w.setCurCode(id);
    w.setAWmode(0);
    w.setShokuCnt(30);
    w.setKRV3(3);
    w.SetListData(R.W.zMeat, 80, 1, 0);
    w.UpdateListData();
    w.show();
    ASSERT_TRUE(w.cmdPrint->isEnabled());
    bool seen = false;
    onModal<frmKRPrev>([&](frmKRPrev* p) {
        seen = true;
        // Closing without printing shows no message and still removes the temporary dish.
        p->cmdClose->click(); // closed without printing: no message
    });
    w.cmdPrint->click();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(R.dishes(), dishes);
    EXPECT_EQ(R.lines(), lines);
    // Printed this time: servings and heading on the card.
    onModal<frmKRPrev>([&](frmKRPrev* p) { p->cmdPrint->click(); });
    w.cmdPrint->click();
    const QString all = R.text();
    for (const QString& t : {QStringLiteral("煮物P"), QStringLiteral("30食"), QStringLiteral("250g"),
                             QStringLiteral("(2026年10月1日、幕の内弁当)"), QStringLiteral("豚肉P"),
                             QStringLiteral("10Kg当りの分量")})
        EXPECT_TRUE(all.contains(t)) << t.toStdString() << "\n" << all.toStdString();
    EXPECT_EQ(R.dishes(), dishes);
}
