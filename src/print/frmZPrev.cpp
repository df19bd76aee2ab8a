/*
 * Builds the ingredient master list as a table document. Setup picks the master-data or the
 * nutrient column layout and starts an A3 landscape document. DrawTbl is then called once per food
 * group id and adds one row per ingredient of that group, read from ZMASTER joined to ZKIND. In
 * the master-data list each group opens its own table, with the group's name in the heading. In
 * the nutrient list only the first group that has rows opens the table, later groups run on in it,
 * and every row starts with its group's name. Supplier names are cached per id for one document;
 * Setup empties the cache.
 */
#include "print/frmZPrev.h"

#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/ZaiLoaders.h"
#include "print/ListLayouts.h"

#include <QSqlQuery>

using namespace Print;

namespace {



// The ingredient columns the master-data list reads, in this order.
const QString kRowSql = QStringLiteral(
    "SELECT ZKIND.DTV, ZMASTER.NAME, ZMASTER.PNAME, ZMASTER.KTANI, ZMASTER.KTANKA, ZMASTER.KIKAKU, "
    "ZMASTER.MAKER, ZMASTER.HAKI, ZMASTER.TANI, ZMASTER.SHIIRE, ZMASTER.CODE, ZMASTER.TBL, ZMASTER.STANI, "
    "ZMASTER.IRI, ZMASTER.KAKAKU, ZMASTER.KTYPE, ZMASTER.KAKAKUW, ZMASTER.SCODE, ZMASTER.SIKYOU, "
    "ZMASTER.SKDATE, ZMASTER.TW, ZMASTER.NAIYOU, ZMASTER.SOURYOU, ZMASTER.FUE "
    "FROM ZMASTER INNER JOIN ZKIND ON ZMASTER.BUNRUI = ZKIND.ID WHERE ZKIND.BUN = ? "
    "ORDER BY ZKIND.ODR, ZMASTER.ODR");
// After the kind name and the ingredient name come 17 nutrient values, which DrawTbl reads as
// columns 2 to 18 in this order. Each value's position (0 for CAL) is passed on as the index that
// picks its rounding.
const QString kEiyouSql = QStringLiteral(
    "SELECT ZKIND.DTV, ZMASTER.NAME, ZMASTER.CAL, ZMASTER.PROT, ZMASTER.OIL, ZMASTER.HC, ZMASTER.Na, "
    "ZMASTER.Ka, ZMASTER.Ca, ZMASTER.P, ZMASTER.Fe, ZMASTER.VA, ZMASTER.VD, ZMASTER.VB1, ZMASTER.VB2, "
    "ZMASTER.VC, ZMASTER.COL, ZMASTER.Fb, ZMASTER.NaCl "
    "FROM ZMASTER INNER JOIN ZKIND ON ZMASTER.BUNRUI = ZKIND.ID WHERE ZKIND.BUN = ? "
    "ORDER BY ZKIND.ODR, ZMASTER.ODR");

QString plain(const QVariant& v) {
    return calc::CStr(basSub::NzZero(v));
}
// Whole-number form of a column, used for the codes and ids that key further lookups and choices.
int whole(const QVariant& v) {
    return cint32(basSub::NzZero(v));
}

} // namespace

frmZPrev::frmZPrev(QWidget* parent) : ListPrevWindow(Designs::ZPrev(), parent) {}

// With no name for the code the cell stays empty, even if a larger name exists; name A with larger
// name B gives "A:B".
QString frmZPrev::UnitText(int code) {
    QString name, large;
    basSub::GetTaniName(code, name, large);
    if (name.isEmpty()) return QString();
    return large.isEmpty() ? name : name + QLatin1Char(':') + large;
}

QString frmZPrev::FitStr(const QString& text, int widthTwips) {
    const PrintDoc& d = Doc();
    // The limit never drops below 1 twip, so a width narrower than one 亜 still gives a positive
    // limit. Example: width 1000 with 亜 200 wide leaves a limit of 800.
    const double limit = std::max(1.0, widthTwips - d.TextWidth(QStringLiteral("亜")));
    QString t = text;
    while (!t.isEmpty() && d.TextWidth(t) > limit)
        t.chop(t.size() >= 2 && t.at(t.size() - 1).isLowSurrogate() ? 2 : 1);
    return t;
}

// Each id reaches the database once per document; an empty name is cached as well, so a missing
// supplier is not looked up again.
QString frmZPrev::supplier(int id) {
    auto it = suppliers_.constFind(id);
    if (it != suppliers_.constEnd()) return *it;
    const QString n = basFile::GetSMasterName2(id);
    suppliers_.insert(id, n);
    return n;
}

// Any md other than 0 means the nutrient list. When startDoc fails, the list type and the cache
// keep their old values and nothing further is set.
bool frmZPrev::Setup(int md) {
    const bool eiyou = md != 0;
    const auto& f = eiyou ? ListLayouts::kZp2 : ListLayouts::kZp1;
    if (!startDoc(QLatin1String(f.name), f.columns, SlashRule::FirstToBreak,
                  eiyou ? QStringLiteral("材料マスター[栄養]") : QStringLiteral("材料マスター[基本]"), PaperA3,
                  Landscape))
        return false;
    listType_ = eiyou ? 1 : 0;
    // Cleared so that the nutrient list of this document opens its own single table at the first
    // group that has rows.
    tableStarted_ = false;
    suppliers_.clear();
    return true;
}

// The numbers in the loops below are 1-based column numbers, hence c - 1. The heading is split on
// '|'; the nutrient heading leaves the group part empty because one table spans every group.
void frmZPrev::StartTbl(const QString& groupName) {
    QVector<int> align(fmt_.size(), CellLeft);
    if (listType_ == 0) {
        for (int c : {7, 13, 14, 17, 19, 20, 21})
            align[c - 1] = CellRight;
        for (int c : {11, 15, 16, 18})
            align[c - 1] = CellCenter;
        startTable(QStringLiteral("食品群[%1]|材料マスター  [基本]|%2").arg(groupName, Today()), align);
    } else {
        // Columns 4 to 20 are the 17 nutrient values that follow the group, kind and ingredient
        // names.
        for (int c = 4; c <= 20; ++c)
            align[c - 1] = CellRight;
        startTable(QStringLiteral("|材料マスター  [栄養成分]|%1").arg(Today()), align);
    }
}

void frmZPrev::DrawTbl(int idx) {
    // The count only decides whether the group prints; rows are taken as read.
    const int cnt = readLong(Db::scalar(QStringLiteral("SELECT COUNT(*) AS cnt FROM ZMASTER INNER JOIN ZKIND ON "
                                                       "ZMASTER.BUNRUI = ZKIND.ID WHERE ZKIND.BUN = ?"),
                                        {idx}));
    // A group with no ingredients adds no table, heading or row.
    if (cnt == 0) return;
    const QString group = readText(Db::scalar(QStringLiteral("SELECT DTV FROM ZKIND2 WHERE ID = ?"), {idx}));
    if (listType_ == 0) {
        StartTbl(group);
    } else if (!tableStarted_) {
        StartTbl(group);
        tableStarted_ = true;
    }
    TablePrinter& t = Table();
    QStringList cells;
    if (listType_ == 0) {
        // Index 8 is the supplier cell, the ninth cell of a master-data row, so supplier names are
        // cut to that column's width.
        const int supplierWidth = t.ColumnWidth(8);
        QSqlQuery q = Db::exec(kRowSql, {idx});
        while (q.next()) {
            cells.clear();
            const int ktype = whole(q.value(15));
            const int souryou = whole(q.value(22));
            const double fue = basSub::NzZero(q.value(23));
            const QDate sk = readDate(q.value(19));
            // Twenty-one cells in the SQL column order, except that KTANI and KTANKA share one
            // cell. KTYPE 0 prints "1kg/㍑", 1 prints "1ヶ", and any other type prints KAKAKUW.
            // NAIYOU and SOURYOU print as "10/100" for 10 and 100, or as nothing when SOURYOU is
            // 0. A FUE of 0 prints as nothing.
            cells << readText(q.value(0)) << readText(q.value(1)) << readText(q.value(2))
                  << readText(q.value(3)) + readText(q.value(4)) << readText(q.value(5)) << readText(q.value(6))
                  << basFile::PctStr(whole(q.value(7))) << UnitText(whole(q.value(8)))
                  << FitStr(supplier(whole(q.value(9))), supplierWidth) << readText(q.value(10))
                  << plain(q.value(11)) << UnitText(whole(q.value(12))) << plain(q.value(13))
                  << Format(basSub::NzZero(q.value(14)), QStringLiteral("#,##0.00"))
                  << (ktype == 0   ? QStringLiteral("1kg/㍑")
                      : ktype == 1 ? QStringLiteral("1ヶ")
                                   : plain(q.value(16)))
                  << readText(q.value(17)) << plain(q.value(18))
                  << (sk.isValid() ? sk.toString(QStringLiteral("yyyy/MM/dd")) : QString())
                  << Format(basSub::NzZero(q.value(20)), QStringLiteral("#,##0"))
                  << (souryou != 0 ? QStringLiteral("%1/%2").arg(whole(q.value(21))).arg(souryou) : QString())
                  << (fue != 0 ? Format(fue, QStringLiteral("0.00")) : QString());
            t.AddRow(cells);
        }
    } else {
        QSqlQuery q = Db::exec(kEiyouSql, {idx});
        while (q.next()) {
            cells.clear();
            cells << group << readText(q.value(0)) << readText(q.value(1));
            for (int i = 0; i < 17; ++i) {
                const QVariant v = q.value(2 + i);
                // A null or empty nutrient stays an empty cell rather than a rounded zero.
                cells << (basSub::IsNullOrEmpty(v) ? QString() : basSub::EiyouRoundStr(readText(v), i));
            }
            t.AddRow(cells);
        }
    }
}
