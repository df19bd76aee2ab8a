// The picture holder (showing, clicks, "写真読み込み" through the file-dialog
// seam with real files) and the desktop opener's seam.
#include "support/Pictures.h"
#include "ui/common/DesktopOpen.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder and a shown 202 x 102 holder. Message boxes and file
// dialogs are scripted, so no test waits on a window.
class Holder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        MsgBox::startScript();
        FileDialog::clearScript();
        // The picture area is then 200 x 100 from (1, 1), and every expected rect below is built
        // on that.
        h.resize(202, 102); // 200 x 100 inside the 1-pixel frame
        h.show();
    }
    // Scripting is undone after every test so it cannot reach the tests of other suites.
    void TearDown() override {
        MsgBox::stopScript();
        FileDialog::clearScript();
    }
    QString file(const QString& name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
    PictureHolder h;
};

// A 50 x 50 picture fits the 200 x 100 area at scale 2, giving 100 x 100. Its left edge is 1 +
// (200 - 100) / 2 = 51 and its top is 1.
TEST_F(Holder, ShowsThePictureScaledCentredWithItsProportions) {
    EXPECT_FALSE(h.hasPicture());
    EXPECT_TRUE(h.pictureRect().isEmpty());
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::red);
    h.setImage(img);
    EXPECT_TRUE(h.hasPicture());
    EXPECT_EQ(h.image().size(), QSize(50, 50));
    // Enlarged to the height, centred across.
    EXPECT_EQ(h.pictureRect(), QRect(51, 1, 100, 100));
    const QImage shot = h.grab().toImage();
    // x 100 lies inside the picture's columns 51 to 150; x 20 lies in the empty band to its left.
    EXPECT_EQ(QColor(shot.pixel(100, 50)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(20, 50)), QColor(Qt::red));

    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    h.setImage(wide);
    // 400 x 100 scales by 0.5 to 200 x 50 and fills the width; its top is 1 + (100 - 50) / 2 = 26.
    EXPECT_EQ(h.pictureRect(), QRect(1, 26, 200, 50));

    h.clear();
    EXPECT_FALSE(h.hasPicture());
    EXPECT_TRUE(h.image().isNull());
    const QImage empty = h.grab().toImage();
    // After clear the centre no longer shows the last picture's blue, so clear also repaints.
    EXPECT_NE(QColor(empty.pixel(100, 50)), QColor(Qt::blue));
}

TEST_F(Holder, ReportsClickAndDoubleClick) {
    int clicks = 0, doubles = 0;
    QObject::connect(&h, &PictureHolder::clicked, [&] { ++clicks; });
    QObject::connect(&h, &PictureHolder::doubleClicked, [&] { ++doubles; });
    // Presses land at (10, 10), outside any picture, and still report. The right click below
    // reports nothing, so clicks stays at 1.
    QTest::mouseClick(&h, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    QTest::mouseDClick(&h, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubles, 1) << "also without a picture";
    QTest::mouseClick(&h, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Holder, ImportReplacesOnlyAfterASuccessfulLoad) {
    writeJpeg(file("dish.jpg"), QSize(64, 48), QColor(20, 200, 30));

    // Cancel on an empty holder: it stays empty (no blank picture appears).
    FileDialog::setNextFileName(QString());
    // An empty scripted answer gives Cancelled. The call is still recorded, so its title and
    // filter can be checked.
    EXPECT_EQ(h.importPicture(), PictureHolder::Import::Cancelled);
    EXPECT_FALSE(h.hasPicture());
    ASSERT_EQ(FileDialog::asked().size(), 1);
    EXPECT_EQ(FileDialog::asked()[0].title, QStringLiteral("写真読み込み"));
    EXPECT_TRUE(FileDialog::asked()[0].filter.contains(QStringLiteral("*.jpg")));

    FileDialog::setNextFileName(file("dish.jpg"));
    EXPECT_EQ(h.importPicture(), PictureHolder::Import::Loaded);
    ASSERT_TRUE(h.hasPicture());
    EXPECT_EQ(h.image().size(), QSize(64, 48));
    // The threshold of 150 leaves room for lossy JPEG coding of the colour (20, 200, 30).
    EXPECT_EQ(QColor(h.image().pixel(32, 24)).green() > 150, true);
    // A successful load shows no message.
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    // The next dialog starts in the folder of the last picture.
    FileDialog::setNextFileName(QString());
    EXPECT_EQ(h.importPicture(), PictureHolder::Import::Cancelled);
    // The next dialog's preset is the folder of the last loaded file, not the file itself.
    EXPECT_EQ(FileDialog::asked().last().preset, tmp.path());
    EXPECT_EQ(h.image().size(), QSize(64, 48)) << "cancel keeps the picture";

    // Files that do not decode: said so, the picture stays.
    QFile bad(file("note.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    // There are two kinds of failure: bytes that are not an image, and a file that does not exist.
    // Each gives Failed and exactly one message naming the file.
    for (const QString& name : {QStringLiteral("note.jpg"), QStringLiteral("gone.jpg")}) {
        // Clearing on each pass means the count covers this load only.
        MsgBox::clearShown();
        FileDialog::setNextFileName(file(name));
        EXPECT_EQ(h.importPicture(), PictureHolder::Import::Failed) << name.toStdString();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("写真を読み込めませんでした。")));
        EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(name));
        EXPECT_EQ(h.image().size(), QSize(64, 48));
    }
}

TEST_F(Holder, HugeDeclaredSizeIsRefusedWithoutDecoding) {
    // A real JPEG whose frame header claims 60000 x 60000 pixels (14 GB decoded).
    writeJpeg(file("huge.jpg"), QSize(16, 16));
    QFile f(file("huge.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray data = f.readAll();
    // Walk the marker segments to the frame header.
    qsizetype sof = -1;
    // The walk starts at 2, past the start-of-image marker. Each segment is FF, a marker byte and
    // a big-endian length that counts its own two bytes, so a length of 16 moves i by 18. The
    // bound i + 4 keeps both length bytes inside the data.
    for (qsizetype i = 2; i + 4 <= data.size();) {
        const uchar m = uchar(data[i + 1]);
        // 0xC0 and 0xC2 are the baseline and progressive frame headers.
        if (m == 0xC0 || m == 0xC2) {
            sof = i;
            break;
        }
        i += 2 + ((uchar(data[i + 2]) << 8) | uchar(data[i + 3]));
    }
    ASSERT_GT(sof, 0);
    // A frame header has the marker (2 bytes), the length (2) and the precision (1), then height
    // and width at 2 bytes each. These four bytes at sof + 5 therefore replace both.
    data.replace(sof + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));
    f.seek(0);
    f.write(data);
    f.close();
    // Only the header changes; the data after it still codes a 16 x 16 picture.
    ASSERT_EQ(QImageReader(file("huge.jpg")).size(), QSize(60000, 60000));

    const int limitBefore = QImageReader::allocationLimit();
    EXPECT_TRUE(PictureHolder::readPicture(file("huge.jpg")).isNull());
    // readPicture must leave QImageReader's process-wide allocation limit as it found it.
    EXPECT_EQ(QImageReader::allocationLimit(), limitBefore) << "the global limit is left as it was";
    // Even with the global limit switched off.
    QImageReader::setAllocationLimit(0);
    EXPECT_TRUE(PictureHolder::readPicture(file("huge.jpg")).isNull());
    QImageReader::setAllocationLimit(limitBefore);

    FileDialog::setNextFileName(file("huge.jpg"));
    EXPECT_EQ(h.importPicture(), PictureHolder::Import::Failed);
    // A failed import leaves an empty holder empty.
    EXPECT_FALSE(h.hasPicture());
}

// In script mode openFile records each path and answers Opened or Missing by whether the file
// exists, unless a result was pushed; a pushed Failed answers the next call.
TEST(DesktopOpenSeam, RecordsPathsAndGivesTheChosenResult) {
    QTemporaryDir tmp;
    const QString book = tmp.filePath(QStringLiteral("弁当120305.xls"));
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString missing = tmp.filePath(QStringLiteral("120305.xls"));

    DesktopOpen::startScript();
    EXPECT_EQ(DesktopOpen::openFile(book), DesktopOpen::Result::Opened);
    EXPECT_EQ(DesktopOpen::openFile(missing), DesktopOpen::Result::Missing);
    DesktopOpen::pushResult(DesktopOpen::Result::Failed);
    EXPECT_EQ(DesktopOpen::openFile(book), DesktopOpen::Result::Failed);
    // Every call is recorded, including the missing paths.
    EXPECT_EQ(DesktopOpen::openedPaths(), (QStringList{book, missing, book}));
    // clearScript empties the records but stays in script mode.
    DesktopOpen::clearScript();
    EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty());
    EXPECT_EQ(DesktopOpen::openFile(missing), DesktopOpen::Result::Missing) << "still scripted";
    DesktopOpen::stopScript();

    // Unscripted, a missing file never reaches the desktop.
    EXPECT_EQ(DesktopOpen::openFile(missing), DesktopOpen::Result::Missing);
    EXPECT_EQ(DesktopOpen::openFile(QString()), DesktopOpen::Result::Missing);
    // Outside script mode, an empty path and a folder count as missing too, and nothing is
    // recorded.
    EXPECT_EQ(DesktopOpen::openFile(tmp.path()), DesktopOpen::Result::Missing) << "a folder is no file";
    EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty());
}

} // namespace
