// The publication limits editor on a real database.
#include "data/Db.h"
#include "data/Schema.h"
#include "exchange/frmPubLimit.h"

#include "support/ExchangeFixture.h"
#include "support/Modal.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/frmInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace ExFix;

namespace {

class PubLimit : public ::testing::Test {
  protected:
    ExchangeWorld w;
    int kindC = 0;
    void SetUp() override {
        MsgBox::startScript();
        w.useHo();
        kindC = DbRow("RKIND").set("DTV", "C定食").set("ODR", 2).set("NAME2", "C").insert();
    }
    void TearDown() override { MsgBox::stopScript(); }

    QStringList rows(const frmPubLimit& f) const {
        QStringList out;
        const Grid* g = f.VSFlexGrid1;
        for (int r = 0; r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->Cols(); ++c)
                cells << g->TextMatrix(r, c);
            out << cells.join('|');
        }
        return out;
    }
    QStringList table() const {
        QStringList out;
        QSqlQuery q = Db::exec(QStringLiteral("SELECT MNO, KID FROM PUBLIMIT ORDER BY MNO, KID"));
        while (q.next())
            out << q.value(0).toString() + ':' + q.value(1).toString();
        return out;
    }
    void clickCell(Grid* g, int row, int col) {
        const QRect r = g->visualRect(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    void add(frmPubLimit& f, const QString& answer, bool ok = true) {
        onModal<frmInput>([=](frmInput* in) {
            EXPECT_EQ(in->windowTitle(), QStringLiteral("店番号入力"));
            EXPECT_EQ(in->Label1->text(), QStringLiteral("追加する店番号"));
            EXPECT_EQ(in->Text1->text(), QStringLiteral("0"));
            in->Text1->setText(answer);
            QTest::mouseClick(ok ? in->OKButton : in->CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    }
};

} // namespace

// Stored limits open sorted by store, a vanished kind marks nothing and is
// gone after 決定; a cleared store goes too; 取消 stores nothing.
TEST_F(PubLimit, LoadToggleAndStore) {
    AddLimit(3, w.codes.kindA);
    AddLimit(3, kindC);
    AddLimit(1, w.codes.kindB);
    AddLimit(5, 999);
    {
        frmPubLimit f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("公開制限設定"));
        EXPECT_EQ(rows(f), (QStringList{"店番号|A定食|B定食|C定食", "1||×|", "3|×||×", "5|||"}));
        EXPECT_EQ(f.FindMiseRow(3), 2);
        EXPECT_EQ(f.FindMiseRow(4), 0);
        EXPECT_EQ(f.VSFlexGrid1->cellBackColor(2, 1), 255 | (128 << 8) | (128 << 16));
        f.show();
        clickCell(f.VSFlexGrid1, 1, 2); // store 1 cleared
        clickCell(f.VSFlexGrid1, 3, 2); // store 5 under B
        clickCell(f.VSFlexGrid1, 0, 1); // header: nothing
        clickCell(f.VSFlexGrid1, 2, 0); // store column: nothing
        EXPECT_EQ(rows(f), (QStringList{"店番号|A定食|B定食|C定食", "1|||", "3|×||×", "5||×|"}));
        EXPECT_EQ(f.VSFlexGrid1->cellBackColor(1, 2), 0xFFFFFF);
        QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(table().size(), 4);
    {
        frmPubLimit f;
        f.show();
        clickCell(f.VSFlexGrid1, 1, 2);
        clickCell(f.VSFlexGrid1, 3, 2);
        QTest::mouseClick(f.cmdReg, Qt::LeftButton);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    const QString a = QString::number(w.codes.kindA), b = QString::number(w.codes.kindB),
                  c = QString::number(kindC);
    EXPECT_EQ(table(), (QStringList{"3:" + a, "3:" + c, "5:" + b}));
}

TEST_F(PubLimit, AddStore) {
    frmPubLimit f;
    f.show();
    struct {
        const char* answer;
        bool ok;
        const char* rowsAfter; // store numbers, joined by ","
    } cases[] = {
        {"0", true, ""},           {"-3", true, ""},
        {"abc", true, ""},         {"7", false, ""},        // cancelled
        {"12.5", true, "12"},      {"13.5", true, "12,14"}, // halves to even
        {" 3x", true, "12,14,3"},  {"4294967308", true, "12,14,3"}, // beyond 32 bits: nothing
        {"2147483648", true, "12,14,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        add(f, QString::fromUtf8(c.answer), c.ok);
        QStringList got;
        for (int r = 1; r < f.VSFlexGrid1->Rows(); ++r)
            got << f.VSFlexGrid1->TextMatrix(r, 0);
        EXPECT_EQ(got.join(','), QString::fromUtf8(c.rowsAfter));
    }
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    add(f, QStringLiteral("14"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("すでに登録されています。"));
    EXPECT_EQ(f.VSFlexGrid1->Rows(), 4);
    EXPECT_EQ(frmPubLimit::StoreNumber(QStringLiteral("2147483647")), 2147483647);
}
