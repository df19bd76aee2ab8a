/*
 * Loads one recipe's row and lines into a SagyouData, builds the editor's cells from them, takes
 * typed edits back into the lines and writes everything back. Load must run first: it resets every
 * field, reads RECIPE, fills Lines and recomputes their group sums. Groups, Row, SetCell and
 * ClearAgiOrders then work on Lines in memory only, and LineModi, set by each edit that changes a
 * value, tells Save whether the ZAIRYOU rows and dish rows need writing. kLineFields ties each
 * grid column to both a RecipeLine member and a database column, so Row, SetCell and Save all
 * handle the same fields.
 */
#include "print/SagyouData.h"

#include "calc/GrpSum.h"
#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"

#include <QSqlRecord>
#include <algorithm>

namespace Sagyou {

namespace {

const QString kFullSpace = QStringLiteral("　");

// Line fields by column, with the ZAIRYOU column each is stored in.
struct LineField {
    int col;
    const char* column;
    QString RecipeLine::*member;
};
// Row depends on this order: columns after ColOrder are copied straight from their member, while
// ColShiyou and ColOrder can fall back to computed text.
const LineField kLineFields[] = {
    {ColShiyou, "SHIYOU", &RecipeLine::SHIYOU}, {ColOrder, "TMQTS", &RecipeLine::TMQTS},
    {ColSksj, "SKSJ", &RecipeLine::SKSJ},       {ColReizou, "BASYOC", &RecipeLine::BASYOC},
    {ColReitou, "BASYOI", &RecipeLine::BASYOI}, {ColJouon, "BASYO", &RecipeLine::BASYO},
    {ColSkm, "SKM", &RecipeLine::SKM},          {ColZaiko, "ZAIKO", &RecipeLine::ZAIKO},
};

// Returns 0 when the table or column is not in the schema, which cut treats as no limit.
int width(const char* table, const char* column) {
    const TableDef* t = Schema::table(QString::fromLatin1(table));
    const ColDef* c = t ? t->col(QString::fromLatin1(column)) : nullptr;
    return c ? c->width : 0;
}

// The first w UTF-16 units, without the first half of a character cut there.
QString cut(const QString& s, int w) {
    // Example: with 5 units where units 3 and 4 are a surrogate pair and w = 4, s[3] is a high
    // surrogate, so 3 units are kept and the pair is dropped whole.
    if (w <= 0 || s.size() <= w) return s;
    return s.left(s[w - 1].isHighSurrogate() ? w - 1 : w);
}

// An empty SZNAME falls back to the line's PNAME.
QString dishName(const RecipeLine& l) {
    return l.SZNAME.isEmpty() ? l.PNAME : l.SZNAME;
}

} // namespace

// The name column is stored in DISHORA and the others in ZAIRYOU. Computed columns such as ColBT
// or ColMori return 0, so SetCell keeps their text uncut.
int ColWidth(int col) {
    if (col == ColName) return width("DISHORA", "SZNAME");
    for (const LineField& f : kLineFields)
        if (f.col == col) return width("ZAIRYOU", f.column);
    return 0;
}

// This relies on ColShiyou through ColZaiko being adjacent in the Col enum.
bool Editable(int col) {
    return col == ColName || (col >= ColShiyou && col <= ColZaiko);
}

// Every field is reset before the query, so an id with no row leaves Found false, Servings 1 and
// empty texts and lines.
void SagyouData::Load(int rid) {
    RecipeId = rid;
    Servings = 1;
    Kind = 0;
    Date = QDate();
    Spno = 0;
    KindName.clear();
    Loaded = Texts();
    Lines.clear();
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT QT, KIND, DATE, TANTOU, TEJUN, FTTL1, FTTL2, SPNO FROM RECIPE "
                                "WHERE ID = ?"),
                 {rid});
    const bool found = q.next();
    Found = found;
    if (found) {
        // Servings is kept at least 1 because Row divides the group weight by it.
        Servings = std::max(1, cint32(basSub::NzZero(q.value(0))));
        Kind = readLong(q.value(1));
        Date = readDate(q.value(2));
        Loaded.Tantou = readText(q.value(3));
        Loaded.Tejun = readText(q.value(4));
        Loaded.Title1 = readText(q.value(5));
        Loaded.Title2 = readText(q.value(6));
        Spno = cint32(basSub::NzZero(q.value(7)));
    }
    q.finish();
    if (found) {
        KindName = basFile::GetRKindName(Kind);
        basFile::LoadRecipeLines(rid, Lines);
    }
    // These two calls also run when the recipe was not found, and then they work on the empty
    // Lines.
    basFile::SetRptrNo(Lines);
    basFile::CalcGrpSum(Lines, Servings);
    // Cleared last, so the values computed during loading do not count as edits.
    LineModi = false;
}

QString DayText(const QDate& date, int spno, bool found) {
    // In numbered mode the date is ignored. Otherwise, for example, a Thursday 5 March gives
    // dayOfWeek 4, index 3 into kWeek, and the text "3月5日(木)".
    if (gKndMode != 0) return found ? QStringLiteral("No.%1").arg(spno) : QString();
    if (!date.isValid()) return QString();
    static const QString kWeek = QStringLiteral("月火水木金土日");
    return QStringLiteral("%1月%2日(%3)")
        .arg(date.month())
        .arg(date.day())
        .arg(kWeek.at(date.dayOfWeek() - 1));
}

QString SagyouData::DateText() const {
    return DayText(Date, Spno, Found);
}

QString SagyouData::SyokuText() const {
    return QStringLiteral("予定数 %1食").arg(Servings);
}

// Only neighbouring lines with equal RGRP share a group. For example, RGRP 5,5,7,5 gives the
// groups (first 0, count 2, unmarked), (2, 1, marked) and (3, 1, unmarked). The batch count is
// taken at each group's first line.
std::vector<Group> SagyouData::Groups() const {
    std::vector<Group> out;
    const int n = static_cast<int>(Lines.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && Lines[i].RGRP == Lines[i - 1].RGRP) {
            ++out.back().count;
            continue;
        }
        Group g;
        g.first = i;
        g.count = 1;
        basSub::DishScale(Lines, i, g.batch);
        g.mark = !out.empty() && !out.back().mark;
        out.push_back(g);
    }
    return out;
}

// Rebuilds every group on each call, so the cost grows with the number of lines.
Group SagyouData::GroupOf(int i) const {
    for (const Group& g : Groups())
        if (i >= g.first && i < g.first + g.count) return g;
    return Group();
}

RowCells SagyouData::Row(int i, const Group& g) const {
    RowCells r;
    if (i < 0 || i >= static_cast<int>(Lines.size())) return r;
    const RecipeLine& l = Lines[i];
    const ZaiInfo& z = l.Zai;
    const int q = Servings;
    // Lines of marked groups get a leading half-width space in the name, BT and Mori cells.
    const QString p = g.mark ? QStringLiteral(" ") : QString();
    const bool trays = l.KFLG & 1;

    r.text[ColName] = p + dishName(l);
    QString bt = kFullSpace;
    // Bit 0 of KFLG switches on the BT and Mori figures. Without a batch count the BT cell shows
    // "---".
    if (trays)
        bt = g.batch > 0 ? Format(static_cast<double>(basSub::KamaShare(q, g.batch)), QStringLiteral("0.0"))
                         : QStringLiteral("---");
    r.text[ColBT] = p + bt;
    QString mori = kFullSpace;
    // A stored SUMWF wins. Otherwise the group weight is divided by the servings, so a group
    // weight of 20000 at 200 servings gives 100.
    if (trays)
        mori = basSub::WeightText(z, !l.SUMWF.isZero() ? l.SUMWF : Money::fromDouble(l.GrpWei.toDouble() / q),
                                  1);
    // Bit 1 of FLG replaces any weight with a piece count.
    if (l.FLG & 2) mori = QString::number(l.CNT) + QStringLiteral("ヶ");
    r.text[ColMori] = p + mori;

    r.text[ColZai] = z.PNAME;
    r.zaiColor = basFile::GetSyuColor(z.BUNRUI);
    r.text[ColSiire] = l.SiireName;
    r.text[ColPrice] = z.KTANI + z.KTANKA;
    r.text[ColKikaku] = z.KIKAKU;
    // A typed SHIYOU text wins over the computed use quantity.
    r.text[ColShiyou] = !l.SHIYOU.isEmpty() ? l.SHIYOU : basSub::KamaQtyText(z, q, 1, g.batch, l.CNT, 1);
    r.text[ColOrder] = basSub::LineQtyText(l, q, 1, 1, g.batch);
    for (const LineField& f : kLineFields)
        if (f.col > ColOrder) r.text[f.col] = l.*(f.member);
    return r;
}

// Returns nullptr for the name column and for the computed columns, so SetCell refuses them.
QString* SagyouData::field(int i, int col) {
    if (i < 0 || i >= static_cast<int>(Lines.size())) return nullptr;
    for (const LineField& f : kLineFields)
        if (f.col == col) return &(Lines[i].*(f.member));
    return nullptr;
}

QString SagyouData::NameText(int i) const {
    if (i < 0 || i >= static_cast<int>(Lines.size())) return QString();
    return dishName(Lines[i]);
}

bool SagyouData::SetCell(int i, int col, const QString& text) {
    if (i < 0 || i >= static_cast<int>(Lines.size())) return false;
    // The text is cut before it is compared, so a text that only grows past the column's width
    // does not count as a change.
    const QString t = cut(text, ColWidth(col));
    if (col == ColName) {
        // The name as shown stays as it is: only a different text renames.
        if (t == dishName(Lines[i])) return false;
        // Every line of the group gets the new name, so the group keeps a single SZNAME.
        const Group g = GroupOf(i);
        for (int k = g.first; k < g.first + g.count; ++k)
            Lines[k].SZNAME = t;
        LineModi = true;
        return true;
    }
    QString* f = field(i, col);
    if (!f || *f == t) return false;
    *f = t;
    LineModi = true;
    return true;
}

// Lines that already hold the single blank are not counted, so a second call returns false.
bool SagyouData::ClearAgiOrders() {
    bool changed = false;
    for (RecipeLine& l : Lines)
        if (basFile::IsAgi(l.Zai.BUNRUI) && l.TMQTS != QStringLiteral(" ")) {
            l.TMQTS = QStringLiteral(" ");
            changed = true;
        }
    if (changed) LineModi = true;
    return changed;
}

SaveResult SagyouData::Save(const Texts& texts, bool textsModified) {
    SaveResult res;
    // With nothing to write, the result has ok true and wrote false.
    if (!textsModified && !LineModi) return res;
    try {
        // Any DbError thrown by a write skips commit.
        TransGuard tg;
        if (textsModified) {
            // TANTOU, FTTL1 and FTTL2 are cut to their database widths. TEJUN is stored uncut.
            const int w = width("RECIPE", "TANTOU");
            DbRow(QStringLiteral("RECIPE"))
                .set(QStringLiteral("TANTOU"), cut(texts.Tantou, w))
                .set(QStringLiteral("TEJUN"), texts.Tejun)
                .set(QStringLiteral("FTTL1"), cut(texts.Title1, width("RECIPE", "FTTL1")))
                .set(QStringLiteral("FTTL2"), cut(texts.Title2, width("RECIPE", "FTTL2")))
                .update(QStringLiteral("ID = ?"), {RecipeId});
        }
        if (LineModi) {
            // A row deleted meanwhile is skipped: the update finds nothing.
            for (const RecipeLine& l : Lines) {
                DbRow row(QStringLiteral("ZAIRYOU"));
                for (const LineField& f : kLineFields)
                    row.set(QString::fromLatin1(f.column), l.*(f.member));
                // YOUKI is written back with the edited fields even though no grid column edits
                // it.
                row.set(QStringLiteral("YOUKI"), l.YOUKI);
                row.update(QStringLiteral("ID = ?"), {l.ID});
            }
            basFile::SetDishoraRows(RecipeId, Lines);
        }
        tg.commit();
    } catch (const DbError& e) {
        res.ok = false;
        res.Message = QStringLiteral("作業指示表を登録できませんでした。\n") + e.message();
        return res;
    }
    // These flags are set only after commit. A failed save returns early with LineModi still set,
    // so the next Save writes the lines again.
    LineModi = false;
    res.wrote = true;
    return res;
}

} // namespace Sagyou
