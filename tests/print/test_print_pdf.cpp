// A document printed to a PDF file and read back: positions, paper sizes,
// page counts and embedded fonts.
#include "PdfRead.h"
#include "RecTarget.h"
#include "print/LayoutGrid.h"
#include "print/PrintDoc.h"
#include "print/Printers.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Print;

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835 points per mm.
constexpr double kPtPerMm = 72.0 / 25.4;

// setTestPdf sends every print in the test to out.pdf in the test folder.
struct PdfPrint : ::testing::Test {
    ProgDir dir{ProgDir::Db::None};
    QString pdf = dir.file(QStringLiteral("out.pdf"));
    void SetUp() override {
        Printers::setTestPdf(pdf);
    }
    void TearDown() override { Printers::clearTest(); }
};

// Two pages: a Gothic caption in a centred cell, Mincho rows, a box, a picture.
void buildSample(PrintDoc& d, LayoutGrid& g) {
    // Grid columns and rows are edge positions in mm. Cell (0..1, 0..1) is 20..120 mm across and
    // 30..40 mm down, the box whose top-left corner is checked later.
    d.StartDoc();
    d.SetPenWidth(QStringLiteral("3pix"));
    g.GridX = {20, 120, 60};
    g.GridY = {30, 40, 100};
    g.DrawCellBox(0, 0, 1, 1);
    d.SetFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    d.SetFontSize(11);
    g.CenterText(0, 1, 0, 1, QStringLiteral("献立名"));
    d.SetFontName(QStringLiteral("ＭＳ Ｐ明朝"));
    d.SetFontSize(9);
    g.LeftText(0, 1, 1, 2, QStringLiteral("ご飯～150g"));
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 200));
    // The picture sits at 130 mm across and 30 mm down, 40 mm square.
    d.DrawPicture(img, MmToTwips(130), MmToTwips(30), MmToTwips(40), MmToTwips(40));
    d.NewPage();
    g.RightText(0, 1, 0, 1, QStringLiteral("2頁目"));
    d.EndDoc();
}

// Returns the first word with exactly this text, or null.
const PdfWord* find(const QVector<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

} // namespace

TEST_F(PdfPrint, TextsWhereTheyWereDrawn) {
    PrintDoc d;
    LayoutGrid g(&d);
    d.SetPaper(PaperA4);
    buildSample(d, g);
    ASSERT_EQ(Printers::PrintDocument(d, nullptr, QStringLiteral("sample")), Printers::Result::Done);
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("2"));
    // 595 by 842 points is A4 portrait.
    EXPECT_TRUE(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")))
        << pdfInfo(pdf, QStringLiteral("Page size")).toStdString();

    const QVector<PdfWord> words = pdfWords(pdf);
    const PdfWord* head = find(words, QStringLiteral("献立名"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->page, 0);
    // Centred in 20..120 mm across, 30..40 mm down.
    EXPECT_NEAR((head->xMin + head->xMax) / 2, 70 * kPtPerMm, 1.5);
    EXPECT_NEAR((head->yMin + head->yMax) / 2, 35 * kPtPerMm, 2.0);
    // Left-aligned 2 mm inside the cell; the wave dash may come back either way.
    const PdfWord* row = nullptr;
    // Only the start is matched, because the wave dash may come back as another character.
    for (const PdfWord& w : words)
        if (w.text.startsWith(QStringLiteral("ご飯"))) row = &w;
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->xMin, 22 * kPtPerMm, 1.0);
    EXPECT_TRUE(row->text.endsWith(QStringLiteral("150g"))) << row->text.toStdString();
    const PdfWord* second = find(words, QStringLiteral("2頁目"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->page, 1);
    // Right-aligned text ends 1 mm inside the cell's right edge at 120 mm.
    EXPECT_NEAR(second->xMax, 119 * kPtPerMm, 1.0);

    // The fonts drawn with MS names must come out embedded as the IPA Gothic and Mincho fonts.
    expectIpaFontsEmbedded(pdf, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAPMincho")});
}

// Landscape swaps width and height, so A4 landscape reads 842 by 595.
TEST_F(PdfPrint, PaperSizesAndOrientations) {
    const struct {
        int paper, orientation;
        const char* size; // pdfinfo's points
    } cases[] = {
        {PaperA3, Portrait, "842 x 1191"},
        {PaperA4, Landscape, "842 x 595"},
        {PaperA5, Landscape, "595 x 420"},
        {PaperB4, Portrait, "729 x 1032"}, // JIS B4, 257 x 364 mm (ISO B4 is 709 x 1001)
    };
    for (const auto& c : cases) {
        PrintDoc d;
        d.SetPaper(c.paper);
        d.SetOrientation(c.orientation);
        d.StartDoc();
        // One text then two NewPage calls give three pages, the last two empty.
        d.TextBox(QStringLiteral("x"), 0, 0, 1000, 300);
        d.NewPage();
        d.NewPage();
        d.EndDoc();
        ASSERT_EQ(Printers::PrintDocument(d, nullptr), Printers::Result::Done);
        EXPECT_TRUE(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QString::fromLatin1(c.size)))
            << c.size << " got " << pdfInfo(pdf, QStringLiteral("Page size")).toStdString();
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    }
}

TEST_F(PdfPrint, MarginsMoveNothingAndReplayRepeats) {
    // The same page drawn twice onto images of one size gives the same pixels,
    // whatever the device had as margins.
    PrintDoc d;
    LayoutGrid g(&d);
    buildSample(d, g);
    auto draw = [&] {
        // Twips over 15 is 96 pixels per inch, since an inch is 1440 twips, and 3780 dots per
        // metre is about 96 dpi, so drawing uses one scale each time.
        QImage img(PaperTwips(PaperA4, Portrait) / 15, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        QPainter p(&img);
        d.Render(p, 0);
        return img;
    };
    const QImage a = draw(), b = draw();
    EXPECT_EQ(a, b);
    // Something black near the box's top-left corner at (20 mm, 30 mm).
    const QPoint corner(qRound(20 / 25.4 * 96), qRound(30 / 25.4 * 96));
    EXPECT_LT(qGray(a.pixel(corner)), 128);
}

TEST_F(PdfPrint, ZeroPagesAndUnwritableFilesFail) {
    PrintDoc empty;
    // A document never started has no pages and fails.
    EXPECT_EQ(Printers::PrintDocument(empty, nullptr), Printers::Result::Failed);
    // A path inside a folder that does not exist cannot be written, so printing fails.
    Printers::setTestPdf(dir.file(QStringLiteral("no/such/folder/out.pdf")));
    PrintDoc d;
    d.StartDoc();
    d.EndDoc();
    EXPECT_EQ(Printers::PrintDocument(d, nullptr), Printers::Result::Failed);
}

TEST_F(PdfPrint, PaperErrorFromTheListedSizes) {
    Printers::TestPrinter p;
    p.sizes = {QPageSize::A4, QPageSize::A3};
    Printers::setTestPrinter(p);
    // 0 means the paper is listed. A3 in landscape passes because A3 itself is listed.
    EXPECT_EQ(Printers::PaperError(PaperA4, Portrait), 0);
    EXPECT_EQ(Printers::PaperError(PaperA3, Landscape), 0);
    EXPECT_NE(Printers::PaperError(PaperB4, Portrait), 0);
    p.sizes = {QPageSize::B4}; // the ISO size is not the Japanese B4
    Printers::setTestPrinter(p);
    EXPECT_NE(Printers::PaperError(PaperB4, Portrait), 0);
    // An empty list, or no printer at all, raises no paper error; without a printer the name is
    // "PDF".
    p.sizes = {};
    Printers::setTestPrinter(p);
    EXPECT_EQ(Printers::PaperError(PaperB4, Portrait), 0);
    Printers::setNoPrinter();
    EXPECT_EQ(Printers::PaperError(PaperB4, Portrait), 0);
    EXPECT_EQ(Printers::PrinterName(), QStringLiteral("PDF"));
}
