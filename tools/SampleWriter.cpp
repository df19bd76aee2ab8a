#include "SampleWriter.h"

#include "SampleTable.h"
#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Money.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"

#include <QHash>
#include <QSqlQuery>
#include <random>

namespace SampleWriter {

namespace {

using namespace SampleTable;

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

constexpr int rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

struct Kind {
    const char *name, *shortName;
    int price;                  // selling price
    int fuku, kome, agi, sheet; // target costs
    int sides;                  // side dishes besides the main dish
    const char* extraClass;     // one more dish of this main class, or nullptr
};

const Kind kKinds[] = {
    {"日替弁当", "HIG", 650, 180, 36, 12, 45, 2, nullptr},
    {"幕の内弁当", "MAK", 880, 280, 36, 15, 45, 3, "ご飯・その他"},
    {"健康弁当", "KEN", 780, 230, 36, 12, 45, 2, "汁物"},
};

struct Ids {
    QHash<QString, int> units, groups, foodClasses, dishMains, dishClasses, foods, dishes;
    QHash<QString, QString> groupOfClass;
};

void codeTables(Ids& ids) {
    int odr = 0;
    for (const char* u : {"g:kg", "ml:L", "個", "本", "枚", "切", "膳"}) {
        const QString t = u8(u);
        ids.units[t.section(QLatin1Char(':'), 0, 0)] =
            DbRow("TKIND").set("DTV", t).set("ODR", odr++).insert();
    }
    odr = 0;
    for (const Class& c : foodClasses()) {
        const QString g = u8(c.group);
        if (!ids.groups.contains(g)) {
            const int o = ids.groups.size();
            ids.groups[g] = DbRow("ZKIND2").set("DTV", g).set("ODR", o).insert();
        }
        ids.groupOfClass[u8(c.name)] = g;
        ids.foodClasses[u8(c.name)] =
            DbRow("ZKIND").set("DTV", u8(c.name)).set("ODR", odr++).set("BUN", ids.groups[g]).insert();
    }
    // Summary groups: seasonings and oils, containers, rice, miso soup and chopsticks.
    for (const char* g : {"調味料", "油脂"})
        DbRow("SYUAGI").set("DTV", ids.groups[u8(g)]).insert();
    DbRow("SYUSHEET").set("DTV", ids.groups[u8("容器")]).insert();
    DbRow("SYUGOHAN").set("DTV", ids.groups[u8("米穀")]).insert();
    DbRow("SYUMISO").set("DTV", ids.groups[u8("味噌汁・割箸")]).insert();
    const int colors[] = {rgb(0, 128, 0), rgb(128, 0, 128), rgb(0, 0, 255), rgb(128, 64, 0)};
    for (int i = 0; i < 4; ++i)
        DbRow("SYSITEM").set("ID", i + 1).set("SYSCOLOR", colors[i]).insert();

    const char* prefixes[] = {"A", "B", "C", ""};
    odr = 0;
    for (const Class& c : dishClasses()) {
        const QString m = u8(c.group);
        if (!ids.dishMains.contains(m)) {
            const int o = ids.dishMains.size();
            ids.dishMains[m] = DbRow("KKIND2")
                                   .set("DTV", m)
                                   .set("ODR", o)
                                   .set("PRFX", u8(prefixes[o]))
                                   .set("KAMA", o == 0 ? 60 : 0)
                                   .set("FLG", o < 2 ? 1 : 0)
                                   .insert();
        }
        ids.dishClasses[u8(c.name)] = DbRow("KKIND")
                                          .set("DTV", u8(c.name))
                                          .set("ODR", odr)
                                          .set("BUN", ids.dishMains[m])
                                          .set("COLOR", odr % 2 ? rgb(255, 255, 200) : Schema::kColorWindow)
                                          .insert();
        ++odr;
    }
    DbRow("SKIND").set("DTV", u8("青果")).set("ODR", 0).insert();
    DbRow("SKIND").set("DTV", u8("精肉・鮮魚")).set("ODR", 1).insert();
}

// Suppliers with the food groups each delivers.
QHash<QString, int> suppliers(const Ids& ids) {
    struct S {
        const char *name, *tel, *adr, *person;
        std::vector<const char*> groups;
    } list[] = {
        {"丸八青果", "03-3541-2201", "東京都中央区築地5-2-1", "八木", {"野菜", "果物"}},
        {"肉のやまだ", "03-3541-3302", "東京都中央区築地6-7-3", "山田", {"肉類", "卵・大豆製品"}},
        {"魚松水産", "03-3541-4403", "東京都中央区築地5-6-10", "松本", {"魚介類", "乾物・海藻"}},
        {"山本食品",
         "03-3632-5504",
         "東京都江東区亀戸2-14-8",
         "山本",
         {"調味料", "油脂", "乳製品", "穀類・粉"}},
        {"中央米穀", "03-3632-6605", "東京都江東区大島4-3-2", "中村", {"米穀"}},
        {"東和容器", "03-3803-7706", "東京都荒川区西日暮里1-9-5", "東", {"容器", "味噌汁・割箸"}},
    };
    QHash<QString, int> byGroup;
    int odr = 0;
    for (const S& s : list) {
        const QString tel = u8(s.tel);
        QString fax = tel;
        fax.replace(fax.size() - 2, 2, QStringLiteral("99"));
        const int id = DbRow("SMASTER")
                           .set("NAME", u8(s.name))
                           .set("TEL", tel)
                           .set("FAX", fax)
                           .set("ADR", u8(s.adr))
                           .set("TANTOU", u8(s.person))
                           .set("ODR", odr++)
                           .insert();
        for (const char* g : s.groups) {
            DbRow("SMBUN").set("SID", id).set("BUN", ids.groups[u8(g)]).insert();
            byGroup[u8(g)] = id;
        }
    }
    return byGroup;
}

void ingredients(Ids& ids, const QHash<QString, int>& supplierOf) {
    int odr = 0;
    for (const Food& f : foods()) {
        const QString unit = u8(f.unit);
        const bool weighed = unit == QLatin1String("g") || unit == QLatin1String("ml");
        const QString cls = u8(f.cls);
        DbRow r("ZMASTER");
        r.set("NAME", u8(f.name))
            .set("PNAME", u8(f.name))
            .set("BUNRUI", ids.foodClasses.value(cls))
            .set("HAKI", f.waste)
            .set("KIKAKU", QString())
            .set("TANI", ids.units.value(unit))
            .set("TW", Money::fromDouble(weighed ? 1.0 : f.grams))
            .set("KAKAKU", Money::fromDouble(f.price))
            .set("KTYPE", weighed ? 0 : 1)
            .set("STANI", ids.units.value(unit))
            .set("IRI", 1)
            .set("SHIIRE", supplierOf.value(ids.groupOfClass.value(cls)))
            .set("CODE", QString())
            .set("TBL", 8)
            .set("SCODE", QString())
            .set("ODR", odr++)
            .set("BUDOM", 1.0)
            .set("FUE", Money::fromDouble(cls == QLatin1String("米") ? 2.2 : 1.0))
            .set("KTANKA", QString())
            .set("KTANI", QString())
            .set("MAKER", QString())
            .set("NETP", 0)
            .set("BCOLOR", Schema::kColorWindow);
        if (f.food) {
            static const char* cols[] = {"CAL", "PROT", "OIL", "HC",  "Na",  "Ka", "Ca",  "P",
                                         "Fe",  "VA",   "VD",  "VB1", "VB2", "VC", "COL", "Fb"};
            for (int k = 0; k < 16; ++k)
                r.set(cols[k], f.n[k]);
            r.set("NaCl", saltOf(f.n[4]));
        }
        ids.foods[u8(f.name)] = static_cast<int>(r.insert());
    }
}

bool isSeasoning(const Ids& ids, const QString& cls) {
    const QString g = ids.groupOfClass.value(cls);
    return g == QLatin1String("調味料") || g == QLatin1String("油脂");
}

void dishMaster(Ids& ids) {
    QHash<QString, QString> classOfFood, mainOfClass;
    for (const Food& f : foods())
        classOfFood[u8(f.name)] = u8(f.cls);
    for (const Class& c : dishClasses())
        mainOfClass[u8(c.name)] = u8(c.group);
    QHash<QString, int> numbers; // per main class
    for (const Dish& d : dishes()) {
        const QString name = u8(d.name);
        const int kid = DbRow("KMASTER")
                            .set("NAME", name)
                            .set("PNAME", name)
                            .set("BUNRUI", ids.dishClasses.value(u8(d.cls)))
                            .set("SHIKOMI", QString())
                            .set("TOUJITSU", QString())
                            .set("MAKE", QString())
                            .set("COMBI", QString())
                            .set("ADV", QString())
                            .set("PIC", QString())
                            .set("PIC2", QString())
                            .set("PIC3", QString())
                            .set("KNO", ++numbers[mainOfClass.value(u8(d.cls))])
                            .set("SEASON", 0)
                            .set("CUIS", 0)
                            .set("DEKI", QString())
                            .set("WAGIF", 1)
                            .set("QNIN", 10)
                            .insert();
        ids.dishes[name] = kid;
        int odr = 0;
        for (const Line& l : d.lines) {
            const QString food = u8(l.food);
            if (!ids.foods.contains(food))
                throw DbError(QStringLiteral("sample: unknown food %1 in %2").arg(food, name));
            DbRow("KZMASTER")
                .set("KID", kid)
                .set("ZID", ids.foods.value(food))
                .set("WEI", l.amount)
                .set("WEI2", 1)
                .set("TEKAZU", isSeasoning(ids, classOfFood.value(food)) ? 0 : 1)
                .set("ODR", odr++)
                .insert();
        }
    }
}

// Dish names of a main class, in the table's order.
QStringList dishesOf(const QString& main) {
    QHash<QString, QString> mainOfClass;
    for (const Class& c : dishClasses())
        mainOfClass[u8(c.name)] = u8(c.group);
    QStringList out;
    for (const Dish& d : dishes())
        if (mainOfClass.value(u8(d.cls)) == main && u8(d.cls) != QLatin1String("ご飯") &&
            u8(d.cls) != QLatin1String("容器"))
            out << u8(d.name);
    return out;
}

// The kind's targets and selling price, which each recipe copies.
DbRow& setTargets(DbRow& r, const Kind& kd) {
    return r.set("FUKU", Money::fromInt(kd.fuku))
        .set("KOME", Money::fromInt(kd.kome))
        .set("AGI", Money::fromInt(kd.agi))
        .set("SHEET", Money::fromInt(kd.sheet))
        .set("URI", Money::fromInt(kd.price))
        .set("TEKAZU", 12);
}

const Dish& dishNamed(const QString& name) {
    for (const Dish& d : dishes())
        if (u8(d.name) == name) return d;
    throw DbError(QStringLiteral("sample: unknown dish %1").arg(name));
}

int recipes(const Ids& ids, const QDate& firstDay, int days) {
    QHash<QString, QString> classOfFood;
    for (const Food& f : foods())
        classOfFood[u8(f.name)] = u8(f.cls);
    const QString rice = u8("ご飯"), box = u8("弁当容器・割箸");
    const QStringList mains = dishesOf(u8("主菜")), sides = dishesOf(u8("副菜"));
    std::mt19937 rng(20260318);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int written = 0;
    for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k) {
        const Kind& kd = kKinds[k];
        DbRow kr("RKIND");
        setTargets(kr, kd)
            .set("DTV", u8(kd.name))
            .set("ODR", k)
            .set("NAME2", u8(kd.shortName))
            .set("TGENKA", 0.5)
            .set("OKAZU", 250)
            .set("KMFUE", 2.2)
            .set("KMTAN", Money::fromInt(400))
            .set("KMWEI", Money::fromInt(200));
        const int kind = static_cast<int>(kr.insert());
        // Rice and the box with chopsticks come with every recipe of the kind.
        DbRow("KOTEI")
            .set("RTYPE", kind)
            .set("KID", ids.dishes.value(rice))
            .set("ODR", 0)
            .set("KOME", 1)
            .insert();
        DbRow("KOTEI")
            .set("RTYPE", kind)
            .set("KID", ids.dishes.value(box))
            .set("ODR", 1)
            .set("KOME", 0)
            .insert();
        const QStringList extras = kd.extraClass ? dishesOf(u8(kd.extraClass)) : QStringList();
        QDate day = firstDay;
        for (int d = 0; d < days; ++d, day = day.addDays(1)) {
            if (day.dayOfWeek() == Qt::Sunday) continue;
            // The main dish goes round the list, each kind from its own place.
            const QString main = mains[(d + 7 * k) % mains.size()];
            QStringList group = {rice, main};
            while (group.size() < 2 + kd.sides) {
                const QString s = sides[rnd(0, sides.size() - 1)];
                if (!group.contains(s)) group << s;
            }
            if (!extras.isEmpty()) group << extras[rnd(0, extras.size() - 1)];
            group << box;
            const int served = 10 * rnd(4, 12);
            DbRow rr("RECIPE");
            setTargets(rr, kd)
                .set("KIND", kind)
                .set("DATE", day)
                .set("URINE", Money::fromInt(kd.price))
                .set("PIC", QString())
                .set("QT", served)
                .set("NAME", QStringLiteral("%1（%2）").arg(u8(kd.name), main))
                .set("QT2", served - rnd(0, 8))
                .set("QTF", 0)
                .set("OKAZU", 250.0f)
                .set("TGENKA", Money::fromDouble(0.5))
                .set("MEMOTX", QString());
            const int rid = static_cast<int>(rr.insert());
            DbRow("RECIPE")
                .set("PIC", QStringLiteral("R%1.jpg").arg(rid))
                .update(QStringLiteral("ID = ?"), {rid});
            int odr = 0;
            for (int g = 0; g < group.size(); ++g) {
                const int kid = ids.dishes.value(group[g]);
                DbRow("DISHORA")
                    .set("RID", rid)
                    .set("KID", kid)
                    .set("SZNAME", QString())
                    .set("SUMWF", Money())
                    .set("RPTR", g + 1)
                    .set("KWPP", 0.0)
                    .set("KNP", 0)
                    .set("CNT", 1)
                    .set("FLG", 0)
                    .insert();
                for (const Line& l : dishNamed(group[g]).lines) {
                    const QString food = u8(l.food);
                    const bool seasoning = isSeasoning(ids, classOfFood.value(food));
                    DbRow("ZAIRYOU")
                        .set("RID", rid)
                        .set("KID", kid)
                        .set("ZID", ids.foods.value(food))
                        .set("RGRP", g + 1)
                        .set("KAKAKU", Money())
                        .set("QT", l.amount)
                        .set("QT2", 1)
                        .set("STOCK", seasoning ? 0 : 1)
                        .set("TEKAZU", seasoning ? 0 : 1)
                        .set("ODR", odr++)
                        .set("KIKAKU", QString())
                        .insert();
                }
            }
            ++written;
        }
    }
    return written;
}

// Each line's price is the line amount of its ingredient as the recipe
// editor loads it.
void priceLines() {
    QVector<int> rids;
    {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT ID FROM RECIPE ORDER BY ID"));
        while (q.next())
            rids << q.value(0).toInt();
    }
    for (int rid : rids) {
        RecipeLines lines;
        basFile::LoadRecipeLines(rid, lines);
        for (const RecipeLine& l : lines)
            DbRow("ZAIRYOU")
                .set("KAKAKU", basSub::LineAmount(l.Zai))
                .update(QStringLiteral("ID = ?"), {l.ID});
    }
}

} // namespace

int write(const QDate& firstDay, int days) {
    TransGuard g;
    Ids ids;
    codeTables(ids);
    ingredients(ids, suppliers(ids));
    dishMaster(ids);
    const int n = recipes(ids, firstDay, days);
    priceLines();
    g.commit();
    return n;
}

} // namespace SampleWriter
