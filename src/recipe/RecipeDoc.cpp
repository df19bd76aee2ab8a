/*
 * Holds one recipe being edited: its servings, kind, day or number, costs, memo, picture and
 * ordered ingredient lines, where consecutive lines with the same RGRP form one dish group.
 * LoadRecipe or SetDef fills it. Edits change RcpLines and set DataModi, and the cell-entry
 * methods parse text, either refuse with a message or store the value and then recompute group
 * sums, dish weight and cost through commonEnd. SaveRecipe writes the recipe row, rewrites every
 * ZAIRYOU row and reconciles the DISHORA rows in one transaction, then stores the picture. Group
 * methods assume each group's lines are contiguous.
 */
#include "recipe/RecipeDoc.h"

#include "calc/GrpSum.h"
#include "calc/NumFormat.h"
#include "calc/QtyEntry.h"
#include "calc/QtyText.h"
#include "data/AdoptLines.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/RecipeKinds.h"
#include "data/RecipeLines.h"
#include "data/RecipePlace.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "data/ZaiLoaders.h"
#include "ui/common/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<int> whole32(double v) {
    return basSub::Whole32(v);
}

// Rounds first, then pins the result to the short range, so 40000 becomes 32767 instead of
// wrapping.
short clamp16(double v) {
    const int r = cint32(v);
    return static_cast<short>(
        std::clamp(r, int(std::numeric_limits<short>::min()), int(std::numeric_limits<short>::max())));
}

float toSingle(double v) {
    return basSub::ToSingle(v);
}

// An amount rounded to hundredths with an exact half going down
// (-Int(-x * 100 + 0.5) / 100), taken on the decimal value.
double hundredthsHalfDown(double x) {
    return -calc::IntHalfUp(-x, 2);
}

// Empty, "." and "..", and any name holding a slash, backslash, '*', '?' or ':', are rejected, so
// a name that passes names a file directly inside the folder it is joined to.
bool bareName(const QString& n) {
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return false;
    for (QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') ||
            c == QLatin1Char('?') || c == QLatin1Char(':'))
            return false;
    return true;
}

// An out-of-range row is refused with an empty message.
CellEdit refuse(const QString& msg) {
    CellEdit e;
    e.accepted = false;
    e.Message = msg;
    return e;
}

// The recipe's lines written in array order (ODR = index); values typed and
// range-checked by their columns.
class LineWriter {
  public:
    // The INSERT's column order: write appends its 28 values in exactly this order, so a new
    // column needs its value at the same position there.
    static const QStringList& cols() {
        static const QStringList c = {"RID",    "KID",    "RGRP",   "KAKAKU", "TEKAZU", "TMQTS",   "ZID",
                                      "KIKAKU", "MAKER",  "KTANKA", "KTANI",  "HID",    "HKTANKA", "HKIKAKU",
                                      "HMAKER", "QT",     "QT2",    "STOCK",  "BASYO",  "BASYOI",  "BASYOC",
                                      "YOUKI",  "SHIYOU", "SKSJ",   "SKM",    "ZAIKO",  "HKAKAKU", "ODR"};
        return c;
    }
    // The writer is a function-local static in SaveRecipe, so the schema lookups and SQL text are
    // built once, at the first save.
    LineWriter() : t_(Schema::table(QStringLiteral("ZAIRYOU"))) {
        QStringList marks;
        for (const QString& c : cols()) {
            defs_.push_back(t_->col(c));
            marks << QStringLiteral("?");
        }
        sql_ = QStringLiteral("INSERT INTO ZAIRYOU (%1) VALUES (%2)").arg(cols().join(','), marks.join(','));
    }
    void write(int rid, const RecipeLines& lines) {
        PreparedQuery q(sql_);
        QVariantList v;
        v.reserve(defs_.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const RecipeLine& l = lines[i];
            const ZaiInfo& z = l.Zai;
            v.clear();
            v << rid << l.KID << l.RGRP << QVariant(l.KAKAKU) << l.TEKAZU << l.TMQTS << z.ZID << z.KIKAKU
              << z.MAKER << z.KTANKA << z.KTANI << z.HID << QVariant(z.HKTANKA) << z.HKIKAKU << z.HMAKER
              << QVariant(z.WEI) << int(z.WEI2) << (l.STOCK == 1 ? 1 : 0) << l.BASYO << l.BASYOI << l.BASYOC
              << l.YOUKI << l.SHIYOU << l.SKSJ << l.SKM << l.ZAIKO << QVariant(l.HKAKAKU) << int(i);
            for (int k = 0; k < v.size(); ++k)
                v[k] = toDbValue(*t_, *defs_[k], v[k]);
            q.run(v);
        }
    }

  private:
    const TableDef* t_;
    std::vector<const ColDef*> defs_;
    QString sql_;
};

} // namespace

RecipeDoc::RecipeDoc() = default;

// ---------------------------------------------------------------- servings

int RecipeDoc::GetQT() const {
    // Servings below 1 read as 1, so dividing by them never divides by zero.
    return Qt < 1 ? 1 : Qt;
}

int RecipeDoc::GetDispQT() const {
    // With Qtf 0 quantities are shown for one serving; with Qt 50 and Qtf 1 they are shown for 50.
    return Qtf == 0 ? 1 : GetQT();
}

void RecipeDoc::SetServings(int qt) {
    // The count is stored as given, even 0 (GetQT covers that), and per-serving display is
    // switched off.
    Qt = qt;
    Qtf = 1;
    DataModi = true;
}

void RecipeDoc::SetServingsMode(int qtf) {
    Qtf = qtf == 1 ? 1 : 0;
    DataModi = true;
}

// Closing used to lose these silently: they count as a change.
void RecipeDoc::SetSetPrice(Money uri) {
    ActualGenka.URI = uri;
    DataModi = true;
}

void RecipeDoc::SetManHours(int tekazu) {
    ActualGenka.TEKAZU = tekazu;
    DataModi = true;
}

CellEdit RecipeDoc::SetCostText(int row, int col, const QString& t) {
    // Only columns 2 and 3 take entries, and only rows 15 and 16 store anything; every other cell
    // returns a default CellEdit.
    if (col != 2 && col != 3) return {};
    QString why;
    if (row == 15) {
        const std::optional<Money> m = basSub::ReadMoneyEntry(t, &why);
        if (!m) return refuse(why);
        SetSetPrice(*m);
    } else if (row == 16) {
        // A whole number of man-hours (TEKAZUR holds 32 bits).
        const std::optional<double> v = basSub::ReadEntry(t, 0, std::numeric_limits<int>::max(), &why);
        const std::optional<int> n = v ? whole32(*v) : std::nullopt;
        // When the text read as a number that is negative or not a 32-bit whole number, the range
        // message is shown; otherwise ReadEntry's own reason is.
        if (!n || *n < 0) return refuse(v ? basSub::RangeMsg(0, std::numeric_limits<int>::max()) : why);
        SetManHours(*n);
    }
    return {};
}

void RecipeDoc::SetMemo(const QString& text) {
    MemoText = text;
    DataModi = true;
}

void RecipeDoc::SetPicture(const QImage& img) {
    Picture = img;
    // Clearing the kept path makes the next save store this image rather than copy the old file.
    PictureKept.clear();
    DataModi = true;
}

void RecipeDoc::ClearPicture() {
    Picture = QImage();
    PictureKept.clear();
    DataModi = true;
}

// ---------------------------------------------------------------- load

void RecipeDoc::LoadRecipe(int id) {
    CurCode = id;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {id});
    if (q.next()) {
        const QSqlRecord r = q.record();
        const double qt = basSub::NzZero(r.value(QStringLiteral("QT")));
        // A stored QT of 0 or less loads as 1; any QTF other than 1 loads as 0.
        Qt = qt > 0 ? cint32(qt) : 1;
        const int qtf = cint32(basSub::NzZero(r.value(QStringLiteral("QTF"))));
        Qtf = qtf == 1 ? 1 : 0;
        Qt2 = cint32(basSub::NzZero(r.value(QStringLiteral("QT2"))));
        Name = readText(r.value(QStringLiteral("NAME")));
        const QDate d = readDate(r.value(QStringLiteral("DATE")));
        RcpDate = d.isValid() ? d : QDate(1899, 12, 30);
        SpNo = cint32(basSub::NzZero(r.value(QStringLiteral("SPNO"))));
        Kind = readLong(r.value(QStringLiteral("KIND")));
        basFile::GetGenka({}, TargetGenka, ActualGenka, r);
        // The editor always shows the kind's current targets.
        QString shortName, logo;
        basFile::GetRKindGenka(Kind, TargetGenka, shortName, logo);
        MemoText = readText(r.value(QStringLiteral("MEMOTX")));
        PicName = readText(r.value(QStringLiteral("PIC")));
        q.finish();
        // The stored name is used only as a bare name inside the picture folder;
        // a picture that does not load leaves the holder empty and its file
        // as it is.
        Picture = QImage();
        PictureKept.clear();
        const QString path = basFile::PictureIn(gRpicDir, PicName);
        if (!path.isEmpty()) Picture = PictureFile::Read(path);
        // A file that exists but does not decode is remembered by path, so saving copies it
        // unchanged instead of storing the empty image.
        if (!path.isEmpty() && Picture.isNull()) PictureKept = path;
        // A recipe without lines loads none (the lines before are not kept).
        basFile::LoadRecipeLines(id, RcpLines, 2);
    } else {
        // A missing recipe marks the document unsaved, and RcpLines keep whatever they held; those
        // lines still go through SetRptrNo and CalcCost below.
        CurCode = -1;
    }
    basFile::SetRptrNo(RcpLines);
    // Loading is not an edit, whatever the helpers above touched.
    DataModi = false;
    CalcCost();
}

// Starts a new recipe: the kind's fixed dishes are added first, then its targets are read.
void RecipeDoc::SetDef(const QDate& dt, int rtype, int sno) {
    RcpDate = dt;
    SpNo = sno;
    Kind = rtype;
    SetDefDishes();
    LoadKindTarget();
}

void RecipeDoc::SetDefDishes() {
    // A negative kind has no fixed dishes.
    if (Kind < 0) return;
    QVector<int> kids;
    {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT KID FROM KOTEI WHERE RTYPE = ? ORDER BY ODR"), {Kind});
        while (q.next())
            kids << readLong(q.value(0));
    }
    for (int k : kids)
        AddDish(k);
    // Adding the defaults does not count as a change, so an untouched new recipe can still be
    // replaced by ChangeKind.
    DataModi = false;
}

void RecipeDoc::LoadKindTarget() {
    QString shortName, logo;
    basFile::GetRKindGenka(Kind, TargetGenka, shortName, logo);
}

bool RecipeDoc::ChangeKind(int kind, bool textsModified) {
    Kind = kind;
    bool replaced = false;
    // The lines are replaced only for a recipe that was never saved and has no typed texts or
    // edits; the targets are reloaded in every case. The return value tells whether the lines were
    // replaced.
    if (!textsModified && !DataModi && CurCode == -1) {
        RcpLines.clear();
        SetDefDishes();
        DataModi = false;
        // A kind without default dishes leaves no lines: their costs go too.
        CalcCost();
        replaced = true;
    }
    LoadKindTarget();
    return replaced;
}

QString RecipeDoc::HeaderText() const {
    if (gKndMode == 1) return QStringLiteral("No.") + QString::number(SpNo);
    return basSub::DayWithWeekday(RcpDate);
}

// ---------------------------------------------------------------- sums

void RecipeDoc::UpdGrpSum() {
    basFile::CalcGrpSum(RcpLines, GetDispQT());
}

Money RecipeDoc::UpdOkazuWei() {
    const Money w = basSub::RecipeWeight(RcpLines, GetDispQT());
    // The weight is rounded half to even into OKAZU, so 12.5 becomes 12.
    ActualGenka.OKAZU = static_cast<decltype(ActualGenka.OKAZU)>(w.toIntHalfEven());
    return w;
}

void RecipeDoc::CalcCost() {
    basFile::CalcGenka(RcpLines, ActualGenka);
}

// Run after every accepted cell entry, in this order, and always marks the recipe changed.
void RecipeDoc::commonEnd() {
    UpdGrpSum();
    UpdOkazuWei();
    CalcCost();
    DataModi = true;
}

// ---------------------------------------------------------------- dish groups

int RecipeDoc::GetFreeRgrp() const {
    // The smallest positive number no line uses: with groups 1, 2 and 4 this gives 3. Reused
    // numbers are why SaveRecipe reconciles DISHORA rows.
    for (int n = 1;; ++n) {
        const bool used =
            std::any_of(RcpLines.begin(), RcpLines.end(), [n](const RecipeLine& l) { return l.RGRP == n; });
        if (!used) return n;
    }
}

// i comes in as any line and goes out as the first line of its group, with n the group's size. For
// RGRP 1,1,2,2,2, i = 3 gives i = 2 and n = 3. An invalid i is left as it is, with n 0.
void RecipeDoc::GetGrpRange(int& i, int& n) const {
    if (!valid(i)) {
        n = 0;
        return;
    }
    const int g = RcpLines[i].RGRP;
    while (i > 0 && RcpLines[i - 1].RGRP == g)
        --i;
    n = 1;
    while (i + n < static_cast<int>(RcpLines.size()) && RcpLines[i + n].RGRP == g)
        ++n;
}

int RecipeDoc::GetAdjCount(int grp) const {
    return static_cast<int>(std::count_if(RcpLines.begin(), RcpLines.end(), [grp](const RecipeLine& l) {
        // Lines with KTYPE 1 are fixed; only the others are scaled by ScaleGrp, so this counts
        // what a group entry can adjust.
        return l.RGRP == grp && l.Zai.KTYPE != 1;
    }));
}

bool RecipeDoc::AddDish(int id) {
    QVector<int> ids;
    int n = 0;
    basFile::GetKZMasterList(id, ids, n);
    // A dish with no ingredients adds nothing and returns false.
    if (n < 1) return false;
    QSqlQuery k = Db::exec(
        QStringLiteral(
            "SELECT NAME, PNAME, SHIKOMI, TOUJITSU, BUNRUI, WAGIF, MAKE, PIC2 FROM KMASTER WHERE ID = ?"),
        {id});
    // Lines of a dish without its master row (inconsistent data) are not added.
    if (!k.next()) return false;
    const QString name = readText(k.value(0)), pname = readText(k.value(1));
    const QString shikomi = readText(k.value(2)), toujitsu = readText(k.value(3));
    const int cls = cint32(basSub::NzZero(k.value(4)));
    const int flags = cint32(basSub::NzZero(k.value(5)));
    // Bit 1 is set when the dish has a MAKE text, and 2 is added when its picture file is found.
    int info = readText(k.value(6)).trimmed().isEmpty() ? 0 : 1;
    if (!basFile::PictureIn(gKpicDir, readText(k.value(7))).isEmpty()) info += 2;
    k.finish();

    std::vector<ZaiInfo> recs(n);
    for (int i = 0; i < n; ++i)
        recs[i].ZID = ids[i];
    basFile::GetZMasterInfo(recs, 0, 0);
    basFile::GetKZMasterWei(id, recs);

    // The new lines are appended at the end under a group number no line uses.
    const int g = GetFreeRgrp();
    // The index just before the first new line; ApplyAdopt and the price loop start at base + 1.
    const int base = static_cast<int>(RcpLines.size()) - 1;
    for (int i = 0; i < n; ++i) {
        RecipeLine l;
        l.KID = id;
        l.Zai = recs[i];
        l.RGRP = g;
        l.TEKAZU = l.Zai.TEKAZU;
        l.NAME = name;
        l.PNAME = pname;
        l.SHIKOMI = shikomi;
        l.TOUJITSU = toujitsu;
        // Ingredients for which IsAgi holds start with STOCK 2, and all others with 1.
        l.STOCK = basFile::IsAgi(l.Zai.BUNRUI) ? 2 : 1;
        l.SiireName = l.Zai.SHIIRE ? basFile::GetSMasterName(l.Zai.SHIIRE) : QString();
        l.KBunrui = cls;
        l.CNT = 1;
        l.InfoFlg = info;
        l.FLG = flags;
        RcpLines.push_back(std::move(l));
    }
    // Adopted weights are applied before prices are computed, so KAKAKU reflects them.
    ApplyAdopt(base, n);
    for (int i = base + 1; i < static_cast<int>(RcpLines.size()); ++i)
        RcpLines[i].KAKAKU = basSub::LineAmount(RcpLines[i].Zai);
    CalcCost();
    DataModi = true;
    return true;
}

void RecipeDoc::ApplyAdopt(int base, int cnt) {
    if (gAdoptLines.empty()) return;
    for (const AdoptLine& a : gAdoptLines) {
        // Each adopted entry changes only the first new line with its ZID.
        for (int j = base + 1; j <= base + cnt && valid(j); ++j) {
            RecipeLine& l = RcpLines[j];
            if (l.Zai.ZID != a.ZID) continue;
            l.TEKAZU = a.TEKAZU;
            l.Zai.WEI = a.WEI;
            l.Zai.WEI2 = a.WEI2;
            l.Zai.KIKAKU = a.KIKAKU;
            l.Zai.KTANKA = a.KTANKA;
            l.Zai.KTANI = a.KTANI;
            l.Zai.MAKER = a.MAKER;
            break;
        }
    }
    // Cleared even when nothing matched, so adopted values apply to one added dish only.
    gAdoptLines.clear();
}

bool RecipeDoc::DelDish(int i) {
    if (!valid(i)) return false;
    DataModi = true;
    int f = i, c = 0;
    // The whole group of line i is removed, not only that line.
    GetGrpRange(f, c);
    RcpLines.erase(RcpLines.begin() + f, RcpLines.begin() + f + c);
    CalcCost();
    return true;
}

void RecipeDoc::ExChg(int cr, int cnt) {
    // The group starting at cr + cnt moves to cr, and the cnt lines before it shift behind it.
    // With group A at 0–1 and B at 2–4, ExChg(0, 2) gives B at 0–2 and A at 3–4.
    const int s = cr + cnt;
    if (cr < 0 || !valid(s)) return;
    int f = s, c2 = 0;
    GetGrpRange(f, c2);
    std::rotate(RcpLines.begin() + cr, RcpLines.begin() + s, RcpLines.begin() + s + c2);
    DataModi = true;
}

int RecipeDoc::MoveGroupUp(int i) {
    if (!valid(i)) return -1;
    int f = i, c = 0;
    GetGrpRange(f, c);
    // A group that already starts the recipe cannot move up; -1 tells the caller nothing moved.
    if (f <= 0) return -1;
    int p = f - 1, q = 0;
    GetGrpRange(p, q);
    // The current group moves in front of the previous one, so its new first index is p.
    ExChg(p, q);
    return p;
}

int RecipeDoc::MoveGroupDown(int i) {
    if (!valid(i)) return -1;
    int f = i, c = 0;
    GetGrpRange(f, c);
    if (f + c >= static_cast<int>(RcpLines.size())) return -1;
    ExChg(f, c);
    int f2 = f, c2 = 0;
    // After the swap the next group sits at f, and c2 is its size, so the moved group now starts
    // at f + c2. A 2-line group at 0 followed by a 3-line group returns 3.
    GetGrpRange(f2, c2);
    return f + c2;
}

int RecipeDoc::MoveLineUp(int i) {
    if (!valid(i)) return -1;
    int f = i, c = 0;
    GetGrpRange(f, c);
    // A line never leaves its group: the first line cannot move up and the last cannot move down.
    if (i == f) return -1;
    std::swap(RcpLines[i], RcpLines[i - 1]);
    DataModi = true;
    return i - 1;
}

int RecipeDoc::MoveLineDown(int i) {
    if (!valid(i)) return -1;
    int f = i, c = 0;
    GetGrpRange(f, c);
    if (i + 1 >= f + c) return -1;
    std::swap(RcpLines[i], RcpLines[i + 1]);
    DataModi = true;
    return i + 1;
}

bool RecipeDoc::MovesGroup(int col, int makerCol) {
    // Columns 0 and 1, and those after the maker column, move the whole group; with no maker
    // column every column does. Other columns move one line.
    return col == 0 || col == 1 || makerCol < 0 || col > makerCol;
}

// ---------------------------------------------------------------- ingredient lines

namespace {
// A fresh ZaiInfo carrying the master values of one ingredient id.
ZaiInfo masterZai(int zid) {
    std::vector<ZaiInfo> r(1);
    r[0].ZID = zid;
    basFile::GetZMasterInfo(r, 0, 0);
    return r[0];
}
} // namespace

int RecipeDoc::AddZai(int i, int zid) {
    if (!valid(i)) return -1;
    int f = i, c = 0;
    GetGrpRange(f, c);
    // The new line goes directly after the group's last line, and its index is returned.
    const int d = f + c;
    // The new line carries the dish's data and the line fields of the group's
    // last line.
    RecipeLine l = RcpLines[d - 1];
    l.ID = 0;
    l.Zai = masterZai(zid);
    // A new line starts with weight 0 and divisor 1, so it adds nothing to the group until a
    // quantity is typed.
    l.Zai.WEI = 0;
    l.Zai.WEI2 = 1;
    l.KAKAKU = Money();
    l.SiireName = basFile::GetSMasterName(l.Zai.SHIIRE);
    l.TMQTS.clear();
    // The head-office price belonged to the copied line's ingredient.
    l.HKAKAKU = Money();
    RcpLines.insert(RcpLines.begin() + d, std::move(l));
    DataModi = true;
    return d;
}

void RecipeDoc::ChgZai(int i, std::optional<int> zid) {
    if (!valid(i)) return;
    RecipeLine& l = RcpLines[i];
    // With an id, the ingredient is swapped but its weight and divisor are kept, and the recipe is
    // marked changed. Without one, only the price is recomputed from the current ingredient. Cost
    // is recalculated either way.
    if (zid) {
        ZaiInfo z = masterZai(*zid);
        z.WEI = l.Zai.WEI;
        z.WEI2 = l.Zai.WEI2;
        l.Zai = z;
        l.KAKAKU = Money();
        l.SiireName = basFile::GetSMasterName(l.Zai.SHIIRE);
        l.TMQTS.clear();
        l.HKAKAKU = Money();
        DataModi = true;
    }
    l.KAKAKU = basSub::LineAmount(l.Zai);
    CalcCost();
}

bool RecipeDoc::DelZai(int i) {
    if (!valid(i)) return false;
    DataModi = true;
    RcpLines.erase(RcpLines.begin() + i);
    CalcCost();
    return true;
}

void RecipeDoc::ToggleStock(int i) {
    if (!valid(i)) return;
    // 1 becomes 2 and 2 becomes 1; any other value becomes 1.
    RcpLines[i].STOCK = RcpLines[i].STOCK == 1 ? 2 : 1;
    DataModi = true;
}

void RecipeDoc::SetKikaku(int i, const QString& kikaku, const QString& ktanka, const QString& ktani,
                          const QString& maker) {
    if (!valid(i)) return;
    ZaiInfo& z = RcpLines[i].Zai;
    z.KIKAKU = kikaku;
    z.KTANKA = ktanka;
    z.KTANI = ktani;
    z.MAKER = maker;
    DataModi = true;
}

// ---------------------------------------------------------------- cell entry

CellEdit RecipeDoc::SetQtyText(int i, const QString& t) {
    if (!valid(i)) return refuse(QString());
    RecipeLine& l = RcpLines[i];
    const basSub::QtyEntry q = basSub::ReadQtyEntry(t, l.Zai.TANI);
    if (!q.ok) return refuse(q.Message);
    const int cnt = l.CNT < 1 ? 1 : l.CNT;
    // The entry is the amount for the whole serving count and piece count, and is stored per
    // person per piece: 600 with CNT 2 and 30 servings gives 10. An entry flagged in thousands is
    // multiplied by 1000 before the range check.
    double wei = q.qty / cnt / GetDispQT();
    if (q.thousands) wei *= 1000;
    if (const QString r = basSub::QtyRangeError(wei); !r.isEmpty()) return refuse(r);
    l.Zai.WEI = toSingle(wei);
    l.Zai.WEI2 = q.divisor;
    l.KAKAKU = basSub::LineAmount(l.Zai);
    l.TMQTS.clear();
    CellEdit e;
    // The editor shows the amount re-formatted from the stored value, so rounding to single
    // precision is visible.
    e.EditorText = basSub::ZaiQtyText(l.Zai, GetDispQT(), 0, l.CNT);
    commonEnd();
    return e;
}

CellEdit RecipeDoc::SetCntText(int i, const QString& t) {
    if (!valid(i)) return refuse(QString());
    // A count of 0 would leave the group's quantities nothing to divide by.
    const std::optional<double> n = basSub::ReadNumber(t);
    if (!n) return refuse(basSub::kNotNumberMsg);
    // The entry is reduced by calc::Int before the range check, and the result goes to every line
    // of the group.
    const double v = calc::Int(*n);
    if (!(v >= 1) || v > std::numeric_limits<int>::max())
        return refuse(QStringLiteral("個数は 1 から 2147483647 までの数にしてください"));
    SetGrpCnt(RcpLines[i].RGRP, Money::fromInt(static_cast<int64_t>(v)));
    commonEnd();
    return {};
}

CellEdit RecipeDoc::SetPriceText(int i, const QString& t) {
    if (!valid(i)) return refuse(QString());
    QString why;
    const std::optional<Money> m = basSub::ReadMoneyEntry(t, &why);
    if (!m) return refuse(why);
    RcpLines[i].KAKAKU = *m;
    CellEdit e;
    e.EditorText = basSub::MoneyText(*m);
    commonEnd();
    return e;
}

CellEdit RecipeDoc::SetWeiSubText(int i, const QString& t) {
    if (!valid(i)) return refuse(QString());
    QString why;
    const std::optional<double> wv = basSub::ReadEntry(t, 0, basSub::kQtyMax, &why, {QStringLiteral("g")});
    if (!wv) return refuse(why);
    // Group sums are refreshed first so GrpWei and GrpWeiP hold the current values.
    UpdGrpSum();
    const Money w = Money::fromDouble(*wv);
    const int g = RcpLines[i].RGRP;
    const int a = GetDispQT();
    CellEdit e;
    // An entry of 0 restores the group's weights from the dish master and clears its per-person
    // weight.
    if (w.isZero()) {
        ResetGrpWei(g);
        SetGrpSumWF(g, Money());
    } else if (GetAdjCount(g) >= 1) {
        const Money whole = RcpLines[i].GrpWei, fixed = RcpLines[i].GrpWeiP;
        // The fixed part GrpWeiP stays, and the adjustable lines are scaled to supply the rest.
        // With whole 300, fixed 50 and entry 400 the group scales by 350 / 250. An entry at or
        // below the fixed part is refused and asks for at least fixed + 1 g. Without adjustable
        // lines nothing is scaled and nothing is refused.
        if (w - fixed > Money()) {
            ScaleGrp(g, w - fixed, whole - fixed);
            // The per-person weight is the entry divided by the display servings.
            SetGrpSumWF(g, Money::fromDouble(w.toDouble() / a));
        } else {
            e = refuse(calc::CStr(fixed + Money::fromInt(1)) + QStringLiteral("g 以上にしてください"));
        }
    }
    commonEnd();
    return e;
}

CellEdit RecipeDoc::SetPriceSubText(int i, const QString& t) {
    if (!valid(i)) return refuse(QString());
    QString why;
    const std::optional<Money> mv = basSub::ReadMoneyEntry(t, &why);
    if (!mv) return refuse(why);
    UpdGrpSum();
    const Money v = *mv;
    const int g = RcpLines[i].RGRP;
    CellEdit e;
    if (GetAdjCount(g) >= 1) {
        const Money whole = RcpLines[i].GrpGenka, fixed = RcpLines[i].GrpGenkaP;
        // Prices work the same way: with whole 500, fixed 100 and entry 300, the adjustable lines
        // scale by 200 / 400. An entry at or below the fixed part is refused.
        if (v - fixed > Money())
            ScaleGrp(g, v - fixed, whole - fixed);
        else
            e = refuse(calc::CStr(fixed + Money::fromInt(1)) + QStringLiteral("円以上にしてください"));
    }
    commonEnd();
    return e;
}

CellEdit RecipeDoc::SetOrderQtyText(int i, const QString& t) {
    if (!valid(i)) return refuse(QString());
    // Refused here rather than by a failing save.
    if (t.size() > 32) return refuse(QStringLiteral("32 文字以内にしてください"));
    // A bare "0" is stored as empty.
    RcpLines[i].TMQTS = t == QLatin1String("0") ? QString() : t;
    DataModi = true;
    return {};
}

QString RecipeDoc::PriceStartText(int i) const {
    return valid(i) ? calc::CStr(RcpLines[i].KAKAKU) : QString();
}

QString RecipeDoc::WeiSubStartText(int i) const {
    return valid(i) ? calc::CStr(RcpLines[i].GrpWei) : QString();
}

QString RecipeDoc::PriceSubStartText(int i) const {
    return valid(i) ? calc::CStr(RcpLines[i].GrpGenka) : QString();
}

// ---------------------------------------------------------------- group values

void RecipeDoc::SetGrpCnt(int grp, Money cnt) {
    // Rounded half to even, then pinned to the int range before it is given to every line of the
    // group.
    const int64_t c = std::clamp<int64_t>(cnt.toIntHalfEven(), std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max());
    for (RecipeLine& l : RcpLines)
        if (l.RGRP == grp) l.CNT = static_cast<int>(c);
}

void RecipeDoc::SetGrpSumWF(int grp, Money weight) {
    for (RecipeLine& l : RcpLines)
        if (l.RGRP == grp) l.SUMWF = weight;
}

void RecipeDoc::ScaleGrp(int grp, Money T, Money C) {
    // Nothing happens when the current total is not positive or already equals the target, and a
    // negative target is treated as 0.
    if (C <= Money() || T == C) return;
    if (T < Money()) T = Money();
    const double t = T.toDouble(), c = C.toDouble();
    for (RecipeLine& l : RcpLines) {
        if (l.RGRP != grp || l.Zai.KTYPE == 1) continue;
        // The amount is scaled per person and kept with divisor 1; the price
        // is already that of one person's amount, so it scales by T / C only.
        const double x = basSub::ScaledPerPerson(l.Zai.WEI, l.Zai.WEI2, t, c);
        l.Zai.WEI = toSingle(hundredthsHalfDown(x));
        l.Zai.WEI2 = 1;
        const double y = l.KAKAKU.mul(T).toDouble() / c;
        // Prices are rounded to hundredths with a half going down: KAKAKU 100 with T 350 and C 250
        // becomes 140.
        l.KAKAKU = -calc::IntHalfUpCy(-y, 2);
    }
}

void RecipeDoc::ResetGrpWei(int grp) {
    // Prepared once and run per line. A line takes the first KZMASTER row for its KID and ZID in
    // ODR, ID order; a line with no such row keeps its values.
    PreparedQuery pq(
        QStringLiteral("SELECT WEI, WEI2 FROM KZMASTER WHERE KID = ? AND ZID = ? ORDER BY ODR, ID"));
    for (RecipeLine& l : RcpLines) {
        if (l.RGRP != grp) continue;
        QSqlQuery& q = pq.run({l.KID, l.Zai.ZID});
        if (!q.next()) continue;
        l.Zai.WEI = static_cast<float>(basSub::NzZero(q.value(0)));
        l.Zai.WEI2 = clamp16(basSub::NzZero(q.value(1)));
        l.KAKAKU = basSub::LineAmount(l.Zai);
    }
}

// ---------------------------------------------------------------- the dish editor

DishHandOver RecipeDoc::DishEditArgs(int i, const QString& kindName) const {
    DishHandOver h;
    // An invalid row gets an empty hand-over.
    if (!valid(i)) return h;
    const RecipeLine& cur = RcpLines[i];
    // SUMWF is the group's per-person weight, handed over as a float.
    h.PersonWei = static_cast<float>(cur.SUMWF.toDouble());
    h.PrnStr = PrnStr(kindName);
    h.CurCode = cur.KID;
    h.AWmode = cur.FLG;
    h.ShokuCnt = Qt;
    h.KRV3 = cur.CNT;
    int f = i, c = 0;
    GetGrpRange(f, c);
    for (int j = f; j < f + c; ++j) {
        const RecipeLine& l = RcpLines[j];
        h.Lines.push_back({l.Zai.ZID, l.Zai.WEI, l.Zai.WEI2, l.TEKAZU});
    }
    // The dish texts are taken from the group's first line only.
    const RecipeLine& first = RcpLines[f];
    h.MakeText = first.MAKE;
    h.DekiText = first.DEKI;
    h.KumiText = first.KUMI;
    h.AdvText = first.ADVI;
    h.Shikomi = first.ShikomiR;
    h.Toujitsu = first.ToujitsuR;
    h.Wpp = first.KWPP;
    h.Np = first.KNP;
    return h;
}

void RecipeDoc::TakeDishBack(int i, const DishHandOver& back) {
    // An empty list coming back leaves the group untouched.
    if (!valid(i) || back.Lines.empty()) return;
    int f = i, c = 0;
    GetGrpRange(f, c);
    const RecipeLines old(RcpLines.begin() + f, RcpLines.begin() + f + c);
    const int g = old.front().RGRP;
    // A code of -1 keeps the group's current dish id.
    const int k = back.CurCode == -1 ? old.front().KID : back.CurCode;
    const int m = static_cast<int>(back.Lines.size());

    std::vector<ZaiInfo> recs(m);
    for (int j = 0; j < m; ++j) {
        recs[j].ZID = back.Lines[j].ZID;
        recs[j].WEI = back.Lines[j].WEI;
        recs[j].WEI2 = clamp16(back.Lines[j].WEI2);
        recs[j].TEKAZU = clamp16(back.Lines[j].TEKAZU);
    }
    // Names, prices and grade texts from the ingredient master; no
    // head-office values.
    basFile::GetZMasterInfo(recs, 0, 1);
    RecipeLines nl(m);
    for (int j = 0; j < m; ++j) {
        nl[j].KID = k;
        nl[j].RGRP = g;
        nl[j].Zai = recs[j];
        nl[j].TEKAZU = back.Lines[j].TEKAZU;
    }
    basFile::GetKMasterInfo(nl);
    basFile::SetSMasterNames(nl);
    for (RecipeLine& l : nl) {
        // The group's own values stay those of the group (its stored dish row
        // may belong to another dish under a reused group number).
        l.SZNAME = old.front().SZNAME;
        l.SUMWF = old.front().SUMWF;
        l.CNT = old.front().CNT;
        // A returned ingredient that was already in the group keeps that line's stock flag, count
        // and place texts (the first line with its ZID is used). A new ingredient gets STOCK 2.
        const auto o =
            std::find_if(old.begin(), old.end(), [&](const RecipeLine& x) { return x.Zai.ZID == l.Zai.ZID; });
        if (o != old.end()) {
            l.STOCK = o->STOCK;
            l.SUMWF = o->SUMWF;
            l.CNT = o->CNT;
            l.SKSJ = o->SKSJ;
            l.BASYO = o->BASYO;
            l.BASYOI = o->BASYOI;
            l.BASYOC = o->BASYOC;
            l.YOUKI = o->YOUKI;
            l.SHIYOU = o->SHIYOU;
            l.SKM = o->SKM;
            l.ZAIKO = o->ZAIKO;
        } else {
            l.STOCK = 2;
        }
        l.KAKAKU = basSub::LineAmount(l.Zai);
        l.FLG = back.AWmode;
        l.MAKE = back.MakeText;
        l.DEKI = back.DekiText;
        l.KUMI = back.KumiText;
        l.ADVI = back.AdvText;
        l.KWPP = back.Wpp;
        l.KNP = back.Np;
        l.ShikomiR = back.Shikomi;
        l.ToujitsuR = back.Toujitsu;
    }
    RcpLines.erase(RcpLines.begin() + f, RcpLines.begin() + f + c);
    // The new lines take the old group's position and group number.
    RcpLines.insert(RcpLines.begin() + f, nl.begin(), nl.end());
    // The dish editor's 採用 also left these for the next dish added: they
    // were for this one.
    gAdoptLines.clear();
    CalcCost();
    DataModi = true;
}

// ---------------------------------------------------------------- save and delete

QString RecipeDoc::PicturePath(int id) {
    return QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(id));
}

DocResult RecipeDoc::SaveRecipe() {
    DocResult res;
    const int before = CurCode;
    int id = CurCode;
    try {
        TransGuard tg;
        // A stored recipe keeps its day (or number) and may change its kind;
        // a new one takes the day or number it was opened on.
        std::optional<basFile::RecipePlace> place;
        // A recipe whose row is gone is treated as new: it gets a new row and takes its place from
        // SpNo or RcpDate.
        if (id != -1) place = basFile::GetRecipePlace(id);
        if (!place) {
            id = -1;
            place.emplace();
            if (gKndMode == 1)
                place->spno = SpNo;
            else
                place->day = RcpDate;
        }
        place->kind = Kind;
        // A taken place throws before any row is written; the commit is never reached, CurCode
        // goes back and the result is Refused.
        basFile::ClaimRecipePlace(id, *place);
        if (id == -1) {
            // The new row gets only its day or number here; every other field is written by the
            // common update below.
            DbRow created(QStringLiteral("RECIPE"));
            if (gKndMode == 1)
                created.set(QStringLiteral("SPNO"), SpNo);
            else
                created.set(QStringLiteral("DATE"), RcpDate.isValid() ? QVariant(RcpDate) : QVariant());
            id = static_cast<int>(created.insert());
        }
        DbRow row(QStringLiteral("RECIPE"));
        row.set(QStringLiteral("KIND"), Kind);
        basFile::SetGenka(TargetGenka, ActualGenka, row);
        row.set(QStringLiteral("QTF"), Qtf == 0 ? 0 : 1)
            .set(QStringLiteral("QT"), GetQT())
            .set(QStringLiteral("QT2"), Qt2)
            .set(QStringLiteral("PIC"), QStringLiteral("R%1.jpg").arg(id))
            .set(QStringLiteral("NAME"), Name)
            .set(QStringLiteral("MEMOTX"), MemoText)
            .update(QStringLiteral("ID = ?"), {id});
        // All lines are deleted and rewritten in array order, so ODR always matches the in-memory
        // order.
        Db::exec(QStringLiteral("DELETE FROM ZAIRYOU WHERE RID = ?"), {id});
        static LineWriter writer;
        writer.write(id, RcpLines);

        // Group numbers are reused: a stored row under a number now carried by
        // another dish belongs to the dish that is gone. After the rows are
        // written, those of groups no longer in the recipe go too.
        QHash<int, int> groupKid;
        // Each group number maps to the KID of its first line.
        for (const RecipeLine& l : RcpLines)
            if (!groupKid.contains(l.RGRP)) groupKid.insert(l.RGRP, l.KID);
        auto dropRows = [&](bool gone) {
            QVariantList ids;
            QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, RPTR, KID FROM DISHORA WHERE RID = ?"), {id});
            while (q.next()) {
                const int rptr = readLong(q.value(1));
                const auto g = groupKid.constFind(rptr);
                if (gone ? g == groupKid.cend() : (g != groupKid.cend() && *g != readLong(q.value(2))))
                    ids << q.value(0);
            }
            q.finish();
            for (const QVariant& rowId : ids)
                Db::exec(QStringLiteral("DELETE FROM DISHORA WHERE ID = ?"), {rowId});
        };
        // The first pass, before SetDishoraRows, drops rows whose group number now belongs to a
        // different dish, so a stale row is not taken as the new dish's. The second pass, after
        // it, drops rows whose group is gone.
        dropRows(false);
        basFile::SetDishoraRows(id, RcpLines);
        dropRows(true);
        tg.commit();
    } catch (const basFile::RecipePlaceTaken& e) {
        CurCode = before;
        res.status = DocResult::Refused;
        res.Message = e.message();
        return res;
    } catch (const DbError& e) {
        CurCode = before;
        res.status = DocResult::DbFailed;
        res.Message = QStringLiteral("レシピを登録できませんでした。\n") + e.message();
        return res;
    }
    // The id and picture name change only after a successful commit.
    CurCode = id;
    PicName = QStringLiteral("R%1.jpg").arg(id);

    // The picture follows the committed rows; a file is replaced only whole.
    const QString path = PicturePath(id);
    // A new image is stored at quality 50. A kept but undecodable file is copied as it is.
    const QString failed = PictureKept.isEmpty() ? PictureFile::Store(Picture, path, 50)
                                                 : PictureFile::Keep(PictureKept, path);
    // After a successful copy the kept path points at the saved file, so a later save copies from
    // there.
    if (failed.isEmpty() && !PictureKept.isEmpty()) PictureKept = path;
    if (!failed.isEmpty()) {
        // Stored, but the picture is not: the editor stays modified.
        res.status = DocResult::PictureFailed;
        res.Message = QStringLiteral("写真を保存できませんでした。\n%1\n%2").arg(path, failed);
        DataModi = true;
        return res;
    }
    DataModi = false;
    return res;
}

DocResult RecipeDoc::DelRecipe() {
    DocResult res;
    // An unsaved recipe has nothing to delete and returns the default result.
    if (CurCode == -1) return res;
    try {
        TransGuard tg;
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE ID = ?"), {CurCode});
        Db::exec(QStringLiteral("DELETE FROM DISHORA WHERE RID = ?"), {CurCode});
        Db::exec(QStringLiteral("DELETE FROM ZAIRYOU WHERE RID = ?"), {CurCode});
        tg.commit();
    } catch (const DbError& e) {
        res.status = DocResult::DbFailed;
        res.Message = QStringLiteral("レシピを削除できませんでした。\n") + e.message();
        return res;
    }
    // The picture is removed only after the rows are committed; a failed removal is not reported.
    QFile::remove(PicturePath(CurCode));
    DataModi = false;
    return res;
}

// ---------------------------------------------------------------- helpers

std::optional<int> RecipeDoc::ReadCount(const QString& t) {
    const std::optional<double> v = basSub::ReadNumber(t);
    // Text that is not a number, or not a 32-bit whole number, gives no value.
    return v ? whole32(*v) : std::nullopt;
}

QString RecipeDoc::SikyouText(const ZaiInfo& z) {
    // A zero price shows "---". Any other is rounded half to even and pinned to 32 bits, so 1234.5
    // shows "1234/kg".
    if (z.TGSKYU.isZero()) return QStringLiteral("---");
    // Whole yen per kg in 32 bits (a 16-bit number overflowed at 32768).
    const int64_t n = std::clamp<int64_t>(z.TGSKYU.toIntHalfEven(), std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max());
    return QString::number(n) + QStringLiteral("/kg");
}

QString RecipeDoc::MoriBookPath(QString* name) const {
    // The received short name names a file directly in the program folder.
    const QString file =
        basFile::GetRKindName2(Kind, 1) + RcpDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".xls");
    // The name is handed back even when it fails the bare-name check, in which case the path is
    // empty.
    if (name) *name = file;
    if (!bareName(file)) return QString();
    return QDir(gProgDir).filePath(file);
}

QString RecipeDoc::PrnStr(const QString& kindName) const {
    // In numbered mode, SpNo 12 gives "(12、<kind>)". Otherwise the date is written as
    // year年month月day日 without zero padding.
    const QString d =
        gKndMode == 1
            ? QString::number(SpNo)
            : QStringLiteral("%1年%2月%3日").arg(RcpDate.year()).arg(RcpDate.month()).arg(RcpDate.day());
    return QStringLiteral("(") + d + QStringLiteral("、") + kindName + QStringLiteral(")");
}

bool RecipeDoc::NeedsRegisterFirst(bool textsModified) const {
    // Registration is needed for typed but unsaved texts, any edit, or a recipe never saved.
    return textsModified || DataModi || CurCode == -1;
}

QString RecipeDoc::RegisterFirstText() const {
    return QStringLiteral("データが変更されています。") +
           (CurCode == -1 ? QStringLiteral("新規") : QStringLiteral("上書")) +
           QStringLiteral("登録して印刷しますか？");
}

std::vector<std::pair<QString, int>> RecipeDoc::DishList() const {
    std::vector<std::pair<QString, int>> v;
    for (const RecipeLine& l : RcpLines)
        if (v.empty() || v.back().second != l.RGRP) v.emplace_back(l.NAME, l.RGRP);
    return v;
}
