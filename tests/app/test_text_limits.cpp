// The boxes limited to their column's width count it as the column does, in
// UTF-16 units, and never take half of a character: an emoji or a kanji
// outside the basic plane that does not fit whole is not taken, one that fits
// is stored whole. A value the row writer still refuses names the box.
#include "data/Db.h"
#include "data/Schema.h"
#include "exchange/frmSetupNet.h"
#include "masters/frmDishora.h"
#include "masters/frmSiire.h"
#include "masters/frmTouroku.h"
#include "masters/frmZairyou.h"
#include "print/SagyouWorld.h"
#include "print/frmSagyou.h"
#include "recipe/frmKikakuInp.h"
#include "recipe/frmMain.h"
#include "support/Modal.h"
#include "support/Typing.h"
#include "ui/common/Beep.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kKanji = QString::fromUtf8("𠮷"); // outside the basic plane: two units
const QString kRice = QString::fromUtf8("🍙");

int width(const char* table, const char* column) {
    return Schema::table(QLatin1String(table))->col(QLatin1String(column))->width;
}

// Fills the box to three units short of its width, adds a character of two
// units (it fits), tries one more of two units where one is left (by key and,
// where the box takes it, by the input method), and ends with a letter that
// fills the box. What the box then holds.
QString typeAtTheLimit(QLineEdit* box, int width, bool ime) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString(width - 3, QLatin1Char('a')));
    if (ime)
        imeCommit(box, kKanji);
    else
        keyText(box, kKanji);
    const QString fitted = box->text();
    EXPECT_EQ(fitted, QString(width - 3, QLatin1Char('a')) + kKanji)
        << "a character that fits is taken whole";
    keyText(box, kRice);
    EXPECT_EQ(box->text(), fitted) << "by key: not taken, no half of it either";
    if (ime) {
        imeCommit(box, kRice);
        EXPECT_EQ(box->text(), fitted) << "by the input method: not taken";
    }
    QTest::keyClick(box, 'x');
    return box->text();
}

struct World : SagyouWorld {
    World() {
        QDir().mkpath(gRpicDir);
        QDir().mkpath(gKpicDir);
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize(1280, 1024));
        MsgBox::startScript();
        Beep::setSilent(true);
        // The dish editor saves a dish for one person or more, with an ingredient.
        DbRow("KMASTER").set("QNIN", 1).update("ID = ?", {dA});
        DbRow("KZMASTER")
            .set("KID", dA)
            .set("ZID", zMeat)
            .set("WEI", 100)
            .set("WEI2", 1)
            .set("ODR", 0)
            .insert();
    }
    ~World() {
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize());
    }
};

int gridColumn(const Grid* g, const QString& header) {
    for (int c = 0; c < g->Cols(); ++c)
        if (g->TextMatrix(0, c) == header) return c;
    return -1;
}

} // namespace

TEST(TextLimits, BoxesTakeNoHalfCharacterAndStoreWhatTheyShow) {
    World w;
    using Type = std::function<void(QLineEdit*)>;
    // Opens the window, hands the box over to be typed into, and saves.
    using Edit = std::function<void(const Type&)>;
    auto ingredient = [&](const char* name) -> Edit {
        return [&w, name](const Type& type) {
            frmZairyou z;
            z.setCurCode(w.zMeat);
            z.show();
            type(z.findChild<QLineEdit*>(QLatin1String(name)));
            z.cmdRegist->click();
        };
    };
    auto supplier = [&](const char* name) -> Edit {
        return [&w, name](const Type& type) {
            frmSiire s;
            s.setCurCode(w.sup);
            s.show();
            type(s.findChild<QLineEdit*>(QLatin1String(name)));
            s.cmdRegist->click();
        };
    };
    auto dish = [&](const char* name) -> Edit {
        return [&w, name](const Type& type) {
            frmDishora d;
            d.setCurCode(w.dA);
            d.SetMode(0, 0);
            d.show();
            type(d.findChild<QLineEdit*>(QLatin1String(name)));
            d.cmdOk->click();
            EXPECT_EQ(d.CloseMode(), 2) << name << ": saved";
        };
    };
    auto recipe = [&](const Type& type) {
        frmMain m;
        m.setCurCode(w.rid);
        m.show();
        type(m.txtName);
        m.cmdReg->click();
        EXPECT_FALSE(m.Modified());
    };
    // The grade dialog of the recipe's first line, opened from its 規格 cell.
    auto grade = [&](const char* name) -> Edit {
        return [&w, name](const Type& type) {
            frmMain m;
            m.setCurCode(w.rid);
            m.show();
            onModal<frmKikakuInp>([&](frmKikakuInp* d) {
                type(d->findChild<QLineEdit*>(QLatin1String(name)));
                d->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            });
            emit m.VSFlexGrid1->dblClick(1, gridColumn(m.VSFlexGrid1, QStringLiteral("規格")));
            m.cmdReg->click();
            EXPECT_FALSE(m.Modified());
        };
    };
    auto sheet = [&](const Type& type) {
        frmSagyou f;
        f.SetID(w.rid);
        f.show();
        type(f.txtTantou);
        f.cmdClose->click();
    };
    // The sheet's grid: the first line's 仕込指示 cell, opened with F2.
    auto sheetCell = [&](const Type& type) {
        frmSagyou f;
        f.SetID(w.rid);
        f.show();
        Grid* g = f.VSFlexGrid1;
        g->setRowCol(1, Sagyou::ColSksj);
        QTest::keyClick(g, Qt::Key_F2);
        ASSERT_NE(g->cellEditor(), nullptr);
        QLineEdit* ed = g->cellEditor();
        type(ed);
        QTest::keyClick(ed, Qt::Key_Return);
        f.cmdClose->click();
    };
    const QString firstLine = QStringLiteral("SELECT %1 FROM %2 WHERE RID = ? AND ODR = 0");
    const QString byId = QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?");

    struct Case {
        const char* what;
        const char* table;
        const char* column;
        bool ime; // the box takes input-method text
        Edit edit;
        QString read; // the stored text, by the key below
        int key;
    } cases[] = {
        {"材料名", "ZMASTER", "NAME", true, ingredient("txtName"), byId, w.zMeat},
        {"印刷材料名", "ZMASTER", "PNAME", true, ingredient("txtPname"), byId, w.zMeat},
        {"材料の規格", "ZMASTER", "KIKAKU", true, ingredient("txtKikaku"), byId, w.zMeat},
        {"材料の価格", "ZMASTER", "KTANKA", true, ingredient("txtKtanka"), byId, w.zMeat},
        {"材料のメーカー", "ZMASTER", "MAKER", true, ingredient("txtKmaker"), byId, w.zMeat},
        {"食品コード", "ZMASTER", "CODE", true, ingredient("txtSZcode"), byId, w.zMeat},
        {"市況コード", "ZMASTER", "SCODE", false, ingredient("txtScode"), byId, w.zMeat},
        {"仕入先名", "SMASTER", "NAME", true, supplier("txtName"), byId, w.sup},
        {"電話", "SMASTER", "TEL", true, supplier("txtTel"), byId, w.sup},
        {"FAX", "SMASTER", "FAX", true, supplier("txtFax"), byId, w.sup},
        {"住所", "SMASTER", "ADR", true, supplier("txtAdr"), byId, w.sup},
        {"担当者", "SMASTER", "TANTOU", true, supplier("txtTantou"), byId, w.sup},
        {"献立名", "KMASTER", "NAME", true, dish("txtName"), byId, w.dA},
        {"印刷献立名", "KMASTER", "PNAME", true, dish("txtPname"), byId, w.dA},
        {"レシピ名", "RECIPE", "NAME", true, recipe, byId, w.rid},
        {"規格入力の規格", "ZAIRYOU", "KIKAKU", true, grade("txtKikaku"), firstLine, w.rid},
        {"規格入力の価格", "ZAIRYOU", "KTANKA", true, grade("txtKtanka"), firstLine, w.rid},
        {"規格入力のメーカー", "ZAIRYOU", "MAKER", true, grade("txtKmaker"), firstLine, w.rid},
        {"作業指示表の担当", "RECIPE", "TANTOU", true, sheet, byId, w.rid},
        {"作業指示表の仕込指示", "ZAIRYOU", "SKSJ", true, sheetCell, firstLine, w.rid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int units = width(c.table, c.column);
        QString shown;
        c.edit([&](QLineEdit* box) {
            ASSERT_NE(box, nullptr);
            shown = typeAtTheLimit(box, units, c.ime);
        });
        EXPECT_EQ(shown, QString(units - 3, QLatin1Char('a')) + kKanji + QLatin1Char('x'));
        const QString stored =
            Db::scalar(c.read.arg(QLatin1String(c.column), QLatin1String(c.table)), {c.key}).toString();
        EXPECT_EQ(stored, shown) << "stored whole: " << stored.toStdString();
        EXPECT_FALSE(stored.contains(QChar(0xFFFD)));
        for (const auto& b : MsgBox::shownBoxes())
            EXPECT_EQ(b.text, QStringLiteral("登録しました。")) << "no refusal: " << b.text.toStdString();
        MsgBox::clearShown();
    }
}

// A name too long for its column, typed into a grid cell that has no limit of
// its own, is refused at the save with the caption of the grid's column;
// nothing is stored and the window stays open with what was typed.
TEST(TextLimits, RefusedSaveNamesTheColumnTheUserTypedInto) {
    ProgDir p(ProgDir::Db::Fixture);
    MsgBox::startScript();
    WindowLinks::links() = {};
    const QString longName = QString(65, QChar(0x540D)); // 名
    // Into the last row, as a user adds a name.
    auto typeInto = [](QTableWidget* g, int col, const QString& text) {
        const int row = g->rowCount() - 1;
        ASSERT_GE(row, 0);
        g->setCurrentCell(row, col);
        QTest::keyClick(g, Qt::Key_F2);
        auto* ed = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        imeCommit(ed, text);
        QTest::keyClick(ed, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view takes the text after the key
        ASSERT_NE(g->item(row, col), nullptr);
        EXPECT_EQ(g->item(row, col)->text(), text);
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> open;
        QTableWidget* (*grid)(QDialog*);
        int col;
        QPushButton* (*ok)(QDialog*);
        const char* caption;
        const char* table;
    } cases[] = {
        {"code-table editor, ingredient kinds",
         [] {
             auto d = std::make_unique<frmTouroku>();
             d->SetMode(0);
             d->cmdAdd->click();
             return std::unique_ptr<QDialog>(std::move(d));
         },
         [](QDialog* d) { return static_cast<frmTouroku*>(d)->VSFlexGrid1; }, 0,
         [](QDialog* d) { return static_cast<frmTouroku*>(d)->cmdOk; }, "材料種別", "ZKIND"},
        {"code-table editor, cuisines",
         [] {
             auto d = std::make_unique<frmTouroku>();
             d->SetMode(8);
             return std::unique_ptr<QDialog>(std::move(d));
         },
         [](QDialog* d) { return static_cast<frmTouroku*>(d)->VSFlexGrid1; }, 0,
         [](QDialog* d) { return static_cast<frmTouroku*>(d)->cmdOk; }, "料理区分", "CUKIND"},
        {"network settings, renaming table",
         [] { return std::unique_ptr<QDialog>(std::make_unique<frmSetupNet>()); },
         [](QDialog* d) { return static_cast<frmSetupNet*>(d)->VSFlexGrid1; }, frmSetupNet::ColName,
         [](QDialog* d) { return static_cast<frmSetupNet*>(d)->OKButton; }, "変換後の名前", "RNMCHG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto count = [&] {
            return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))).toInt();
        };
        const int before = count();
        auto d = c.open();
        d->show();
        typeInto(c.grid(d.get()), c.col, longName);
        MsgBox::clearShown();
        c.ok(d.get())->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        const auto& box = MsgBox::shownBoxes()[0];
        EXPECT_EQ(box.text, QStringLiteral("%1は64文字以内で入力してください。\n%2")
                                .arg(QString::fromUtf8(c.caption), longName));
        EXPECT_EQ(box.title, QStringLiteral("入力エラー"));
        EXPECT_FALSE(box.text.contains(QLatin1String(c.table)));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(count(), before);
    }
}
