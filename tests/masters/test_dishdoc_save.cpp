// The dish save, the head-office rule and the delete on a real database: round
// trips, a save failing half way, picture files.
#include "DishDocWorld.h"

#include "support/Files.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSqlRecord>

namespace {

QString kpic(const QString& name) {
    return QDir(gKpicDir).filePath(name);
}

// Builds a new dish with every editable value set, registers it as new, reopens it and compares
// each value, then saves it again to check the typed number, the line order and what happens to
// the picture file.
TEST(DishDocSave, RoundTripOfEveryValue) {
    DishDocWorld w;
    DishDoc d = w.open(-1);
    d.SetBunrui2(w.mainA);
    d.SetBunrui(w.clsA1);
    // The name holds a single quote and double quotes, so it only round-trips if the save passes
    // it as a value rather than as SQL text; ExistKMasterName then finds it by that exact string.
    d.Name = "O'Brien の \"煮物\"";
    d.PName = "印刷名";
    // The "\r\n" inside the text must come back unchanged.
    d.Shikomi = "仕込み\r\n二行";
    d.Toujitsu = "当日";
    d.QninText = "12";
    d.MWText = "180.5";
    d.MMText = "320";
    d.MakeText = "作";
    d.KumiText = "組";
    d.AdvText = "ア";
    d.DekiText = "出";
    d.Wpp = 12.5f;
    d.Np = 3;
    d.Season = w.season;
    d.Cuis = w.cuisine;
    d.Wcont = true;
    d.Kosu = true;
    d.AddZai(w.zMilk);
    d.AddZai(w.zMeat);
    d.ZaiList[0].WEI = 30;
    d.ZaiList[0].WEI2 = 4;
    d.ZaiList[1].WEI = 12.25f;
    d.ZaiList[1].TEKAZU = 3;
    // An ARGB32 picture with an alpha channel goes in; the file is stored as a JPEG, so the
    // reopened picture has the same size but no alpha.
    d.Picture = QImage(32, 24, QImage::Format_ARGB32);
    d.Picture.fill(Qt::blue);
    // An empty result from CheckInput means these values pass the input check.
    ASSERT_TRUE(d.CheckInput(1).isEmpty());
    // No line uses a head-office material here, so CheckHonbu returns 1 without asking; the
    // callback fails the test if it is ever called.
    ASSERT_EQ(d.CheckHonbu([](const QString&) -> bool {
        ADD_FAILURE() << "asked";
        return false;
    }),
              1);
    // Registering as new gives the dish its ID in CurCode, sets CloseMode to 3 and clears
    // DataModi.
    const DishResult r = d.Register(true, false);
    ASSERT_TRUE(r.ok()) << r.Message.toStdString();
    EXPECT_EQ(d.CloseMode, 3);
    EXPECT_FALSE(d.DataModi);
    const int id = d.CurCode;
    ASSERT_GT(id, 0);
    EXPECT_TRUE(basFile::ExistKMasterName("O'Brien の \"煮物\""));

    DishDoc e = w.open(id);
    EXPECT_EQ(e.Name, d.Name);
    EXPECT_EQ(e.PName, "印刷名");
    EXPECT_EQ(e.Shikomi, "仕込み\r\n二行");
    EXPECT_EQ(e.Toujitsu, "当日");
    // NoText was never set before the first save, and the stored number reads back as 1.
    EXPECT_EQ(e.NoText, "1");
    EXPECT_EQ(e.QninText, "12");
    EXPECT_EQ(e.MWText, "180.5");
    EXPECT_EQ(e.MMText, "320");
    EXPECT_EQ(e.MakeText, "作");
    EXPECT_EQ(e.KumiText, "組");
    EXPECT_EQ(e.AdvText, "ア");
    EXPECT_EQ(e.DekiText, "出");
    EXPECT_FLOAT_EQ(e.Wpp, 12.5f);
    EXPECT_FLOAT_EQ(e.Np, 3);
    EXPECT_EQ(e.Season, w.season);
    EXPECT_EQ(e.Cuis, w.cuisine);
    // Wcont and Kosu were both set true, and together they read back as mode 3.
    EXPECT_EQ(e.GetAWmode(), 3);
    EXPECT_EQ(e.Bunrui, w.clsA1);
    ASSERT_EQ(e.ZaiList.size(), 2u);
    EXPECT_EQ(e.ZaiList[0].ZID, w.zMilk);
    EXPECT_EQ(e.ZaiList[0].WEI2, 4);
    EXPECT_FLOAT_EQ(e.ZaiList[1].WEI, 12.25f);
    EXPECT_EQ(e.ZaiList[1].TEKAZU, 3);
    const QString pic = QStringLiteral("L%1b.jpg").arg(id);
    // PIC, PIC2 and PIC3 all hold the same file name, so joining them checks all three at once;
    // for ID 9 the result is "L9b.jpgL9b.jpgL9b.jpg".
    EXPECT_EQ(Db::scalar("SELECT PIC || PIC2 || PIC3 FROM KMASTER WHERE ID = ?", {id}).toString(),
              pic + pic + pic);
    // HID stays NULL because no line is a head-office material.
    EXPECT_TRUE(Db::scalar("SELECT HID FROM KMASTER WHERE ID = ?", {id}).isNull());
    // The picture: a JPEG of 24 bits.
    QImageReader rd(kpic(pic));
    EXPECT_EQ(rd.format(), "jpeg");
    EXPECT_EQ(e.Picture.size(), QSize(32, 24));
    EXPECT_FALSE(e.Picture.hasAlphaChannel());

    // Saved again: the same ODR sequence, the number kept as shown.
    e.NoText = "77";
    // A null picture tells the next save to remove the stored file.
    e.Picture = QImage();
    ASSERT_TRUE(e.Register(false, false).ok());
    EXPECT_EQ(e.CurCode, id);
    // KNO takes the typed 77 as it is.
    EXPECT_EQ(Db::scalar("SELECT KNO FROM KMASTER WHERE ID = ?", {id}).toInt(), 77);
    // The ordered subquery feeds GROUP_CONCAT, so "0,1" shows that a second save renumbers the two
    // lines from 0 again instead of appending after the old ones.
    EXPECT_EQ(Db::scalar(
                  "SELECT GROUP_CONCAT(ODR) FROM (SELECT ODR FROM KZMASTER WHERE KID = ? ORDER BY ODR)", {id})
                  .toString(),
              "0,1");
    // Saved without a picture: the file of its name goes, the name stays.
    EXPECT_FALSE(QFile::exists(kpic(pic)));
    // PIC2 still names the file even though the file itself is gone.
    EXPECT_EQ(Db::scalar("SELECT PIC2 FROM KMASTER WHERE ID = ?", {id}).toString(), pic);
}

// Checks how the lines and the stored HID decide the HID written and the picture's prefix, K or L,
// across three saves of one dish.
TEST(DishDocSave, HeadOfficeRuleHidAndPictureName) {
    DishDocWorld w;
    // Two of the three lines use head-office materials, and HID 4711 marks the dish as received.
    const int id = w.dish("本部", w.clsA1, 5, {{w.zMeat, 10, 1}, {w.zHonbu2, 1, 1}, {w.zHonbu, 1, 1}});
    Db::exec("UPDATE KMASTER SET HID = 4711 WHERE ID = ?", {id});
    DishDoc d = w.open(id);
    QStringList asked;
    // Only one question is asked, even with two head-office lines; declining it returns 0.
    EXPECT_EQ(d.CheckHonbu([&](const QString& q) {
        asked << q;
        return false;
    }),
              0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "材料 [本部の酢] が本部のデータです。\r\n次回転送時に削除されますが、登録しますか？");
    // Accepting the same question returns 2.
    EXPECT_EQ(d.CheckHonbu([](const QString&) { return true; }), 2);

    // A received dish keeps its head-office ID; the picture takes "K".
    d.Picture = QImage(8, 8, QImage::Format_RGB32);
    // The received dish keeps HID 4711, and its picture is named and written with the K prefix.
    ASSERT_TRUE(d.SaveDish(0, true).ok());
    EXPECT_EQ(Db::scalar("SELECT HID FROM KMASTER WHERE ID = ?", {id}).toInt(), 4711);
    EXPECT_EQ(Db::scalar("SELECT PIC2 FROM KMASTER WHERE ID = ?", {id}).toString(),
              QStringLiteral("K%1b.jpg").arg(id));
    EXPECT_TRUE(QFile::exists(kpic(QStringLiteral("K%1b.jpg").arg(id))));
    // A local dish with head-office lines: -1.
    Db::exec("UPDATE KMASTER SET HID = NULL WHERE ID = ?", {id});
    // With HID set back to NULL, the same lines make the save store -1.
    ASSERT_TRUE(d.SaveDish(0, true).ok());
    EXPECT_EQ(Db::scalar("SELECT HID FROM KMASTER WHERE ID = ?", {id}).toInt(), -1);
    // Without head-office lines: Null and "L", even for a received dish.
    Db::exec("UPDATE KMASTER SET HID = 4711 WHERE ID = ?", {id});
    // The higher index goes first so that index 1 still points at its line; deleting 1 first would
    // shift the other line down. Only the meat line is left.
    d.DelLine(2);
    d.DelLine(1);
    EXPECT_EQ(d.CheckHonbu([](const QString&) { return false; }), 1);
    // With no head-office line left, the save clears HID to NULL even though it was 4711.
    ASSERT_TRUE(d.SaveDish(0, false).ok());
    EXPECT_TRUE(Db::scalar("SELECT HID FROM KMASTER WHERE ID = ?", {id}).isNull());
    EXPECT_EQ(Db::scalar("SELECT PIC FROM KMASTER WHERE ID = ?", {id}).toString(),
              QStringLiteral("L%1b.jpg").arg(id));
}

TEST(DishDocSave, FailureHalfWayLeavesTheDishAsItWas) {
    DishDocWorld w;
    const int id = w.dish("元の献立", w.clsA1, 5, {{w.zMeat, 10, 1}, {w.zSalt, 2, 1}});
    writeJpeg(kpic(QStringLiteral("L%1b.jpg").arg(id)), QSize(10, 10));
    Db::exec("UPDATE KMASTER SET PIC2 = ? WHERE ID = ?", {QStringLiteral("L%1b.jpg").arg(id), id});
    // The lines are written after the row and the delete: the trigger aborts
    // the save on its second line.
    Db::exec(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON KZMASTER WHEN NEW.ZID = %1 "
                            "BEGIN SELECT RAISE(ABORT, 'line refused'); END")
                 .arg(w.zMilk));
    // The snapshot, the picture bytes and the row count are taken after the trigger exists, so
    // they describe the dish before any save is attempted.
    const QStringList before = dishSnapshot(id);
    const QByteArray picBefore = readFile(kpic(QStringLiteral("L%1b.jpg").arg(id)));
    const int dishes = Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt();

    DishDoc d = w.open(id);
    d.Name = "変えた名前";
    d.AddZai(w.zMilk);
    d.Picture = QImage(50, 50, QImage::Format_RGB32);
    // The milk line is refused by the trigger, so Register returns DbFailed with its error title
    // and message.
    const DishResult r = d.Register(false, false);
    EXPECT_EQ(r.status, DishResult::DbFailed);
    EXPECT_EQ(r.Title, "エラー");
    EXPECT_TRUE(r.Message.startsWith("献立を登録できませんでした。")) << r.Message.toStdString();
    // Row, lines and the old picture's bytes all match what was there before, so the whole save
    // was undone; the editor keeps CurCode, CloseMode 0 and DataModi.
    EXPECT_EQ(dishSnapshot(id), before);
    EXPECT_EQ(readFile(kpic(QStringLiteral("L%1b.jpg").arg(id))), picBefore);
    EXPECT_EQ(d.CurCode, id);
    EXPECT_EQ(d.CloseMode, 0);
    EXPECT_TRUE(d.DataModi);

    // 新規登録 failing: no row is left and the editor keeps its dish.
    const DishResult n = d.Register(true, false);
    // A failed new registration adds no row, and CurCode still points at the old dish.
    EXPECT_EQ(n.status, DishResult::DbFailed);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt(), dishes);
    EXPECT_EQ(d.CurCode, id);
}

// A stored picture that cannot be read is never deleted by a save; only
// 画像消去 / 写真消去 remove it.
TEST(DishDocSave, UnreadablePictureIsKeptBySaves) {
    DishDocWorld w;
    const int id = w.dish("煮物", w.clsA1, 5, {{w.zMeat, 10, 1}});
    const QString name = QStringLiteral("L%1b.jpg").arg(id);
    Db::exec("UPDATE KMASTER SET PIC = ?, PIC2 = ?, PIC3 = ? WHERE ID = ?", {name, name, name, id});
    QDir().mkpath(gKpicDir);
    // Two unreadable contents are tried, bytes that are not a JPEG and an empty file; each one
    // opens as a null Picture.
    for (const QByteArray& bytes : {QByteArray("not a jpeg"), QByteArray()}) {
        writeFile(kpic(name), bytes);
        DishDoc d = w.open(id);
        EXPECT_TRUE(d.Picture.isNull());
        d.Name = QStringLiteral("別の名前");
        // The texts page changed its texts but not its picture.
        d.TakeTexts(true, "作り方", "", "", "", 0, 0, QImage(), false);
        // TakeTexts with a null image and a false last argument leaves the picture untouched, so
        // the save must keep the file byte for byte.
        ASSERT_TRUE(d.SaveDish(0, false).ok());
        ASSERT_TRUE(QFile::exists(kpic(name)));
        EXPECT_EQ(readFile(kpic(name)), bytes);
    }
    DishDoc d = w.open(id);
    // 画像消去 on the texts page removes it at the next save.
    d.TakeTexts(true, "作り方", "", "", "", 0, 0, QImage(), true);
    // The true last argument asks for the picture to go, and the save deletes the file.
    ASSERT_TRUE(d.SaveDish(0, false).ok());
    EXPECT_FALSE(QFile::exists(kpic(name)));
}

TEST(DishDocSave, PictureThatCannotBeWrittenIsReportedAfterTheRows) {
    DishDocWorld w;
    const int id = w.dish("写真なし", w.clsA1, 5, {{w.zMeat, 10, 1}});
    DishDoc d = w.open(id);
    d.Name = "新しい名";
    d.Picture = QImage(8, 8, QImage::Format_RGB32);
    // The picture folder is a file: nothing can be written into it.
    const QString kpicDir = gKpicDir;
    // gKpicDir is pointed at a plain file so that no picture can be written into it; it is
    // restored right after Register and before any check.
    gKpicDir = w.p.file("notafolder");
    writeFile(gKpicDir);
    const DishResult r = d.Register(false, false);
    gKpicDir = kpicDir;
    EXPECT_EQ(r.status, DishResult::PictureFailed);
    EXPECT_TRUE(r.Message.startsWith("写真を保存できませんでした。")) << r.Message.toStdString();
    // The rows are written before the picture fails, so the new name is stored, DataModi stays
    // true and CloseMode is 2.
    EXPECT_EQ(Db::scalar("SELECT NAME FROM KMASTER WHERE ID = ?", {id}).toString(), "新しい名");
    EXPECT_TRUE(d.DataModi);
    EXPECT_EQ(d.CloseMode, 2);
}

TEST(DishDocDelete, LinesRowAndOnlyItsOwnPictureFiles) {
    DishDocWorld w;
    const int id = w.dish("消す", w.clsA1, 5, {{w.zMeat, 10, 1}, {w.zSalt, 2, 1}});
    const int other = w.dish("残す", w.clsA1, 6, {{w.zMeat, 10, 1}});
    const QString own = QStringLiteral("L%1b.jpg").arg(id);
    writeJpeg(kpic(own));
    // RECIPE.jpg sits one level above the picture folder, and PIC3's "../RECIPE.jpg" points at it.
    writeJpeg(w.p.file("RECIPE.jpg"));
    Db::exec("UPDATE KMASTER SET PIC = ?, PIC2 = ?, PIC3 = '../RECIPE.jpg' WHERE ID = ?", {own, own, id});
    DishDoc d = w.open(id);
    // The delete removes this dish's row, its lines and its own L file, while the other dish's
    // line and the file outside the folder remain.
    ASSERT_TRUE(d.DeleteDish().ok());
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KMASTER WHERE ID = ?", {id}).toInt(), 0);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {id}).toInt(), 0);
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {other}).toInt(), 1);
    EXPECT_FALSE(QFile::exists(kpic(own)));
    // A name that leaves the picture folder is not followed.
    EXPECT_TRUE(QFile::exists(w.p.file("RECIPE.jpg")));
}

} // namespace
