// 印刷 through the document: the temporary dish the card reads, and that it
// leaves nothing behind however the card ends.
#include "DishDocWorld.h"

#include "support/Files.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <stdexcept>

namespace {

QString kpic(const QString& name) {
    return QDir(gKpicDir).filePath(name);
}

int count(const char* sql, const QVariantList& v = {}) {
    return Db::scalar(QString::fromLatin1(sql), v).toInt();
}

// What a card saw of its dish while it was open.
struct Seen {
    int calls = 0;
    int id = -1;
    QString name, pname, pic;
    int kno = 0, bunrui = 0;
    QVariant hid;
    QStringList lines; // ZID:WEI:WEI2
    QSize picture;     // of the file "L" ID "b.jpg", invalid when there is none
    int maxKno = 0;    // the main class's highest number meanwhile
    DishPrintValues v;
};

DishDoc::CardFn recorder(Seen& s, const DishDoc& d) {
    return [&s, &d](int id, const DishPrintValues& v) {
        ++s.calls;
        s.id = id;
        s.v = v;
        QSqlQuery q = Db::exec("SELECT NAME, PNAME, KNO, BUNRUI, HID, PIC2 FROM KMASTER WHERE ID = ?", {id});
        if (q.next()) {
            s.name = q.value(0).toString();
            s.pname = q.value(1).toString();
            s.kno = q.value(2).toInt();
            s.bunrui = q.value(3).toInt();
            s.hid = q.value(4);
            s.pic = q.value(5).toString();
        }
        QSqlQuery z = Db::exec("SELECT ZID, WEI, WEI2 FROM KZMASTER WHERE KID = ? ORDER BY ODR", {id});
        while (z.next())
            s.lines << QStringLiteral("%1:%2:%3")
                           .arg(z.value(0).toInt())
                           .arg(z.value(1).toDouble())
                           .arg(z.value(2).toInt());
        const QImage pic(kpic(QStringLiteral("L%1b.jpg").arg(id)));
        s.picture = pic.isNull() ? QSize() : pic.size();
        s.maxKno = d.GetMaxKno();
    };
}

} // namespace

TEST(DishDocPrint, ChangedDishPrintsItsCurrentValuesAndLeavesTheStoredOneAlone) {
    DishDocWorld w;
    const int id = w.dish("焼肉", w.clsA1, 5, {{w.zMeat, 60, 1}, {w.zSalt, 2, 1}});
    const QString own = QStringLiteral("L%1b.jpg").arg(id);
    writeJpeg(kpic(own), QSize(20, 10));
    Db::exec("UPDATE KMASTER SET PIC = ?, PIC2 = ?, PIC3 = ? WHERE ID = ?", {own, own, own, id});
    const QStringList before = dishSnapshot(id);
    const QByteArray picBefore = readFile(kpic(own));
    const QStringList folderBefore = folderListing(gKpicDir);
    const int dishes = count("SELECT COUNT(*) FROM KMASTER");
    const int lines = count("SELECT COUNT(*) FROM KZMASTER");

    DishDoc d = w.open(id);
    d.Name = "焼肉（改）";
    d.ZaiList[0].WEI = 78;
    d.AddZai(w.zPiece);
    d.ZaiList[2].WEI = 1;
    d.Picture = QImage(40, 30, QImage::Format_RGB32);
    d.Picture.fill(Qt::green);
    ASSERT_TRUE(d.DataModi);
    Seen s;
    ASSERT_TRUE(d.PrintCard(false, recorder(s, d)).ok());

    ASSERT_EQ(s.calls, 1);
    EXPECT_NE(s.id, id);
    EXPECT_EQ(s.name, QStringLiteral("焼肉（改）"));
    EXPECT_EQ(s.pname, QStringLiteral("焼肉P"));
    EXPECT_EQ(s.kno, 5) << "the number shown";
    EXPECT_EQ(s.bunrui, w.clsA1);
    EXPECT_TRUE(s.hid.isNull());
    EXPECT_EQ(s.pic, QStringLiteral("L%1b.jpg").arg(s.id));
    EXPECT_EQ(s.lines,
              (QStringList{QStringLiteral("%1:78:1").arg(w.zMeat), QStringLiteral("%1:2:1").arg(w.zSalt),
                           QStringLiteral("%1:1:1").arg(w.zPiece)}));
    EXPECT_EQ(s.picture, QSize(40, 30)) << "the editor's picture, not the stored one";
    // 78 g of meat and one 30 g piece; the salt is left out of the weight.
    EXPECT_EQ(s.v.ppn, QStringLiteral("108g"));
    EXPECT_EQ(s.v.nn, 93);

    EXPECT_EQ(dishSnapshot(id), before);
    EXPECT_EQ(readFile(kpic(own)), picBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KMASTER WHERE ID = ?", {s.id}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {s.id}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KMASTER"), dishes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KZMASTER"), lines);
    EXPECT_EQ(folderListing(gKpicDir), folderBefore);
    EXPECT_EQ(d.CurCode, id);
    EXPECT_TRUE(d.DataModi) << "still modified: 閉じる asks";
    EXPECT_EQ(d.Name, QStringLiteral("焼肉（改）"));
}

// The modified state after printing is the one before it; the number of the
// next new dish does not move.
TEST(DishDocPrint, ModifiedStateCurCodeAndNextNumberSurvive) {
    DishDocWorld w;
    w.dish("既存", w.clsA1, 7, {{w.zMeat, 80, 1}});
    const int id = w.dish("鶏", w.clsA2, 3, {{w.zMeat, 80, 1}});
    struct Case {
        int open;           // -1 a dish never saved
        bool textsModified; // a text box typed in
        bool dataModi;      // anything else changed
        int curCodeAfter;   // -1 for the new dish
        bool modifiedAfter;
    } cases[] = {
        {id, false, false, id, false}, {id, true, false, id, true}, {id, false, true, id, true},
        {-1, false, false, -1, false}, {-1, true, true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        // In the selection list's order: the class first, then the dish.
        DishDoc d;
        d.FormLoad();
        d.SetBunrui2(w.mainA);
        d.SetBunrui(w.clsA1);
        d.SetCurCode(c.open);
        d.SetMode(0, 0);
        d.DataModi = c.dataModi;
        const int next = d.GetMaxKno() + 1;
        const QStringList folder = folderListing(gKpicDir);
        const int dishes = count("SELECT COUNT(*) FROM KMASTER");
        Seen s;
        ASSERT_TRUE(d.PrintCard(c.textsModified, recorder(s, d)).ok());
        EXPECT_EQ(s.calls, 1);
        if (c.open == -1) {
            // While the card is open the temporary dish holds the number the
            // editor shows: it must be gone before the next number is taken.
            EXPECT_EQ(s.kno, next);
            EXPECT_EQ(s.maxKno, next);
        }
        EXPECT_EQ(d.CurCode, c.curCodeAfter);
        EXPECT_EQ(d.DataModi, c.modifiedAfter);
        EXPECT_EQ(d.GetMaxKno() + 1, next);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KMASTER"), dishes);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {s.id}), 0);
        EXPECT_EQ(folderListing(gKpicDir), folder);
    }
    // A new dish without name or lines is printed too, with nothing to weigh.
    DishDoc d = w.open(-1);
    Seen s;
    ASSERT_TRUE(d.PrintCard(false, recorder(s, d)).ok());
    EXPECT_EQ(s.calls, 1);
    EXPECT_TRUE(s.lines.isEmpty());
    EXPECT_EQ(s.v.ppn, QString());
    EXPECT_EQ(s.v.nn, 0);
    EXPECT_FALSE(s.picture.isValid()) << "no picture, no file";
}

// A card that throws or a temporary dish that cannot be written leave
// nothing behind either.
TEST(DishDocPrint, FailuresLeaveNoTemporaryDish) {
    DishDocWorld w;
    const int id = w.dish("煮物", w.clsA1, 2, {{w.zMeat, 50, 1}});
    const QStringList before = dishSnapshot(id);
    const int dishes = count("SELECT COUNT(*) FROM KMASTER");
    const int lines = count("SELECT COUNT(*) FROM KZMASTER");
    auto nothingLeft = [&](const DishDoc& d, bool modified) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM KMASTER"), dishes);
        EXPECT_EQ(count("SELECT COUNT(*) FROM KZMASTER"), lines);
        EXPECT_EQ(dishSnapshot(id), before);
        EXPECT_TRUE(folderListing(gKpicDir).isEmpty()) << folderListing(gKpicDir).join(' ').toStdString();
        EXPECT_EQ(d.CurCode, id);
        EXPECT_EQ(d.DataModi, modified);
    };

    {
        // The preview fails after the dish was written.
        DishDoc d = w.open(id);
        d.Picture = QImage(8, 8, QImage::Format_RGB32);
        d.DataModi = false;
        int seenId = -1;
        EXPECT_THROW(d.PrintCard(false,
                                 [&](int tempId, const DishPrintValues&) {
                                     seenId = tempId;
                                     ASSERT_TRUE(QFile::exists(kpic(QStringLiteral("L%1b.jpg").arg(tempId))));
                                     throw DbError("preview failed");
                                 }),
                     DbError);
        EXPECT_NE(seenId, -1);
        nothingLeft(d, false);
        EXPECT_THROW(d.PrintCard(true, [](int, const DishPrintValues&) { throw std::runtime_error("x"); }),
                     std::runtime_error);
        nothingLeft(d, true);
    }
    {
        // The second line is refused: the row must not stay without its lines.
        Db::exec(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON KZMASTER WHEN NEW.ZID = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'line refused'); END")
                     .arg(w.zSalt));
        DishDoc d = w.open(id);
        d.AddZai(w.zSalt);
        int calls = 0;
        const DishResult r = d.PrintCard(false, [&](int, const DishPrintValues&) { ++calls; });
        EXPECT_EQ(r.status, DishResult::DbFailed);
        EXPECT_EQ(calls, 0);
        nothingLeft(d, true);
        Db::exec("DROP TRIGGER fail_line");
    }
    {
        // The picture cannot be written: the card would print another dish.
        DishDoc d = w.open(id);
        d.Picture = QImage(8, 8, QImage::Format_RGB32);
        const QString kpicDir = gKpicDir;
        gKpicDir = w.p.file("notafolder");
        writeFile(gKpicDir);
        int calls = 0;
        const DishResult r = d.PrintCard(false, [&](int, const DishPrintValues&) { ++calls; });
        gKpicDir = kpicDir;
        EXPECT_EQ(r.status, DishResult::PictureFailed);
        EXPECT_EQ(calls, 0);
        nothingLeft(d, false);
    }
}
