// The files shipped in res/: every layout file parses pair by pair, is CP932
// with CR LF line ends, and the build's program folder holds the same bytes.
#include "data/Codec.h"
#include "print/ColumnLayout.h"
#include "print/LayoutGrid.h"
#include "print/ListLayouts.h"
#include "print/PamphletLayout.h"
#include "print/RecipeSheetLayout.h"
#include "support/Files.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

using namespace Print;

namespace {

// The source folder as built unless the environment names it (__FILE__ may be
// relative to the build folder, and ctest runs each program in its own).
QDir resDir() {
    return QDir(QDir(TestEnv::sourceDir()).filePath(QStringLiteral("res")));
}

// The build's program folder: build/prog beside build/tests.
QDir progDir() {
    const QString build = qEnvironmentVariable("DISHORA_BUILD_DIR");
    if (!build.isEmpty()) return QDir(QDir(build).filePath(QStringLiteral("prog")));
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../prog"));
}

QStringList shippedFiles() {
    return resDir().entryList(QDir::Files, QDir::Name); // hidden files are not shipped
}

// Entry counts a sheet addresses, by file and pair; the sheets add theirs.
struct Need {
    const char* file;
    int pairs;
    std::vector<std::pair<int, int>> xy; // entries X, Y of each pair
};
const std::vector<Need> kNeeds = {
    {"rp1.fmt", 4, {{23, 22}, {23, 22}, {23, 22}, {29, 20}}},
    {"pf1.fmt", 1, {{Pamphlet::kNeedX, Pamphlet::kNeedY}}},
    {"kp1.fmt", 1, {{ListLayouts::kCardNeedX, ListLayouts::kCardNeedY}}},
};

// Column files: one record per table column, not X/Y grid pairs.
const ListLayouts::ColumnFile kColumnFiles[] = {ListLayouts::kZp1, ListLayouts::kZp2, ListLayouts::kKpl1};
bool isColumnFile(const QString& name) {
    for (const auto& c : kColumnFiles)
        if (name == QLatin1String(c.name)) return true;
    return false;
}

// A rectangle in millimetres.
struct Box {
    const char* what;
    double x1, y1, x2, y2;
};
bool overlaps(const Box& a, const Box& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}
// Every box lies on a W x H mm paper with 5 mm to spare, and none overlaps
// another.
void expectOnPaperApart(const std::vector<Box>& all, double W, double H) {
    for (size_t i = 0; i < all.size(); ++i) {
        const Box& b = all[i];
        EXPECT_LT(b.x1, b.x2) << b.what;
        EXPECT_LT(b.y1, b.y2) << b.what;
        EXPECT_GE(b.x1, 5) << b.what;
        EXPECT_GE(b.y1, 5) << b.what;
        EXPECT_LE(b.x2, W - 5) << b.what;
        EXPECT_LE(b.y2, H - 5) << b.what;
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(overlaps(b, all[j])) << b.what << " " << i << " / " << all[j].what << " " << j;
    }
}

} // namespace

TEST(ResFiles, EveryLayoutFileParses) {
    for (const QString& name : shippedFiles()) {
        if (!name.endsWith(QLatin1String(".fmt"), Qt::CaseInsensitive)) continue;
        const QByteArray bytes = readFile(resDir().filePath(name));
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        // CR LF only, and CP932 both ways.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << name.toStdString();
        EXPECT_EQ(Codec::toCp932(Codec::fromCp932(bytes)), bytes) << name.toStdString();
        if (isColumnFile(name)) continue; // read by their own test below
        const int lines = static_cast<int>(
            Codec::fromCp932(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size());
        EXPECT_EQ(lines % 2, 0) << name.toStdString() << ": X and Y lines in pairs";
        ProgDir dir(ProgDir::Db::None);
        ASSERT_GT(dir.copyRes(), 0);
        for (int k = 0; k < lines / 2; ++k) {
            LayoutGrid g;
            EXPECT_TRUE(g.LoadGrid(name, k)) << name.toStdString() << " pair " << k;
        }
        for (const Need& n : kNeeds) {
            if (name != QLatin1String(n.file)) continue;
            EXPECT_EQ(lines / 2, n.pairs) << n.file;
            for (int k = 0; k < n.pairs; ++k) {
                LayoutGrid g;
                EXPECT_TRUE(g.LoadGrid(name, k, n.xy[size_t(k)].first, n.xy[size_t(k)].second))
                    << n.file << " pair " << k;
            }
        }
    }
    for (const Need& n : kNeeds) {
        EXPECT_TRUE(shippedFiles().contains(QLatin1String(n.file))) << n.file;
    }
}

// Every column file holds its records, each column has a width and a
// caption, and the columns fit between the margins; one record more is not
// there (the file holds exactly its columns).
TEST(ResFiles, ColumnFilesReadAndFitTheirPaper) {
    ProgDir dir(ProgDir::Db::None);
    ASSERT_GT(dir.copyRes(), 0);
    for (const auto& c : kColumnFiles) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(shippedFiles().contains(QLatin1String(c.name)));
        QVector<FmtCol> cols;
        ASSERT_TRUE(LoadColumnLayout(QLatin1String(c.name), c.columns, SlashRule::Keep, cols));
        int sum = 0;
        for (const FmtCol& f : cols) {
            EXPECT_GT(f.widthMm, 0);
            EXPECT_FALSE(f.caption.isEmpty());
            EXPECT_FALSE(f.caption.contains(QLatin1Char('|')) || f.caption.contains(QLatin1Char(';')));
            EXPECT_GE(f.headerPt, 6);
            EXPECT_LE(f.headerPt, 14);
            sum += f.widthMm;
        }
        EXPECT_LE(sum, c.roomMm);
        EXPECT_FALSE(LoadColumnLayout(QLatin1String(c.name), c.columns + 1, SlashRule::Keep, cols));
    }
}

// The dish card's grid on A4 portrait: every cell the card uses runs from its
// first-named line to its second, the boxes lie on the paper and apart.
TEST(ResFiles, DishCardGridFitsA4) {
    ProgDir dir(ProgDir::Db::None);
    ASSERT_GT(dir.copyRes(), 0);
    LayoutGrid g;
    ASSERT_TRUE(g.LoadGrid(ListLayouts::kCardGrid, 0, ListLayouts::kCardNeedX, ListLayouts::kCardNeedY));
    const auto& X = g.GridX;
    const auto& Y = g.GridY;
    const std::pair<int, int> xs[] = {{0, 1},   {0, 23},  {23, 25}, {25, 1},  {6, 7},   {7, 8},  {8, 9},
                                      {9, 10},  {10, 26}, {26, 11}, {12, 13}, {13, 14}, {15, 16}, {16, 17},
                                      {2, 3},   {3, 24},  {4, 20},  {20, 5},  {18, 19}, {21, 22}, {17, 21}};
    for (auto [a, b] : xs)
        EXPECT_LT(X[a], X[b]) << "X" << a << " X" << b;
    const std::pair<int, int> ys[] = {{0, 2},   {2, 3},   {3, 1},   {10, 11}, {11, 12}, {12, 13}, {14, 15},
                                      {16, 17}, {17, 18}, {16, 25}, {25, 26}, {26, 18}, {4, 27},  {27, 7},
                                      {7, 9},   {19, 20}, {20, 21}, {21, 22}, {22, 23}, {23, 24}, {9, 1}};
    for (auto [a, b] : ys)
        EXPECT_LT(Y[a], Y[b]) << "Y" << a << " Y" << b;
    auto cell = [&](const char* what, int a, int c, int b, int d) {
        return Box{what, double(X[a]), double(Y[c]), double(X[b]), double(Y[d])};
    };
    // The serving instruction's texts reach 72 mm right of X18 and 36 mm below Y23.
    EXPECT_GE(X[19] - X[18], 74);
    EXPECT_GE(Y[24] - Y[23], 37);
    expectOnPaperApart({cell("name", 12, 14, 14, 15), cell("number", 15, 16, 17, 18),
                        cell("season", 21, 16, 22, 25), cell("cuisine", 21, 26, 22, 18),
                        cell("picture", 18, 19, 19, 21), cell("serving", 18, 22, 19, 24),
                        cell("ingredients", 6, 10, 11, 13), cell("method", 2, 4, 24, 9),
                        cell("finished", 4, 4, 5, 9)},
                       210, 297);
    expectOnPaperApart({cell("outer", 0, 0, 1, 1)}, 210, 297);
}

TEST(ResFiles, BuildCopiesThemBesideTheProgram) {
    ASSERT_TRUE(resDir().exists()) << resDir().path().toStdString();
    const QDir prog = progDir();
    ASSERT_TRUE(prog.exists(QStringLiteral("RECIPE.MDB"))) << prog.path().toStdString();
    for (const QString& name : shippedFiles())
        EXPECT_EQ(readFile(prog.filePath(name)), readFile(resDir().filePath(name))) << name.toStdString();
}

TEST(ResFiles, ProgDirCopiesAndReplacesOlderCopies) {
    ProgDir src(ProgDir::Db::None);
    const QString from = src.file(QStringLiteral("res"));
    ASSERT_TRUE(QDir().mkpath(from));
    writeFile(from + QStringLiteral("/a.fmt"), "10,20\r\n30\r\n");
    writeFile(from + QStringLiteral("/.hidden"), "x");
    ProgDir dir(ProgDir::Db::None);
    writeFile(dir.file(QStringLiteral("a.fmt")), "old");
    EXPECT_EQ(dir.copyRes(from), 1);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("a.fmt"))), QByteArray("10,20\r\n30\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".hidden"))));
    LayoutGrid g;
    EXPECT_TRUE(g.LoadGrid(QStringLiteral("a.fmt")));
    EXPECT_EQ(dir.copyRes(src.file(QStringLiteral("none"))), -1);
}

// The recipe sheet on each paper: every box it draws lies on the paper with
// 5 mm to spare, the header boxes, cost box, strip, picture and table do not
// overlap, and the rows run in the order the sheet relies on.
TEST(ResFiles, RecipeSheetLayoutFitsItsPapers) {
    ProgDir dir(ProgDir::Db::None);
    ASSERT_GT(dir.copyRes(), 0);
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        LayoutGrid g;
        ASSERT_TRUE(g.LoadGrid(RecipeSheet::kLayoutFile, t, RecipeSheet::kNeedX[t], RecipeSheet::kNeedY[t]));
        const auto& X = g.GridX;
        const auto& Y = g.GridY;
        std::vector<Box> header = {{"date", double(X[0]), double(Y[8]), double(X[1]), double(Y[9])}};
        std::vector<Box> compactHeader = header;
        compactHeader.push_back({"compact kind", double(X[19]), double(Y[8]), double(X[21]), double(Y[9])});
        std::vector<Box> others;
        std::vector<Box> compactOthers = {
            {"compact table", double(X[7]), double(Y[16]), double(X[17]), double(Y[6])}};
        const Box pageNo = {"page number", double(X[22]), double(Y[18]), double(X[17]), double(Y[19])};
        if (t == 3) {
            header.push_back(compactHeader.back());
            header.push_back({"compact name", double(X[23]), double(Y[8]), double(X[25]), double(Y[9])});
            header.push_back({"compact servings", double(X[26]), double(Y[8]), double(X[28]), double(Y[9])});
            others = compactOthers;
            EXPECT_LT(X[23], X[24]);
            EXPECT_LT(X[24], X[25]);
            EXPECT_LT(X[26], X[27]);
            EXPECT_LT(X[27], X[28]);
        } else {
            for (int r : {10, 12, 14, 20})
                header.push_back({"header box", double(X[0]), double(Y[r]), double(X[1]), double(Y[r + 1])});
            EXPECT_LT(X[0], X[18]);
            EXPECT_LT(X[18], X[1]);
            for (int r : {8, 10, 12, 14, 20})
                EXPECT_LT(Y[r], Y[r + 1]) << r;
            const double w = RecipeSheet::StripColumnMm(t, X[4]);
            EXPECT_GT(w, 0);
            if (t != 2) {
                EXPECT_EQ(w, t == 1 ? 14 : 15); // A3 and B4 as designed
            }
            others = {{"cost box", double(X[2]), double(Y[0]), double(X[2] + RecipeSheet::kGenkaW),
                       double(Y[0] + RecipeSheet::kGenkaH)},
                      {"strip", double(X[4]), double(Y[1]), X[4] + 17 * w, double(Y[1] + 10)},
                      {"picture", double(X[5] + 10), double(Y[2]), double(X[6] + 10), double(Y[4])},
                      {"table", double(X[7]), double(Y[5]), double(X[17]), double(Y[6])}};
            EXPECT_LT(Y[2], Y[3]);
            EXPECT_LT(Y[3], Y[4]);
            EXPECT_LT(Y[5], Y[7]);
            EXPECT_LT(Y[7], Y[6]);
        }
        EXPECT_LT(X[19], X[20]);
        EXPECT_LT(X[20], X[21]);
        EXPECT_LT(Y[16], Y[17]);
        EXPECT_LT(Y[17], Y[6]);
        for (int c = 7; c < 16; ++c)
            EXPECT_LT(X[c], X[c + 1]) << c;
        EXPECT_LE(X[16], X[17]);
        EXPECT_LT(X[22], X[17]);
        EXPECT_LE(Y[6], Y[18]); // the page number below the table
        EXPECT_LT(Y[18], Y[19]);

        const double W = RecipeSheet::kPaperWidthMm[t], H = RecipeSheet::kPaperHeightMm[t];
        std::vector<Box> first = header;
        first.insert(first.end(), others.begin(), others.end());
        first.push_back(pageNo);
        std::vector<Box> cont = compactHeader;
        cont.insert(cont.end(), compactOthers.begin(), compactOthers.end());
        cont.push_back(pageNo);
        expectOnPaperApart(first, W, H);
        expectOnPaperApart(cont, W, H);
    }
}

// The pamphlet on A5 landscape: the title and period cells, the text boxes
// of all six days printed one step apart (day, name and calories), and the
// picture lie on the paper with 5 mm to spare, and none overlaps another.
TEST(ResFiles, PamphletLayoutFitsA5Landscape) {
    ProgDir dir(ProgDir::Db::None);
    ASSERT_GT(dir.copyRes(), 0);
    LayoutGrid g;
    ASSERT_TRUE(g.LoadGrid(Pamphlet::kLayoutFile, 0, Pamphlet::kNeedX, Pamphlet::kNeedY));
    const auto& X = g.GridX;
    const auto& Y = g.GridY;
    constexpr double h = Pamphlet::kTextBoxMm;
    EXPECT_GT(Y[5], 0) << "a step down from day to day";
    EXPECT_GE(Y[6], 0);
    std::vector<Box> boxes = {{"title", double(X[0]), double(Y[0]), double(X[1]), double(Y[1])},
                              {"period", double(X[0]), double(Y[2]), double(X[1]), double(Y[3])},
                              {"picture", double(X[5]), double(Y[7]), double(X[6]), double(Y[8])}};
    for (int i = 0; i < 6; ++i) {
        const double y = Y[4] + i * Y[5];
        boxes.push_back({"day", double(X[2]), y, double(X[3]), y + h});
        boxes.push_back({"name", double(X[3]), y, double(X[1]), y + h});
        boxes.push_back({"calories", double(X[2]), y + Y[6], double(X[4]), y + Y[6] + h});
    }
    const double W = Pamphlet::kPaperWidthMm, H = Pamphlet::kPaperHeightMm;
    expectOnPaperApart(boxes, W, H);
    // The picture is taller than wide, as on the screen.
    EXPECT_GT(Y[8] - Y[7], X[6] - X[5]);
}
