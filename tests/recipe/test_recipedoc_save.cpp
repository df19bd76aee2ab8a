// The recipe document's load, save and delete on a real database file, with
// the picture file beside it; and the market names of the code table file.
#include "RecipeDocWorld.h"

#include "data/Codec.h"
#include "data/Fields.h"
#include "data/SijouName.h"
#include "support/Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSqlRecord>

namespace {

// Reads one column of the recipe with the given ID. A missing row gives the text "<no row>" rather
// than a null, so an isNull check passes only when the row exists and that column is null. The
// column name is pasted into the SQL text, so callers pass fixed names.
QVariant recipeValue(int rid, const char* col) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT %1 FROM RECIPE WHERE ID = ?").arg(col), {rid});
    return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
}

// Solid red RGB32 image used as the editor's picture. Tests pass a size so the saved file's
// dimensions can be checked after a save.
QImage picture(int w = 8, int h = 6) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    return img;
}

// Every stored value of a recipe's rows, for before/after comparisons.
QString dump(int rid) {
    // Each row's fields are joined with '|' and each row ends with a newline. The ORDER BY ID
    // keeps two dumps of unchanged data equal, and a recipe with no rows dumps as the empty
    // string.
    QString s;
    for (const char* sql :
         {"SELECT * FROM RECIPE WHERE ID = ?", "SELECT * FROM ZAIRYOU WHERE RID = ? ORDER BY ID",
          "SELECT * FROM DISHORA WHERE RID = ? ORDER BY ID"}) {
        QSqlQuery q = Db::exec(QString::fromLatin1(sql), {rid});
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                s += q.value(i).toString() + QLatin1Char('|');
            s += QLatin1Char('\n');
        }
    }
    return s;
}

} // namespace

TEST(RecipeDocSave, NewRecipeByModeThenSavedAgain) {
    RecipeDocWorld w;
    for (int mode : {0, 1}) {
        // The global mode decides whether the save fills DATE or SPNO, as the checks below show:
        // mode 0 stores the date, and mode 1 stores the number 42 given to SetDef.
        gKndMode = mode;
        RecipeDoc d;
        d.SetDef(QDate(2026, 4, 6), w.kind, mode == 1 ? 42 : 0);
        d.Name = "新レシピ";
        ASSERT_TRUE(d.SaveRecipe().ok());
        const int rid = d.CurCode;
        ASSERT_GT(rid, 0);
        EXPECT_FALSE(d.DataModi);
        // A recipe made by SetDef alone saves with four ingredient lines and, as checked at the
        // end, two dish rows.
        EXPECT_EQ(lineCount(rid), 4);
        // The second pass runs the checks after a save whose RcpDate and SpNo were changed. DATE
        // or SPNO must still hold the values from the first save, and CurCode must not move.
        for (int again = 0; again < 2; ++again) {
            if (mode == 0) {
                EXPECT_EQ(recipeValue(rid, "DATE").toString(), "2026-04-06");
                EXPECT_TRUE(recipeValue(rid, "SPNO").isNull());
            } else {
                EXPECT_EQ(recipeValue(rid, "SPNO").toInt(), 42);
                EXPECT_TRUE(recipeValue(rid, "DATE").isNull());
            }
            d.RcpDate = QDate(2030, 1, 1);
            d.SpNo = 7;
            ASSERT_TRUE(d.SaveRecipe().ok());
            EXPECT_EQ(d.CurCode, rid);
        }
        EXPECT_EQ(recipeValue(rid, "KIND").toInt(), w.kind);
        EXPECT_EQ(recipeValue(rid, "NAME").toString(), "新レシピ");
        // PIC is filled as R<id>.jpg even though no picture was ever set. For ID 5 it would read
        // "R5.jpg".
        EXPECT_EQ(recipeValue(rid, "PIC").toString(), QStringLiteral("R%1.jpg").arg(rid));
        EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM DISHORA WHERE RID = ?", {rid}).toInt(), 2);
    }
}

TEST(RecipeDocSave, RoundTripOfLinesOrderStockAndCounts) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA, w.dishB, w.dishC});
    d.RcpDate = QDate(2026, 4, 7);
    d.MoveGroupDown(0);          // B, A, C
    d.MoveLineDown(1);           // carrot, piece, meat, salt, milk
    d.ToggleStock(0);            // carrot not ordered
    d.SetQtyText(2, "120/3");    // meat
    d.SetOrderQtyText(3, "2袋"); // salt
    d.RcpLines[3].SKSJ = "前日";
    d.RcpLines[1].HKAKAKU = Money::fromRaw(12345);
    d.SetGrpCnt(1, Money::fromInt(3));
    d.SetGrpSumWF(2, Money::fromInt(210));
    d.RcpLines[4].MAKE = "独自";
    d.SetSetPrice(Money::fromInt(980));
    d.SetManHours(12);
    d.SetMemo("一行目\r\n二行目");
    // Quantity fields are set to distinct values so the reload below can tell each of them apart.
    d.Qtf = 1;
    d.Qt = 150;
    d.Qt2 = 80;
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    // ODR follows the array; STOCK 1/2 is stored 1/0.
    QSqlQuery q =
        Db::exec("SELECT ZID, ODR, STOCK, RGRP, KID FROM ZAIRYOU WHERE RID = ? ORDER BY ODR", {rid});
    // i walks the array in step with the rows, so row i must carry line i's ingredient, group and
    // ODR i.
    int i = 0;
    while (q.next()) {
        EXPECT_EQ(q.value(0).toInt(), d.RcpLines[i].Zai.ZID);
        EXPECT_EQ(q.value(1).toInt(), i);
        EXPECT_EQ(q.value(2).toInt(), d.RcpLines[i].STOCK == 1 ? 1 : 0);
        EXPECT_EQ(q.value(3).toInt(), d.RcpLines[i].RGRP);
        ++i;
    }
    EXPECT_EQ(i, 5);

    RecipeDoc r;
    r.LoadRecipe(rid);
    EXPECT_EQ(r.CurCode, rid);
    EXPECT_FALSE(r.DataModi);
    ASSERT_EQ(r.RcpLines.size(), d.RcpLines.size());
    for (size_t k = 0; k < r.RcpLines.size(); ++k) {
        const RecipeLine &a = d.RcpLines[k], &b = r.RcpLines[k];
        EXPECT_EQ(b.Zai.ZID, a.Zai.ZID) << k;
        EXPECT_EQ(b.KID, a.KID) << k;
        EXPECT_EQ(b.RGRP, a.RGRP) << k;
        EXPECT_EQ(b.STOCK, a.STOCK) << k;
        EXPECT_FLOAT_EQ(b.Zai.WEI, a.Zai.WEI) << k;
        EXPECT_EQ(b.Zai.WEI2, a.Zai.WEI2) << k;
        EXPECT_EQ(b.KAKAKU, a.KAKAKU) << k;
        EXPECT_EQ(b.TMQTS, a.TMQTS) << k;
        EXPECT_EQ(b.SKSJ, a.SKSJ) << k;
        EXPECT_EQ(b.HKAKAKU, a.HKAKAKU) << k;
        EXPECT_EQ(b.CNT, a.CNT) << k;
        EXPECT_EQ(b.SUMWF, a.SUMWF) << k;
        EXPECT_EQ(b.MAKE, a.MAKE) << k;
        EXPECT_EQ(b.Zai.KIKAKU, a.Zai.KIKAKU) << k;
    }
    EXPECT_EQ(r.RcpLines[0].STOCK, 2);
    EXPECT_EQ(r.ActualGenka.URI, Money::fromInt(980));
    EXPECT_EQ(r.ActualGenka.TEKAZU, 12);
    // carrot 32 + 3 x (piece 100 + meat 40) + milk 60
    EXPECT_EQ(r.ActualGenka.FUKU, Money::fromInt(512));
    EXPECT_EQ(r.MemoText, "一行目\r\n二行目");
    EXPECT_EQ(r.Qt, 150);
    EXPECT_EQ(r.Qtf, 1);
    EXPECT_EQ(r.Qt2, 80);
    EXPECT_EQ(r.RcpDate, QDate(2026, 4, 7));
    EXPECT_EQ(r.TargetGenka.URI, Money::fromInt(600)); // the kind's target, not the stored one
}

TEST(RecipeDocSave, StoredValuesReadAsTheEditorShowsThem) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishB});
    d.RcpDate = QDate(2026, 4, 8);
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    // Each case is the stored QT, QTF, QT2 and STOCK followed by what the loaded editor should
    // show. In the first case a QT of 0 reads as 1, a QTF of 2 reads as 0, a null QT2 reads as 0
    // and a STOCK of 0 reads as 2. Only 40, 0, 7 and 1 read back unchanged.
    struct Case {
        QVariant qt, qtf, qt2, stock;
        int expQt, expQtf, expQt2, expStock;
    } cases[] = {
        {0, 2, QVariant(), 0, 1, 0, 0, 2},
        {QVariant(), -1, 5, -1, 1, 0, 5, 2},
        {-3, 1, 0, QVariant(), 1, 1, 0, 2},
        {40, 0, 7, 1, 40, 0, 7, 1},
    };
    for (const Case& c : cases) {
        Db::exec("UPDATE RECIPE SET QT = ?, QTF = ?, QT2 = ?, DATE = NULL WHERE ID = ?",
                 {c.qt, c.qtf, c.qt2, rid});
        Db::exec("UPDATE ZAIRYOU SET STOCK = ? WHERE RID = ?", {c.stock, rid});
        RecipeDoc r;
        r.LoadRecipe(rid);
        EXPECT_EQ(r.Qt, c.expQt);
        EXPECT_EQ(r.Qtf, c.expQtf);
        EXPECT_EQ(r.Qt2, c.expQt2);
        EXPECT_EQ(r.RcpLines[0].STOCK, c.expStock);
        // A null DATE loads as this fixed date, not as an invalid QDate.
        EXPECT_EQ(r.RcpDate, QDate(1899, 12, 30));
    }
    // QT below 1 is stored as 1; MGENKAR is emptied on every save.
    Db::exec("UPDATE RECIPE SET MGENKAR = '12.3%' WHERE ID = ?", {rid});
    for (int qt : {0, -5, 3}) {
        d.Qt = qt;
        ASSERT_TRUE(d.SaveRecipe().ok());
        // Worked values: saving Qt 0 or -5 stores 1, and saving Qt 3 stores 3.
        EXPECT_EQ(recipeValue(rid, "QT").toInt(), qt < 1 ? 1 : qt);
        EXPECT_TRUE(recipeValue(rid, "MGENKAR").isNull());
    }
    // Only Qt changed between these saves, so QT2 keeps the document's value, which is expected to
    // be 0.
    EXPECT_EQ(recipeValue(rid, "QT2").toInt(), 0);

    // A missing recipe leaves the document as it was; a recipe without lines
    // loads none.
    RecipeDoc r = w.docWith({w.dishA});
    r.LoadRecipe(999999);
    EXPECT_EQ(r.CurCode, -1);
    // The document still holds the three lines of dish A from docWith.
    EXPECT_EQ(r.RcpLines.size(), 3u);
    Db::exec("DELETE FROM ZAIRYOU WHERE RID = ?", {rid});
    r.LoadRecipe(rid);
    EXPECT_EQ(r.CurCode, rid);
    EXPECT_TRUE(r.RcpLines.empty());
    // With no lines the actual cost comes out as the default Money.
    EXPECT_EQ(r.ActualGenka.FUKU, Money());
}

TEST(RecipeDocSave, PictureFileFollowsTheRecipe) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishB});
    d.RcpDate = QDate(2026, 4, 9);
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    const QString path = RecipeDoc::PicturePath(rid);
    // A save without a picture writes no file, even though PIC already holds the name.
    EXPECT_FALSE(QFile::exists(path));

    d.SetPicture(picture(40, 30));
    ASSERT_TRUE(d.SaveRecipe().ok());
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(40, 30));
    // The Rpic folder then holds exactly one .jpg, the recipe's own.
    EXPECT_TRUE(QDir(gRpicDir).entryList(QDir::Files).filter(".jpg") ==
                QStringList{QFileInfo(path).fileName()});

    RecipeDoc r;
    r.LoadRecipe(rid);
    EXPECT_EQ(r.Picture.size(), QSize(40, 30));
    // The stored name is a bare name inside Rpic: anything else loads nothing.
    writeFile(w.p.file("outside.jpg"), readFile(path));
    Db::exec("UPDATE RECIPE SET PIC = '../outside.jpg' WHERE ID = ?", {rid});
    r.LoadRecipe(rid);
    EXPECT_TRUE(r.Picture.isNull());
    // A picture that does not decode leaves the holder empty.
    Db::exec("UPDATE RECIPE SET PIC = ? WHERE ID = ?", {QFileInfo(path).fileName(), rid});
    // A picture is put in the holder first, so the check shows that a failed decode clears it
    // rather than leaving the old image.
    r.SetPicture(picture());
    writeFile(path, "not a jpeg");
    r.LoadRecipe(rid);
    EXPECT_TRUE(r.Picture.isNull());

    // Cleared in the editor: the file goes at the next save.
    d.ClearPicture();
    EXPECT_TRUE(d.DataModi);
    ASSERT_TRUE(d.SaveRecipe().ok());
    EXPECT_FALSE(QFile::exists(path));
    // Clearing removes the file, but PIC keeps its R<id>.jpg name.
    EXPECT_EQ(recipeValue(rid, "PIC").toString(), QStringLiteral("R%1.jpg").arg(rid));

    // A picture that cannot be written is reported; the rows are stored and
    // the editor stays modified.
    d.SetPicture(picture());
    QDir(gRpicDir).removeRecursively();
    // A plain file stands where the Rpic folder should be, so writing the picture fails while the
    // database stays writable.
    writeFile(gRpicDir, "a file where the folder should be");
    d.Name = "写真なし";
    const DocResult res = d.SaveRecipe();
    EXPECT_EQ(res.status, DocResult::PictureFailed);
    EXPECT_FALSE(res.Message.isEmpty());
    EXPECT_TRUE(d.DataModi);
    EXPECT_EQ(recipeValue(rid, "NAME").toString(), "写真なし");
}

TEST(RecipeDocSave, ReusedGroupNumberAndGoneGroups) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA, w.dishB});
    d.RcpDate = QDate(2026, 4, 10);
    // This name sits on group 1's line and must not carry over to the dish that later takes number
    // 1.
    d.RcpLines[0].SZNAME = "旧名";
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    d.DelDish(0);       // group 1 (dish A) goes
    d.AddDish(w.dishC); // and dish C takes number 1
    ASSERT_EQ(d.RcpLines.back().RGRP, 1);
    ASSERT_TRUE(d.SaveRecipe().ok());
    // Rows come back by group number. Group 1 now belongs to dish C with an empty SZNAME, and
    // group 2 still belongs to dish B.
    QSqlQuery q = Db::exec("SELECT RPTR, KID, SZNAME FROM DISHORA WHERE RID = ? ORDER BY RPTR", {rid});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), w.dishC);
    EXPECT_EQ(q.value(2).toString(), "");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), w.dishB);
    EXPECT_FALSE(q.next());
    // Releases the open result before the next statement runs.
    q.finish();
    // The dish row of every line's group carries its dish.
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM ZAIRYOU Z JOIN DISHORA D ON D.RID = Z.RID AND D.RPTR = Z.RGRP "
                         "WHERE Z.RID = ? AND D.KID <> Z.KID",
                         {rid})
                  .toInt(),
              0);
    RecipeDoc r;
    r.LoadRecipe(rid);
    // After dish A went, the first loaded line belongs to dish B.
    EXPECT_EQ(r.RcpLines[0].KID, w.dishB);
    EXPECT_EQ(r.RcpLines[1].SZNAME, "");

    // A group deleted from the recipe loses its row in the same save.
    d.DelDish(0);
    ASSERT_TRUE(d.SaveRecipe().ok());
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM DISHORA WHERE RID = ?", {rid}).toInt(), 1);
}

TEST(RecipeDocSave, FailingSaveChangesNothing) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA, w.dishB});
    d.RcpDate = QDate(2026, 4, 11);
    d.SetPicture(picture(20, 10));
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    const QString before = dump(rid);
    const QByteArray pic = readFile(RecipeDoc::PicturePath(rid));
    const int recipes = Db::scalar("SELECT COUNT(*) FROM RECIPE").toInt();
    // The trigger makes every DISHORA insert fail, so any save that needs a new dish row aborts
    // with the message "no dish".
    Db::exec("CREATE TRIGGER no_dish BEFORE INSERT ON DISHORA BEGIN SELECT RAISE(ABORT, 'no dish'); END");

    // An existing recipe: a new dish needs a new dish row, which fails.
    d.AddDish(w.dishC);
    d.Name = "変更";
    d.SetPicture(picture(30, 30));
    DocResult res = d.SaveRecipe();
    EXPECT_EQ(res.status, DocResult::DbFailed);
    EXPECT_TRUE(res.Message.contains("no dish"));
    EXPECT_EQ(d.CurCode, rid);
    EXPECT_TRUE(d.DataModi);
    // Rows and picture file compare byte for byte with the state before, so neither the new name
    // nor the 30x30 picture was kept.
    EXPECT_EQ(dump(rid), before);
    EXPECT_EQ(readFile(RecipeDoc::PicturePath(rid)), pic);

    // A new recipe: no row stays behind and CurCode stays -1.
    RecipeDoc n = w.docWith({w.dishB});
    n.RcpDate = QDate(2026, 4, 12);
    n.SetPicture(picture());
    res = n.SaveRecipe();
    EXPECT_EQ(res.status, DocResult::DbFailed);
    // For a new recipe the failure leaves no RECIPE row. The Rpic folder still holds only the
    // first recipe's picture, so the new one was not written either.
    EXPECT_EQ(n.CurCode, -1);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM RECIPE").toInt(), recipes);
    EXPECT_EQ(QDir(gRpicDir).entryList(QDir::Files).size(), 1);

    // The same recipe saves once the cause is gone.
    Db::exec("DROP TRIGGER no_dish");
    // d still holds its unsaved edits. The dish C added before the failure is now stored, giving 3
    // lines from A plus 1 each from B and C.
    EXPECT_TRUE(d.SaveRecipe().ok());
    EXPECT_EQ(lineCount(rid), 5);
}

// A stored picture that cannot be read loads as an empty holder and is never
// deleted by a save: only the user's 写真消去 removes it.
TEST(RecipeDocSave, UnreadablePictureIsKeptBySaves) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishB});
    d.RcpDate = QDate(2026, 4, 9);
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    const QString path = RecipeDoc::PicturePath(rid);
    // No picture was saved yet, so the folder is created here before files are written into it.
    QDir().mkpath(gRpicDir);
    // A real JPEG that decodes to more than the limit set for this test.
    QImage big(1200, 1000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(big.save(&b, "JPG"));
    }
    // The reader limit is in megabytes. The 1200x1000 RGB32 image needs 4,800,000 bytes, about 4.6
    // MB, so a limit of 2 makes it undecodable while the file stays a valid JPEG. The old limit is
    // kept to restore at the end.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(2);
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"not an image", "not a jpeg"}, {"empty", QByteArray()}, {"beyond the limit", jpeg}};
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        RecipeDoc r;
        r.LoadRecipe(rid);
        EXPECT_TRUE(r.Picture.isNull()) << c.what;
        r.Name = QStringLiteral("別の名前");
        // DataModi is forced so the save really writes the recipe even though only the name was
        // set.
        r.DataModi = true;
        ASSERT_TRUE(r.SaveRecipe().ok()) << c.what;
        ASSERT_TRUE(QFile::exists(path)) << c.what;
        // The file keeps its exact bytes after both saves, so the empty holder never counts as a
        // cleared picture.
        EXPECT_EQ(readFile(path), c.bytes) << c.what;
        ASSERT_TRUE(r.SaveRecipe().ok()) << c.what;
        EXPECT_EQ(readFile(path), c.bytes) << c.what << ": a second save too";
    }
    // Stored under another name: the save keeps it under the recipe's name.
    writeFile(QDir(gRpicDir).filePath("old.jpg"), "damaged");
    QFile::remove(path);
    Db::exec("UPDATE RECIPE SET PIC = 'old.jpg' WHERE ID = ?", {rid});
    RecipeDoc r;
    r.LoadRecipe(rid);
    ASSERT_TRUE(r.SaveRecipe().ok());
    // The damaged content now sits under R<id>.jpg, and PIC was rewritten to that name.
    EXPECT_EQ(readFile(path), QByteArray("damaged"));
    EXPECT_EQ(recipeValue(rid, "PIC").toString(), QStringLiteral("R%1.jpg").arg(rid));
    // 写真消去 removes it; a new picture replaces it.
    r.ClearPicture();
    ASSERT_TRUE(r.SaveRecipe().ok());
    EXPECT_FALSE(QFile::exists(path));
    writeFile(path, "damaged");
    r.LoadRecipe(rid);
    // A fresh picture overwrites the damaged file, and the reader then sees its 40x30 size.
    r.SetPicture(picture(40, 30));
    ASSERT_TRUE(r.SaveRecipe().ok());
    EXPECT_EQ(QImageReader(path).size(), QSize(40, 30));
    // Restores the limit read before the cases.
    QImageReader::setAllocationLimit(limit);
}

TEST(RecipeDocSave, DeleteRemovesRowsAndPicture) {
    RecipeDocWorld w;
    RecipeDoc d = w.docWith({w.dishA});
    // Never saved: nothing happens.
    EXPECT_TRUE(d.DelRecipe().ok());
    d.RcpDate = QDate(2026, 4, 13);
    d.SetPicture(picture());
    ASSERT_TRUE(d.SaveRecipe().ok());
    const int rid = d.CurCode;
    ASSERT_TRUE(QFile::exists(RecipeDoc::PicturePath(rid)));
    // A pending edit before the delete. DataModi is false afterwards, so the delete drops the
    // modified state too.
    d.ToggleStock(0);
    ASSERT_TRUE(d.DelRecipe().ok());
    EXPECT_EQ(d.CurCode, rid);
    EXPECT_FALSE(d.DataModi);
    // The lines stay in memory while the rows and picture are gone, which is why the next save can
    // store them again.
    EXPECT_EQ(d.RcpLines.size(), 3u);
    EXPECT_EQ(dump(rid), "");
    EXPECT_FALSE(QFile::exists(RecipeDoc::PicturePath(rid)));
    // Saved again after its row went: a new recipe.
    ASSERT_TRUE(d.SaveRecipe().ok());
    EXPECT_NE(d.CurCode, rid);
    EXPECT_EQ(lineCount(d.CurCode), 3);
    // The new row keeps the document's date and all three lines.
    EXPECT_EQ(recipeValue(d.CurCode, "DATE").toString(), "2026-04-13");
}

TEST(RecipeDocSave, FixtureRecipeSurvivesLoadAndSave) {
    RecipeDocWorld w;
    // Picks the fixture recipe with the most ingredient lines, with ties going to the lowest RID.
    const int rid =
        Db::scalar("SELECT RID FROM ZAIRYOU GROUP BY RID ORDER BY COUNT(*) DESC, RID LIMIT 1").toInt();
    RecipeDoc d;
    d.LoadRecipe(rid);
    ASSERT_FALSE(d.RcpLines.empty());
    // Lines and cost are copied before the save so the reload can be compared with what was first
    // loaded.
    const RecipeLines first = d.RcpLines;
    const GenkaRec cost = d.ActualGenka;
    ASSERT_TRUE(d.SaveRecipe().ok());
    RecipeDoc r;
    r.LoadRecipe(rid);
    ASSERT_EQ(r.RcpLines.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(r.RcpLines[k].Zai.ZID, first[k].Zai.ZID);
        EXPECT_EQ(r.RcpLines[k].RGRP, first[k].RGRP);
        EXPECT_EQ(r.RcpLines[k].KAKAKU, first[k].KAKAKU);
        EXPECT_EQ(r.RcpLines[k].NAME, first[k].NAME);
        EXPECT_FLOAT_EQ(r.RcpLines[k].Zai.WEI, first[k].Zai.WEI);
    }
    EXPECT_EQ(r.ActualGenka.FUKU, cost.FUKU);
    // The save must leave both the FUKU and AGI cost totals unchanged.
    EXPECT_EQ(r.ActualGenka.AGI, cost.AGI);
}

TEST(RecipeDocSijou, MarketNamesFromTheCodeTable) {
    RecipeDocWorld w;
    EXPECT_EQ(basFile::GetSijouName(13300), ""); // no table
    // The CP932 table mixes a quoted name holding a comma, a blank line, spaces around both
    // fields, an empty name and a last line with no line end.
    writeFile(w.p.file("市況市場コード表.csv"),
              Codec::toCp932(QStringLiteral("13300,東京都中央卸売市場\r\n27340,\"大阪市, 本場\"\r\n\r\n"
                                            "  1000 , 地方 \r\n5000,\r\n6000,最後")));
    struct Case {
        int code;
        const char* name;
    } cases[] = {{13300, "東京都中央卸売市場"},
                 {27340, "大阪市, 本場"},
                 {1000, "地方"},
                 {5000, ""},
                 {6000, "最後"},
                 {99, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(basFile::GetSijouName(c.code), QString::fromUtf8(c.name)) << c.code;
}
