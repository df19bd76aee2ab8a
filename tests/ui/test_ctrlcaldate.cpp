// The day cell: colours and frame from its pixels, pictures from real files,
// title fitting, resizing and the click events.
#include "support/Files.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ctrlCalDate.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QRgb kGrey = qRgb(0xE0, 0xE0, 0xE0);
const QRgb kBlue = qRgb(0xC0, 0xC0, 0xFF);
const QRgb kPink = qRgb(0xF1, 0xBC, 0xBD);
const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);

// A JPEG whose left half is red and right half blue.
void writeJpeg(const QString& path, QSize size = QSize(64, 32)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    p.fillRect(QRect(size.width() / 2, 0, size.width() / 2, size.height()), Qt::blue);
    p.end();
    ASSERT_TRUE(img.save(path, "JPG", 95));
}

// A JPEG whose header claims 30000 x 30000 pixels (3.6 GB decoded).
void writeHugeJpeg(const QString& path) {
    writeJpeg(path);
    QByteArray b = readFile(path);
    const int sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) {
        b[sof + i] = char(30000 >> 8);
        b[sof + i + 1] = char(30000 & 0xFF);
    }
    writeFile(path, b);
}

QImage shot(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool reddish(QRgb c) {
    return qRed(c) > 200 && qBlue(c) < 80 && qGreen(c) < 80;
}
bool bluish(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80;
}

struct Cell : ::testing::Test {
    QTemporaryDir dir;
    ctrlCalDate c;
    QStringList events;
    void SetUp() override {
        MsgBox::startScript();
        MsgBox::clearShown();
        QObject::connect(&c, &ctrlCalDate::Mark, [this] { events << "Mark"; });
        QObject::connect(&c, &ctrlCalDate::SelDate, [this] { events << "SelDate"; });
    }
    void TearDown() override { MsgBox::stopScript(); }
    QString file(const QString& n) const { return QDir(dir.path()).filePath(n); }
};

} // namespace

TEST_F(Cell, BackColoursAndFrame) {
    ASSERT_EQ(c.size(), QSize(200, 170));
    // Outside the picture area (x 4) shows the control's colour, inside (100, 60) the picture's.
    struct Case {
        bool value, selected;
        QRgb rim, pic;
    } cases[] = {
        {false, false, kGrey, kGrey},
        {true, false, kWhite, kWhite},
        {false, true, kBlue, kGrey},
        {true, true, kBlue, kWhite},
    };
    for (const Case& k : cases) {
        c.setValue(k.value);
        c.setSelected(k.selected);
        EXPECT_EQ(c.Value(), k.value);
        const QImage img = shot(c);
        EXPECT_EQ(img.pixel(4, 85), k.rim) << k.value << k.selected;
        EXPECT_EQ(img.pixel(100, 60), k.pic) << k.value << k.selected;
        // The frame: 2 pixels of pink along each edge.
        EXPECT_EQ(img.pixel(1, 85), kPink);
        EXPECT_EQ(img.pixel(198, 85), kPink);
        EXPECT_EQ(img.pixel(100, 1), kPink);
        EXPECT_EQ(img.pixel(100, 168), kPink);
    }
}

TEST_F(Cell, PicturesFromFiles) {
    c.setValue(true);
    const QString good = file("R1.jpg"), broken = file("R2.jpg"), huge = file("R3.jpg");
    writeJpeg(good);
    writeFile(broken, "this is no picture");
    writeHugeJpeg(huge);

    c.setImg(good);
    ASSERT_TRUE(c.PicLoaded());
    QImage img = shot(c);
    // Stretched over the whole area 187 x 121 from (6, 3): left red, right blue.
    EXPECT_TRUE(reddish(img.pixel(8, 5)));
    EXPECT_TRUE(reddish(img.pixel(90, 120)));
    EXPECT_TRUE(bluish(img.pixel(110, 5)));
    EXPECT_TRUE(bluish(img.pixel(191, 122)));
    EXPECT_EQ(img.pixel(100, 126), kWhite); // below the picture

    // Nothing, a missing file, a broken one and an oversized one: no picture, silently.
    for (const QString& f : {QString(), file("none.jpg"), broken, huge}) {
        c.setImg(good);
        c.setImg(f);
        EXPECT_FALSE(c.PicLoaded()) << f.toStdString();
        EXPECT_EQ(shot(c).pixel(50, 60), kWhite) << f.toStdString();
    }
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST_F(Cell, ResizeLaysOutAndRedraws) {
    writeJpeg(file("R1.jpg"));
    c.setImg(file("R1.jpg"));
    c.resize(182, 161);
    const QImage img = shot(c); // a hidden control lays out when it is drawn
    EXPECT_EQ(c.picRecipe->geometry(), QRect(6, 3, 169, 112));
    EXPECT_EQ(c.lblName->geometry(), QRect(8, 119, 169, 22));
    EXPECT_EQ(c.lblCal->geometry(), QRect(8, 141, 169, 17));
    EXPECT_TRUE(bluish(img.pixel(6 + 167, 50)));
    EXPECT_TRUE(reddish(img.pixel(7, 113)));
    EXPECT_EQ(img.pixel(4, 50), kGrey); // the frame stays at the new edges
    EXPECT_EQ(img.pixel(180, 80), kPink);
    // Smaller than its margins: no failure, an empty picture area.
    c.resize(10, 10);
    shot(c);
    EXPECT_EQ(c.picRecipe->size(), QSize(0, 0));
}

TEST_F(Cell, TextsAndTitleFit) {
    c.setDt(16);
    EXPECT_EQ(c.dt(), 16);
    EXPECT_FALSE(c.lblDay->isVisibleTo(&c));
    c.setCtDt(QDate(2026, 1, 16));
    EXPECT_EQ(c.ctDt(), QDate(2026, 1, 16));
    c.setMsgCal(QStringLiteral("523 Kcal / 45.2%"));
    EXPECT_EQ(c.MsgCal(), QStringLiteral("523 Kcal / 45.2%"));

    c.setTitleName(QStringLiteral("幕の内弁当と季節の炊き合わせと焼き魚の特製御膳"));
    EXPECT_LT(c.lblName->font().pointSizeF(), 14);
    EXPECT_LT(QFontMetrics(c.lblName->font()).horizontalAdvance(c.TitleName()), c.lblName->width());
    c.setTitleName(QStringLiteral("のり弁"));
    EXPECT_EQ(c.lblName->font().pointSizeF(), 14); // starts again from 14
    EXPECT_TRUE(c.lblName->font().bold());
    c.setTitleName(QString());
    EXPECT_EQ(c.lblName->font().pointSizeF(), 14);
}

TEST_F(Cell, ClicksAndDoubleClicks) {
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    struct Case {
        const char* where;
        QWidget* target;
        QPoint at;
        bool dbl;
        QStringList want;
    } cases[] = {
        {"picture, click", c.picRecipe, {50, 50}, false, {"Mark"}},
        {"picture, double-click", c.picRecipe, {50, 50}, true, {"Mark", "SelDate"}},
        {"bottom line, click", c.lblCal, {50, 5}, false, {"Mark"}},
        {"bottom line, double-click", c.lblCal, {50, 5}, true, {"Mark", "SelDate"}},
        {"own background, double-click", &c, {196, 60}, true, {"Mark", "SelDate"}},
        {"title, click", c.lblName, {50, 5}, false, {}},
        {"title, double-click", c.lblName, {50, 5}, true, {}},
    };
    for (const Case& k : cases) {
        events.clear();
        QTest::mouseClick(k.target, Qt::LeftButton, {}, k.at);
        if (k.dbl) QTest::mouseDClick(k.target, Qt::LeftButton, {}, k.at);
        QApplication::processEvents();
        // A double-click arrives as a click followed by a double-click.
        EXPECT_EQ(events, k.want) << k.where;
    }
}
