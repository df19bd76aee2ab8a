/*
 * Tests the repair procedures in basFile. DelDupKMaster drops repeated dish IDs and ingredient
 * rows whose dish is gone. DelOrphanDishora drops DISHORA rows whose dish is gone. RenameKPic
 * renames L pictures to K on disk and in KMASTER. RecompressJpeg re-saves a JPEG at a given
 * quality. Each database test starts from a fresh program folder made by ProgDir.
 * MsgBox::startScript records message boxes so their texts can be checked instead of shown.
 */
#include "app/Repair.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "support/Files.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A negative argument stands for SQL NULL, so the -1 entries in the tables below insert NULL keys.
QVariant nullable(int v) {
    return v < 0 ? QVariant() : QVariant(v);
}

QList<QVariant> column(const QString& sql) {
    QList<QVariant> out;
    QSqlQuery q = Db::exec(sql);
    while (q.next())
        out << q.value(0);
    return out;
}

} // namespace

// With names n0 to n6, ID 2 appears at n1, n2 and n3, so n2 and n3 are the 2 duplicates and n1 is
// kept. The NULL IDs of n5 and n6 are not counted as repeats and both stay. Of the ingredient KIDs
// 1, 9, NULL and 3, 9 and NULL match no dish, giving the 2 invalid rows.
TEST(DelDupKMaster, KeepsTheFirstOfRepeatedDishesAndDropsIngredientsWithoutDish) {
    ProgDir p;
    // A dish table taken over from an older file has no key and may repeat IDs.
    Db::exec("DROP TABLE KMASTER");
    Db::exec("CREATE TABLE KMASTER (ID INT, NAME VARCHAR(64), PIC VARCHAR(64), PIC2 VARCHAR(50), PIC3 "
             "VARCHAR(50))");
    // Rows are inserted in this order, so rowid order is the order used to decide which copy of an
    // ID is first.
    const int dishIds[] = {1, 2, 2, 2, 3, -1, -1};
    for (int i = 0; i < 7; ++i)
        Db::exec("INSERT INTO KMASTER (ID, NAME) VALUES (?, ?)",
                 {nullable(dishIds[i]), QStringLiteral("n%1").arg(i)});
    for (int kid : {1, 9, -1, 3})
        Db::exec("INSERT INTO KZMASTER (KID) VALUES (?)", {nullable(kid)});

    QLabel label;
    MsgBox::startScript();
    basFile::DelDupKMaster(&label);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("重複データが 2件ありました"));
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("無効献立材料データが 2件ありました"));
    EXPECT_EQ(column("SELECT NAME FROM KMASTER ORDER BY rowid"),
              (QList<QVariant>{"n0", "n1", "n4", "n5", "n6"}));
    EXPECT_EQ(column("SELECT KID FROM KZMASTER ORDER BY ID"), (QList<QVariant>{1, 3}));

    // Nothing repeated: both parts still run and say so.
    MsgBox::startScript();
    // A null label is accepted, and both messages still come in the same order.
    basFile::DelDupKMaster(nullptr);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("重複データはありません"));
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("無効献立材料データはありません"));
}

// The DISHORA rows take IDs 1 to 4 with KIDs 1, 2, NULL and 1. Only dish 1 exists, so rows 2 and 3
// go and IDs 1 and 4 remain.
TEST(DelOrphanDishora, DeletesDishRowsWhoseDishIsGone) {
    ProgDir p;
    DbRow("KMASTER").set("ID", 1).insert();
    for (int kid : {1, 2, -1, 1})
        DbRow("DISHORA").set("RID", 1).set("KID", nullable(kid)).insert();
    QLabel label;
    basFile::DelOrphanDishora(&label);
    EXPECT_EQ(column("SELECT ID FROM DISHORA ORDER BY ID"), (QList<QVariant>{1, 4}));
    // Deleting rows leaves the progress label's text empty afterwards.
    EXPECT_TRUE(label.text().isEmpty());
}

TEST(RenameKPic, RenamesLPicturesToKAndKeepsRowAndFileTogether) {
    ProgDir p;
    QDir().mkpath(gKpicDir);
    const QDir k(gKpicDir);
    struct Row {
        int id;
        const char* pic2;
        bool lFile, kFile;
    } rows[] = {
        {12, "L12b.jpg", true, false},  // renamed on disk and in the row
        {13, "l13b.jpg", true, false},  // lower case: untouched
        {14, "L14b.jpg", false, false}, // no file: the row alone changes
        {15, "L15b.jpg", true, true},   // the K file exists: nothing is overwritten
        {16, "", false, false},
        {17, nullptr, false, false},
        {18, "L../../escape.jpg", false, false}, // not a plain name: untouched
    };
    for (const Row& r : rows) {
        DbRow("KMASTER")
            .set("ID", r.id)
            .set("PIC", QStringLiteral("other.jpg"))
            .set("PIC2", r.pic2 ? QVariant(QString::fromLatin1(r.pic2)) : QVariant())
            .set("PIC3", QStringLiteral("third.jpg"))
            .insert();
        if (r.lFile) writeFile(k.filePath(QString::fromLatin1(r.pic2)), "L");
        // The K name is the L name with its first letter replaced, so row 15 gets K15b.jpg beside
        // L15b.jpg.
        if (r.kFile) writeFile(k.filePath(QLatin1Char('K') + QString::fromLatin1(r.pic2).mid(1)), "K");
    }
    QLabel label;
    // The label starts hidden and must still be hidden after the procedure.
    label.hide();
    basFile::RenameKPic(&label);
    EXPECT_FALSE(label.isVisible());

    auto pics = [](int id) {
        QSqlQuery q = Db::exec("SELECT PIC, PIC2, PIC3 FROM KMASTER WHERE ID = ?", {id});
        q.next();
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    };
    // A rename writes the new name into PIC and PIC3 as well as PIC2, replacing other.jpg and
    // third.jpg.
    EXPECT_EQ(pics(12), (QStringList{"K12b.jpg", "K12b.jpg", "K12b.jpg"}));
    // The K file holds the L file's content, so it was moved rather than made new.
    EXPECT_EQ(readFile(k.filePath("K12b.jpg")), "L");
    EXPECT_FALSE(k.exists("L12b.jpg"));
    EXPECT_EQ(pics(13), (QStringList{"other.jpg", "l13b.jpg", "third.jpg"}));
    EXPECT_TRUE(k.exists("l13b.jpg"));
    EXPECT_EQ(pics(14), (QStringList{"K14b.jpg", "K14b.jpg", "K14b.jpg"}));
    EXPECT_EQ(pics(15), (QStringList{"other.jpg", "L15b.jpg", "third.jpg"}));
    EXPECT_EQ(readFile(k.filePath("L15b.jpg")), "L");
    EXPECT_EQ(readFile(k.filePath("K15b.jpg")), "K");
    EXPECT_EQ(pics(16)[1], QString());
    EXPECT_EQ(pics(18)[1], QStringLiteral("L../../escape.jpg"));
}

TEST(RecompressJpeg, SavesWithTheQualityThroughATemporaryFile) {
    QTemporaryDir dir;
    const QString pic = dir.filePath("K1b.jpg");
    QImage img(320, 240, QImage::Format_ARGB32);
    // The random blue channel makes the picture hard to compress, so the quality-100 file is large
    // enough to shrink noticeably at quality 50.
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, rng->bounded(256)));
    ASSERT_TRUE(img.save(pic, "jpg", 100));
    const qint64 before = QFileInfo(pic).size();

    ASSERT_TRUE(basFile::RecompressJpeg(pic, 50));
    QImageReader back(pic);
    EXPECT_EQ(back.format(), "jpeg");
    EXPECT_EQ(back.size(), QSize(320, 240));
    EXPECT_LT(QFileInfo(pic).size(), before);
    // Hidden files are counted too, so a leftover temporary file of either kind would raise the
    // count above one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file stays";

    const QString broken = dir.filePath("R1.jpg");
    writeFile(broken, "not a picture");
    bool loadFailed = false;
    // A file that does not load as a picture returns false, sets loadFailed and leaves its bytes
    // as they were.
    EXPECT_FALSE(basFile::RecompressJpeg(broken, 50, &loadFailed));
    EXPECT_TRUE(loadFailed);
    EXPECT_EQ(readFile(broken), "not a picture");
}
