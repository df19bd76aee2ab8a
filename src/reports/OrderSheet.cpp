/*
 * Loads the ordered ingredient lines of chosen kinds, suppliers and days and lays them out as cell
 * texts on supplier pages of an order-sheet template, then saves the filled workbook. LoadShiire
 * lists the suppliers. LoadLines runs LineSql once per supplier and completes the lines from the
 * ingredient master. ReadGeometry turns the template's defined names into positions, and Layout
 * turns lines plus geometry into a Plan of page count and cells. WriteBook ties these together: it
 * opens the template, reads the geometry, plans, copies and empties the extra pages, writes the
 * cells and saves.
 */
#include "reports/OrderSheet.h"

#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/ZaiLoaders.h"
#include "xlsx/Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace Order {

namespace {

// "RECIPE.KIND IN (?, ?, ...)" with one placeholder per kind.
QString kindIn(int n) {
    // For n = 3 the clause is "RECIPE.KIND IN (?, ?, ?)"; kindBinds must supply exactly these
    // values first, in the same order.
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("RECIPE.KIND IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QVariantList kindBinds(const QVector<int>& kinds) {
    QVariantList b;
    for (int k : kinds)
        b << k;
    return b;
}

} // namespace

QVector<Supplier> LoadShiire(const QVector<int>& kinds, const QDate& start, const QDate& end) {
    QVector<Supplier> out;
    // No kinds means no lines, and the query is not run, since kindIn(0) would give an empty IN
    // list.
    if (kinds.isEmpty()) return out;
    QVariantList b = kindBinds(kinds);
    // Bind order follows the placeholders: the kinds, then the first day, then the last day.
    b << basSub::DateLit(start) << basSub::DateLit(end);
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT DISTINCT SMASTER.ID, SMASTER.NAME FROM ZAIRYOU "
                       "INNER JOIN ZMASTER ON ZAIRYOU.ZID = ZMASTER.ID "
                       "INNER JOIN SMASTER ON ZMASTER.SHIIRE = SMASTER.ID "
                       "INNER JOIN RECIPE ON ZAIRYOU.RID = RECIPE.ID WHERE ") +
            kindIn(kinds.size()) +
            QStringLiteral(" AND ZAIRYOU.STOCK >= 1 AND RECIPE.DATE >= ? AND RECIPE.DATE <= ?"),
        b);
    while (q.next())
        out.push_back({q.value(0).toInt(), readText(q.value(1))});
    return out;
}

QString LineSql(int kindCount) {
    return QStringLiteral("SELECT RECIPE.DATE, RECIPE.QT, ZAIRYOU.QT, ZAIRYOU.QT2, ZAIRYOU.TMQTS, ZAIRYOU.ZID, "
                          "SMASTER.NAME, RECIPE.KIND, DISHORA.CNT FROM RECIPE "
                          "INNER JOIN DISHORA ON RECIPE.ID = DISHORA.RID "
                          "INNER JOIN ZAIRYOU ON ZAIRYOU.RGRP = DISHORA.RPTR AND RECIPE.ID = ZAIRYOU.RID "
                          "INNER JOIN ZMASTER ON ZAIRYOU.ZID = ZMASTER.ID "
                          "INNER JOIN SMASTER ON ZMASTER.SHIIRE = SMASTER.ID WHERE ") +
           kindIn(kindCount) +
           QStringLiteral(" AND ZAIRYOU.STOCK >= 1 AND SMASTER.ID = ? AND RECIPE.DATE >= ? AND RECIPE.DATE <= ? "
                          "ORDER BY RECIPE.DATE, ZAIRYOU.ZID, RECIPE.KIND, COALESCE(ZAIRYOU.TMQTS, '')");
}

QVector<OrderLine> LoadLines(const QVector<int>& kinds, const QVector<int>& suppliers, const QDate& start,
                             const QDate& end) {
    QVector<OrderLine> out;
    if (kinds.isEmpty()) return out;
    // The text depends only on the kind count, so it is built once and rebound for each supplier.
    const QString sql = LineSql(kinds.size());
    for (int sid : suppliers) {
        QVariantList b = kindBinds(kinds);
        // Binds follow LineSql's placeholders: kinds, supplier id, first day, last day.
        b << sid << basSub::DateLit(start) << basSub::DateLit(end);
        QSqlQuery q = Db::exec(sql, b);
        while (q.next()) {
            OrderLine l;
            l.DATE = readDate(q.value(0));
            l.QT = readLong(q.value(1));
            l.Zai.WEI = readSingle(q.value(2));
            // A divisor that was never set divides by 1.
            l.Zai.WEI2 = q.value(3).isNull() ? 1 : readInt16(q.value(3));
            l.TMQTS = readText(q.value(4));
            l.Zai.ZID = readLong(q.value(5));
            l.NAME = readText(q.value(6));
            l.KIND = readLong(q.value(7));
            const int cnt = readLong(q.value(8));
            // A dish count of zero or below counts as 1, so Layout never weighs a line down to
            // nothing.
            l.CNT = cnt < 1 ? 1 : cnt;
            out.push_back(l);
        }
    }
    // The master lookup works on a vector of ZaiInfo, so the records are copied out and written
    // back by index; the two vectors stay in the same order.
    std::vector<ZaiInfo> recs;
    recs.reserve(out.size());
    for (const OrderLine& l : out)
        recs.push_back(l.Zai);
    basFile::GetZMasterInfo(recs, 0, 0);
    for (int i = 0; i < out.size(); ++i)
        out[i].Zai = recs[i];
    return out;
}

std::optional<Geometry> ReadGeometry(const Xlsx::Template& t, bool small, bool useDates, QString* missing) {
    Geometry g;
    g.small = small;
    g.useDates = useDates;
    // The list order fixes the indices below: p[0] is PEND, p[1] to p[4] the block corners, p[5]
    // SNAME, and p[6] SNAMEB on the small form only.
    QStringList names = {QStringLiteral("PEND"), QStringLiteral("納品日AT"), QStringLiteral("納品日AE"),
                         QStringLiteral("納品日BT"), QStringLiteral("納品日BE"), QStringLiteral("SNAME")};
    if (small) names << QStringLiteral("SNAMEB");
    QVector<Xlsx::CellPos> p;
    for (const QString& n : names) {
        const auto pos = t.name(n);
        // The first name the template lacks stops the read and is the one reported.
        if (!pos) {
            if (missing) *missing = n;
            return std::nullopt;
        }
        p << *pos;
    }
    // Page k's rows are page one's rows shifted by k * H; with PEND at row 40, H is 41, and row 7
    // of page two is row 48.
    g.H = p[0].row + 1;
    g.endCol = p[0].col;
    g.cA = p[1].col;
    g.aFirst = p[1].row;
    g.aLast = p[2].row;
    g.cB = p[3].col;
    g.bFirst = p[3].row;
    g.bLast = p[4].row;
    g.snameRow = p[5].row;
    g.snameCol = p[5].col;
    if (small) g.snameBRow = p[6].row;
    // The SNAME cell's template text becomes the suffix added to every supplier name written.
    g.suffix = t.text(g.snameRow, g.snameCol);
    return g;
}

QString UseDateText(const QDate& d) {
    static const QString kDays = QStringLiteral("日月火水木金土");
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), and % 7 turns Sunday into 0 to match kDays,
    // which starts with 日; a Monday the 19th of March gives "3/19(月)".
    return QStringLiteral("%1/%2(%3)").arg(d.month()).arg(d.day()).arg(kDays[d.dayOfWeek() % 7]);
}

Plan Layout(QVector<OrderLine> lines, const Geometry& g, const Name2Lookup& name2, const Progress& progress) {
    enum class Block { None, A, B };
    Plan plan;
    // k is the page index (-1 before the first page), l the next row within the open block, and
    // block the open block.
    int k = -1, l = 0;
    Block block = Block::None;
    bool hasSup = false;
    int sup = 0;
    // These mark a run of one day and ingredient that is split over several kinds, so the use date
    // is written only on the run's first row.
    bool grouped = false, groupStart = false, groupEnds = false;
    const int capA = g.aLast - g.aFirst + 1, capB = g.bLast - g.bFirst + 1;
    const int n = lines.size();
    auto put = [&](int row, int col, const QString& text) { plan.cells.push_back({row, col, text}); };

    for (int j = 0; j < n;) {
        const int cap = block == Block::A ? capA : block == Block::B ? capB : 0;
        // A new block opens when none is open, the open one is full, or the supplier changes.
        if (!(block != Block::None && l < cap && hasSup && lines[j].Zai.SHIIRE == sup)) {
            // The page's block B is taken when block A filled up with the same supplier, or on the
            // small form, whose block B has its own supplier cell. Otherwise, including after
            // block B, a new page starts with block A.
            if (block == Block::A && ((hasSup && lines[j].Zai.SHIIRE == sup) || g.small)) {
                block = Block::B;
            } else {
                ++k;
                block = Block::A;
            }
            const QString name = lines[j].NAME + g.suffix;
            // On the large form, block B only continues block A's supplier, so it gets no name
            // cell.
            if (block == Block::A)
                put(k * g.H + g.snameRow, g.snameCol, name);
            else if (g.small)
                put(k * g.H + g.snameBRow, g.snameCol, name);
            // Progress is reported each time a block opens, so a supplier spilling into block B is
            // reported twice.
            if (progress) progress(lines[j].NAME);
            sup = lines[j].Zai.SHIIRE;
            hasSup = true;
            l = 0;
        }

        // Merge the run of lines of one supplier, day, ingredient and kind
        // into its last line. Each line weighs with its dish count and
        // servings; the run is written for the last servings count.
        const QString item0 = lines[j].Zai.PNAME;
        const int first = j;
        double sum = 0;
        int lastQt = 0;
        auto weigh = [&](const OrderLine& x) {
            const int div = x.Zai.WEI2 < 1 ? 1 : x.Zai.WEI2;
            // For example, WEI 30, WEI2 2, CNT 2 and QT 50 add 30 / 2 * 2 * 50 = 1500.
            sum += static_cast<double>(x.Zai.WEI) / div * x.CNT * x.QT;
            if (x.QT > 0) lastQt = x.QT;
        };
        weigh(lines[j]);
        while (j + 1 < n) {
            const OrderLine& a = lines[j];
            const OrderLine& b = lines[j + 1];
            // Only lines without fixed texts that share supplier, day and ingredient can merge;
            // any other pair ends the run.
            const bool match = a.TMQTS.isEmpty() && b.TMQTS.isEmpty() && a.Zai.SHIIRE == b.Zai.SHIIRE &&
                               a.DATE == b.DATE && a.Zai.ZID == b.Zai.ZID;
            if (!match) {
                groupEnds = true;
                break;
            }
            // A change of kind also ends the row so each kind keeps its own row, but the day and
            // ingredient run continues as a group.
            if (a.KIND != b.KIND) {
                if (!grouped) groupStart = true;
                grouped = true;
                break;
            }
            ++j;
            weigh(lines[j]);
        }
        OrderLine& line = lines[j];
        if (j > first) {
            // The merged weight is re-expressed per serving of the last positive servings count.
            // For example, 1500 and 600 with QT 50 give WEI 42, CNT 1 and QT 50, so the quantity
            // text works out from 2100. Without any positive count, qt is 1 and WEI holds the
            // whole sum.
            const int qt = lastQt > 0 ? lastQt : 1;
            line.Zai.WEI = static_cast<float>(sum / qt);
            line.Zai.WEI2 = 1;
            line.CNT = 1;
            line.QT = qt;
        }
        QString item = item0;
        const QString shortName = name2 ? name2(line.KIND) : QString();
        // The kind's short name, when name2 gives one, tells the kinds of a group apart: "item
        // (name)".
        if (!shortName.isEmpty()) item += QStringLiteral(" (") + shortName + QStringLiteral(")");

        const bool inA = block == Block::A;
        // The row is the page offset plus the block's first row plus the rows already used in it;
        // column c + 1 takes the item, c + 2 the quantity and c + 3 the date.
        const int r = k * g.H + (inA ? g.aFirst : g.bFirst) + l;
        const int c = inA ? g.cA : g.cB;
        if (g.useDates && (!grouped || groupStart)) put(r, c + 3, UseDateText(line.DATE));
        put(r, c + 1, item);
        RecipeLine scratch;
        scratch.Zai = line.Zai;
        scratch.TMQTS = line.TMQTS;
        scratch.CNT = line.CNT;
        put(r, c + 2, basSub::LineQtyText(scratch, line.QT, 1, 1, 0));

        // groupStart holds for one row only; grouped stays set until a row ends the day and
        // ingredient run.
        if (groupEnds) grouped = groupEnds = false;
        groupStart = false;
        ++l;
        ++j;
    }
    // With no lines, k stays -1 and the plan has 0 pages.
    plan.pages = k + 1;
    return plan;
}

QString TemplatePath(int form, bool useDates) {
    // Form 0 gives 発注表S.xlsx and any other form 発注表L.xlsx, with "2" before the extension when
    // dates are used, as in 発注表L2.xlsx.
    return QDir(gProgDir).filePath(QStringLiteral("発注表") + (form == 0 ? QStringLiteral("S") : QStringLiteral("L")) +
                                   (useDates ? QStringLiteral("2") : QString()) + QStringLiteral(".xlsx"));
}

QString WriteBook(const QString& templatePath, const QString& outPath, const QVector<OrderLine>& lines, int form,
                  bool useDates, const Name2Lookup& name2, const Progress& progress) {
    const QString file = QFileInfo(templatePath).fileName();
    if (!QFileInfo::exists(templatePath)) return QStringLiteral("テンプレート「%1」がありません。").arg(templatePath);
    Xlsx::Template t;
    if (!t.open(templatePath)) return t.error();
    QString missing;
    const auto g = ReadGeometry(t, form == 0, useDates, &missing);
    if (!g) return QStringLiteral("テンプレート「%1」に名前「%2」がありません。").arg(file, missing);

    const Plan plan = Layout(lines, *g, name2, progress);
    // Pages after the first are copies of the first, emptied, each after a
    // break and with the first page's row heights.
    for (int k = 1; k < plan.pages; ++k) {
        const int top = k * g->H;
        t.copyPage(g->H - 1, g->endCol, top + 1);
        // Each block is cleared on the copy from column c to c + w(), which covers the date column
        // when dates are used.
        t.clear(top + g->aFirst, g->cA, top + g->aLast, g->cA + g->w());
        t.clear(top + g->bFirst, g->cB, top + g->bLast, g->cB + g->w());
        t.clear(top + g->snameRow, g->snameCol, top + g->snameRow, g->snameCol);
        if (g->small) t.clear(top + g->snameBRow, g->snameCol, top + g->snameBRow, g->snameCol);
        t.addRowBreak(top + 1);
        for (int h = 1; h <= g->H; ++h)
            t.setRowHeight(top + h, t.rowHeight(h));
    }
    // Cells are written only after all copies are made, so the copies take the template's page and
    // not the first supplier's texts.
    for (const CellText& c : plan.cells)
        t.setText(c.row, c.col, c.text);
    if (!t.save(outPath)) {
        // A workbook that failed to save is not left half written.
        QFile::remove(outPath);
        return t.error();
    }
    return QString();
}

} // namespace Order
