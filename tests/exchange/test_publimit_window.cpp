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
#include <optional>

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
    enum class End { Return, Ok, Cancel };
    struct Prompt {
        bool refused = false; // the prompt stayed open after the answer
        QString textAfter;    // what its box then held
    };
    // Answers 追加's prompt as the user does: types over the preset "0" with
    // real keys (one key per character, as the keyboard layer sends a
    // full-width one) and ends with Return, a click on OK or on ｷｬﾝｾﾙ. A
    // refused answer leaves the prompt open; it is then cancelled.
    Prompt type(frmPubLimit& f, const QString& answer, End end) {
        Prompt p;
        onModal<frmInput>([&](frmInput* in) {
            EXPECT_EQ(in->windowTitle(), QStringLiteral("店番号入力"));
            EXPECT_EQ(in->Label1->text(), QStringLiteral("追加する店番号"));
            EXPECT_EQ(in->Text1->text(), QStringLiteral("0"));
            QTest::keyClick(in->Text1, Qt::Key_Delete); // the preset is selected
            for (const QChar ch : answer)
                QTest::sendKeyEvent(QTest::Click, in->Text1, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            if (end == End::Return)
                QTest::keyClick(in->Text1, Qt::Key_Return);
            else
                QTest::mouseClick(end == End::Ok ? in->OKButton : in->CancelButton, Qt::LeftButton);
            p.refused = in->isVisible();
            p.textAfter = in->Text1->text();
            if (p.refused) {
                EXPECT_EQ(in->Text1->selectedText(), answer) << "selected for correction";
                QTest::mouseClick(in->CancelButton, Qt::LeftButton);
            }
        });
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
        return p;
    }
    QString storeRows(const frmPubLimit& f) const {
        QStringList got;
        for (int r = 1; r < f.VSFlexGrid1->Rows(); ++r)
            got << f.VSFlexGrid1->TextMatrix(r, 0);
        return got.join(',');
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

// The store number is read whole by real keys: a text that is no number or a
// number outside 1 to 2147483647 is refused in the prompt with the reason and
// adds nothing (it is never read by its leading digits); an empty answer and a
// cancel add nothing; halves go to the even store.
TEST_F(PubLimit, AddStore) {
    frmPubLimit f;
    f.show();
    const QString notNumber = QStringLiteral("数値を入力してください。");
    const QString range = QStringLiteral("範囲を超えています。(1 ～ 2147483647)");
    struct {
        const char* answer;
        End end;
        const QString& refusal; // empty: taken (or cancelled)
        const char* rowsAfter;  // store numbers, joined by ","
    } cases[] = {
        {"0", End::Return, range, ""},
        {"-3", End::Ok, range, ""},
        {"abc", End::Return, notNumber, ""},
        {"7", End::Cancel, QString(), ""},
        {"", End::Ok, QString(), ""}, // nothing asked
        {"12.5", End::Return, QString(), "12"},
        {"13.5", End::Ok, QString(), "12,14"}, // halves to even
        {" 3x", End::Return, notNumber, "12,14"},
        {"1 2", End::Return, notNumber, "12,14"},
        {"1,2", End::Return, notNumber, "12,14"},
        {"0.4", End::Return, range, "12,14"},
        {"4294967308", End::Return, range, "12,14"}, // not cut to 12 by 32 bits
        {"2147483648", End::Ok, range, "12,14"},
        {"2147483647", End::Return, QString(), "12,14,2147483647"},
        {"１，２３４", End::Return, QString(), "12,14,2147483647,1234"},
        {" 56 ", End::Ok, QString(), "12,14,2147483647,1234,56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        MsgBox::clearShown();
        const Prompt p = type(f, QString::fromUtf8(c.answer), c.end);
        EXPECT_EQ(p.refused, !c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("設定エラー"));
            EXPECT_EQ(p.textAfter, QString::fromUtf8(c.answer)) << "kept for correction";
        }
        EXPECT_EQ(storeRows(f), QString::fromUtf8(c.rowsAfter));
    }
    MsgBox::clearShown();
    type(f, QStringLiteral("14"), End::Return);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("すでに登録されています。"));
    EXPECT_EQ(f.VSFlexGrid1->Rows(), 6);

    // What the added stores hold once marked is what 決定 stores.
    clickCell(f.VSFlexGrid1, 4, 1);
    clickCell(f.VSFlexGrid1, 3, 2);
    QTest::mouseClick(f.cmdReg, Qt::LeftButton);
    EXPECT_EQ(table(), (QStringList{"1234:" + QString::number(w.codes.kindA),
                                    "2147483647:" + QString::number(w.codes.kindB)}));
}

TEST(PubLimitNumber, ReadsTheWholeAnswer) {
    QString why;
    struct {
        const char* answer;
        std::optional<int> n;
        const char* why;
    } cases[] = {
        {"2147483647", 2147483647, ""},
        {"２，１４７，４８３，６４７", 2147483647, ""},
        {"1e3", 1000, ""},
        {"0.5", std::nullopt, "範囲を超えています。(1 ～ 2147483647)"},
        {"1.5", 2, ""},
        {"2.5", 2, ""},
        {"-0", std::nullopt, "範囲を超えています。(1 ～ 2147483647)"},
        {"12abc", std::nullopt, "数値を入力してください。"},
        {"1,23", std::nullopt, "数値を入力してください。"},
        {"　", std::nullopt, ""}, // an ideographic blank is empty too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(frmPubLimit::StoreNumber(QString::fromUtf8(c.answer), &why), c.n);
        EXPECT_EQ(why, QString::fromUtf8(c.why));
    }
}
