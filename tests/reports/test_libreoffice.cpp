// A real spreadsheet application opens every kind of workbook we write:
// LibreOffice converts them to CSV as shown (formats applied), after
// recalculating every formula on load, and its values must be ours.
#include "ReportsWorld.h"
#include "reports/OrderSheet.h"
#include "reports/SumBook.h"
#include "xlsx/Template.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

namespace {

using Table = QVector<QStringList>;

// RFC 4180 CSV as LibreOffice writes it.
Table readCsv(const QString& path) {
    // Reads the whole file and decodes it as UTF-8 before scanning, so a quoted cell may hold
    // commas and line breaks. A file that cannot be opened gives an empty table, and the callers'
    // ASSERT_FALSE(t.isEmpty()) then reports it together with the soffice log.
    QFile f(path);
    Table t;
    if (!f.open(QIODevice::ReadOnly)) return t;
    const QString s = QString::fromUtf8(f.readAll());
    QStringList row;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote. For "a""b" the scan
            // adds a, adds one quote at the first of the pair, skips the second, then adds b,
            // giving a"b.
            if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << cell;
            cell.clear();
        } else if (c == '\n') {
            row << cell;
            t << row;
            row.clear();
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    // A last row without a final line break is still added. When the file ends with a line break,
    // cell and row are both empty here, so no empty row is appended.
    if (!cell.isEmpty() || !row.isEmpty()) t << (row << cell);
    return t;
}

// Row and column are one-based like the sheet model's. QVector::value and QStringList::value
// return an empty value out of range, so a missing row or a short row reads as an empty string:
// at(t, 1, 1) is t[0][0], and at(t, 99, 1) on a three-row table is "".
QString at(const Table& t, int row, int col) {
    return t.value(row - 1).value(col - 1);
}

// A profile of our own that recalculates OOXML files on load, always.
void writeProfile(const QString& dir) {
    // The directory written here is passed to soffice as its UserInstallation below, so the
    // conversion runs with these settings instead of a user's own profile.
    QDir().mkpath(dir + QStringLiteral("/user"));
    QFile f(dir + QStringLiteral("/user/registrymodifications.xcu"));
    // ASSERT_TRUE in a void helper returns from this helper only; the test itself goes on after a
    // failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)");
}

// What the sheet model's cell shows once its format is applied.
QString shown(const Xlsx::Cell& c) {
    // Text cells are expected as stored, and numbers through the same FormatNumber and numFormat
    // the writer uses. A formula is expected as its cached text when cachedText is set, otherwise
    // as its number formatted like a plain number. Empty cells give an empty string.
    switch (c.kind) {
    case Xlsx::Cell::Kind::Text:
        return c.text;
    case Xlsx::Cell::Kind::Number:
        return Xlsx::FormatNumber(c.number, c.style.numFormat);
    case Xlsx::Cell::Kind::Formula:
        return c.cachedText ? c.cached : Xlsx::FormatNumber(c.number, c.style.numFormat);
    case Xlsx::Cell::Kind::Empty:
        break;
    }
    return QString();
}

} // namespace

// Adds nothing; the test uses ReportsWorld's helpers, such as addSupplier, addRecipe,
// installTemplates and its kind.
class LibreOffice : public ReportsWorld {};

TEST_F(LibreOffice, OpensEveryWorkbookAndComputesWhatWeWrote) {
    // findExecutable searches PATH. Without soffice the test is skipped, not failed.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice, package libreoffice-calc-nogui) is not installed: "
                        "the workbooks are not opened in a spreadsheet application";
    installTemplates();

    // Recipes of a week: one without a set price, prices that round.
    const int sup = addSupplier(QStringLiteral("青果の店"));
    const int sup2 = addSupplier(QStringLiteral("精肉の店"));
    const int z = addIngredient(QStringLiteral("キャベツ"), sup, TestEnv::ordinaryZaiClass());
    const int z2 = addIngredient(QStringLiteral("豚肉"), sup2, TestEnv::ordinaryZaiClass());
    const QDate mon(2012, 12, 24);
    // d runs 0 to 5, so six consecutive days from mon. d == 3 gets 0 where the others get 480 + d.
    // The fractional amounts 12.35 × (d + 1), e.g. 61.75 for d = 4, give values whose shown form
    // depends on rounding.
    for (int d = 0; d < 6; ++d)
        addRecipe(kind, mon.addDays(d), 100 + d, 90, d == 3 ? 0 : 480 + d, {{z, 12.35 * (d + 1), 10 + d}, {z2, 100.05, 50, 1, 2, 2}});
    const SumXL::Period week = SumXL::MakePeriod(mon, false);

    QTemporaryDir tmp;
    // Workbooks go into in and CSVs into out. Each CSV keeps its workbook's base name (cost.xlsx
    // becomes cost.csv), which the reading loops below rely on.
    const QString in = tmp.filePath(QStringLiteral("in")), out = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(in);
    QStringList files;
    const QString costPath = in + QStringLiteral("/cost.xlsx"), nutPath = in + QStringLiteral("/nut.xlsx");
    // WriteSummary returns an empty string on success and an error text otherwise. The last flag
    // is false for cost.xlsx and true for nut.xlsx.
    ASSERT_EQ(SumXL::WriteSummary(costPath, kind, QStringLiteral("日替わり弁当"), week, false), QString());
    ASSERT_EQ(SumXL::WriteSummary(nutPath, kind, QStringLiteral("日替わり弁当"), week, true), QString());
    // The sheet models are rebuilt from the same data, period and title as the files, so each
    // model cell gives the expected value; the written workbooks are not read back here.
    const Xlsx::Sheet cost = SumXL::BuildCostSheet(SumXL::GetGenkaData(kind, week), week, QStringLiteral("日替わり弁当"));
    const Xlsx::Sheet nut = SumXL::BuildNutrientSheet(SumXL::GetSeibunData(kind, week), week, QStringLiteral("日替わり弁当"));
    files << costPath << nutPath;

    // Both suppliers from mon through mon + 6: six recipes with two lines each give the 12 lines
    // asserted.
    const QVector<OrderLine> lines = Order::LoadLines({kind}, {sup, sup2}, mon, mon.addDays(6));
    ASSERT_EQ(lines.size(), 12);
    QVector<Order::Plan> plans;
    // Two forms × two useDates settings give four workbooks, e.g. order01.xlsx for form 0 with use
    // dates.
    for (int form = 0; form < 2; ++form)
        for (bool useDates : {false, true}) {
            const QString path = in + QStringLiteral("/order%1%2.xlsx").arg(form).arg(useDates);
            const QString tpl = Order::TemplatePath(form, useDates);
            ASSERT_EQ(Order::WriteBook(tpl, path, lines, form, useDates, {}), QString());
            Xlsx::Template t;
            ASSERT_TRUE(t.open(tpl));
            // The layout is recomputed from the template's geometry with the same lines and the
            // same empty name lookup, giving the cell texts the written workbook must show.
            plans << Order::Layout(lines, *Order::ReadGeometry(t, form == 0, useDates, nullptr), {});
            files << path;
        }

    const QString profile = tmp.filePath(QStringLiteral("profile"));
    writeProfile(profile);
    QProcess p;
    // Merged channels let one readAll collect both stdout and stderr for the failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // One soffice run converts every file. The filter options fix the CSV dialect that readCsv
    // parses.
    p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                                 QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                 QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1041,false,true,true"),
                                 QStringLiteral("--outdir"), out}
                         << files);
    // waitForFinished returns false on timeout, which stops the test. The log is only read after
    // the process ends.
    ASSERT_TRUE(p.waitForFinished(TestEnv::kChildWaitMs)) << "soffice did not finish";
    const QString log = QString::fromUtf8(p.readAll());

    // The summaries: every cell of the model as LibreOffice shows it.
    for (const auto& [sheet, name] : {std::pair{&cost, "cost"}, std::pair{&nut, "nut"}}) {
        const Table t = readCsv(out + QStringLiteral("/%1.csv").arg(QString::fromLatin1(name)));
        ASSERT_FALSE(t.isEmpty()) << name << ": " << log.toStdString();
        // Rows and columns are one-based up to the model's extent, and cells the model lacks are
        // skipped. Only model cells are checked, not any extra text in the CSV.
        for (int r = 1; r <= sheet->maxRow(); ++r)
            for (int c = 1; c <= sheet->maxCol(); ++c) {
                const Xlsx::Cell* cell = sheet->cell(r, c);
                if (!cell) continue;
                const QString want = shown(*cell), got = at(t, r, c);
                // A numeric formula in General format is shown with digits LibreOffice picks, so
                // it is compared with a relative tolerance of 1e-6, or absolute 1e-6 below
                // magnitude 1. For 1234.5 the CSV may read within ±0.0012345.
                if (cell->style.numFormat.isEmpty() && cell->kind == Xlsx::Cell::Kind::Formula && !cell->cachedText) {
                    // General: digits as the application chooses them.
                    EXPECT_NEAR(got.toDouble(), cell->number, 1e-6 * std::max(1.0, std::fabs(cell->number)))
                        << name << " " << Xlsx::CellName(r, c).toStdString();
                    continue;
                }
                // Every other cell must match its shown text exactly, formatted numbers included.
                EXPECT_EQ(got, want) << name << " " << Xlsx::CellName(r, c).toStdString();
            }
    }
    // The order sheets: every text at the cell the layout gives.
    int i = 0;
    for (int form = 0; form < 2; ++form)
        for (bool useDates : {false, true}) {
            const Table t = readCsv(out + QStringLiteral("/order%1%2.csv").arg(form).arg(useDates));
            ASSERT_FALSE(t.isEmpty()) << log.toStdString();
            // Only the cells the layout writes are checked; the template's own texts are not.
            for (const Order::CellText& c : plans[i].cells)
                EXPECT_EQ(at(t, c.row, c.col), c.text) << form << useDates << " " << Xlsx::CellName(c.row, c.col).toStdString();
            ++i;
        }
}
