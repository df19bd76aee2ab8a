#include "SampleWriter.h"

#include "SampleTable.h"
#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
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
    int price;              // selling price, tax included
    int fuku, agi, sheet;   // target costs (rice: kRiceCost)
    int sides;              // side dishes besides the main dish
    const char* extraClass; // one more dish of this main class, or nullptr
    double kcalLo, kcalHi;  // a day's calories without rice
    double mainKcalMax;     // the heaviest main dish the kind serves
};

const Kind kKinds[] = {
    {"日替弁当", "HIG", 700, 200, 12, 45, 2, nullptr, 430, 680, 1000},
    {"幕の内弁当", "MAK", 880, 280, 15, 45, 3, "ご飯・その他", 480, 750, 1000},
    {"健康弁当", "KEN", 850, 250, 12, 45, 2, "汁物", 320, 460, 240},
};

// How far over its target a day may be planned, and on about how many days
// in a hundred.
constexpr double kOverMax = 0.04;
constexpr int kOverDays = 15;

// Rice: price per kilogram, serving weight and cooking increase rate, and
// the cost of a serving the reference cost dialog works out from them
// (servings per kilogram and the cost both cut to two decimals).
const Money kRiceTan = Money::fromInt(400), kRiceWei = Money::fromInt(200), kRiceFue = Money::fromDouble(2.2);
const Money kRiceCost = Money::fromDouble(36.36);

// The target material ratio as the reference cost dialog sets it: side
// dishes, rice and seasoning over the price without tax, to three decimals.
Money materialRate(const Kind& kd) {
    const double net = kd.price / (1 + gZeiRate);
    const double r = (kd.fuku + kRiceCost.toDouble() + kd.agi) / net;
    return Money::fromDouble(std::floor(r * 1000 + 0.5) / 1000);
}

struct Ids {
    QHash<QString, int> units, groups, foodClasses, dishMains, dishClasses, foods, dishes;
    QHash<QString, QString> groupOfClass, classOfFood;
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

const FoodKikaku& kikakuOf(const char* food) {
    static const FoodKikaku none{"", "", ""};
    for (const FoodKikaku& s : foodKikakus())
        if (qstrcmp(s.food, food) == 0) return s;
    return none;
}

void ingredients(Ids& ids, const QHash<QString, int>& supplierOf) {
    int odr = 0;
    for (const FoodKikaku& s : foodKikakus()) {
        bool known = false;
        for (const Food& f : foods())
            known = known || qstrcmp(f.name, s.food) == 0;
        if (!known)
            throw DbError(
                QStringLiteral("sample: unknown food %1 among the grades and makers").arg(u8(s.food)));
    }
    for (const Food& f : foods()) {
        const FoodKikaku& fk = kikakuOf(f.name);
        const QString unit = u8(f.unit);
        const bool weighed = unit == QLatin1String("g") || unit == QLatin1String("ml");
        const QString cls = u8(f.cls);
        DbRow r("ZMASTER");
        r.set("NAME", u8(f.name))
            .set("PNAME", u8(f.name))
            .set("BUNRUI", ids.foodClasses.value(cls))
            .set("HAKI", f.waste)
            .set("KIKAKU", u8(fk.kikaku))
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
            .set("MAKER", u8(fk.maker))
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

// A text of the table with its steps a line each, as the editors keep them.
QString memo(const char* s) {
    return u8(s).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

const DishText& textOf(const QString& dish) {
    for (const DishText& t : dishTexts())
        if (u8(t.dish) == dish) return t;
    throw DbError(QStringLiteral("sample: no texts for the dish %1").arg(dish));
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
        const DishText& t = textOf(name);
        const int kid = DbRow("KMASTER")
                            .set("NAME", name)
                            .set("PNAME", name)
                            .set("BUNRUI", ids.dishClasses.value(u8(d.cls)))
                            .set("SHIKOMI", memo(t.shikomi))
                            .set("TOUJITSU", memo(t.toujitsu))
                            .set("MAKE", memo(t.make))
                            .set("COMBI", memo(t.combi))
                            .set("ADV", memo(t.adv))
                            .set("PIC", QString())
                            .set("PIC2", QString())
                            .set("PIC3", QString())
                            .set("KNO", ++numbers[mainOfClass.value(u8(d.cls))])
                            .set("SEASON", 0)
                            .set("CUIS", 0)
                            .set("DEKI", memo(t.deki))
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
                .set("KIKAKU", u8(kikakuOf(l.food).kikaku))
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
        .set("KOME", kRiceCost)
        .set("AGI", Money::fromInt(kd.agi))
        .set("SHEET", Money::fromInt(kd.sheet))
        .set("URI", Money::fromInt(kd.price))
        .set("TGENKA", materialRate(kd))
        .set("TEKAZU", 12);
}

const Dish& dishNamed(const QString& name) {
    for (const Dish& d : dishes())
        if (u8(d.name) == name) return d;
    throw DbError(QStringLiteral("sample: unknown dish %1").arg(name));
}

// One recipe: its dish rows and ingredient lines (each with the 規格 and
// maker of its ingredient, as the editors copy them), priced by the
// program's own loader and line-amount function.
struct RecipeRow {
    int kind = 0;
    QDate date;   // a dated recipe
    int spno = 0; // or a special order
    QString name;
    int price = 0;
    int served = 0, sold = 0;
    QStringList group;
};

void priceRecipe(int rid) {
    RecipeLines lines;
    basFile::LoadRecipeLines(rid, lines);
    for (const RecipeLine& l : lines)
        DbRow("ZAIRYOU").set("KAKAKU", basSub::LineAmount(l.Zai)).update(QStringLiteral("ID = ?"), {l.ID});
}

int writeRecipe(const Ids& ids, const Kind& kd, const RecipeRow& rr) {
    DbRow r("RECIPE");
    setTargets(r, kd)
        .set("KIND", rr.kind)
        .set("URINE", Money::fromInt(rr.price))
        .set("PIC", QString())
        .set("QT", rr.served)
        .set("NAME", rr.name)
        .set("QT2", rr.sold)
        .set("QTF", 0)
        .set("OKAZU", 250.0f)
        .set("MEMOTX", QString());
    if (rr.spno > 0)
        r.set("SPNO", rr.spno);
    else
        r.set("DATE", rr.date);
    const int rid = static_cast<int>(r.insert());
    if (rr.spno == 0)
        DbRow("RECIPE")
            .set("PIC", QStringLiteral("R%1.jpg").arg(rid))
            .update(QStringLiteral("ID = ?"), {rid});
    int odr = 0;
    for (int g = 0; g < rr.group.size(); ++g) {
        const int kid = ids.dishes.value(rr.group[g]);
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
        for (const Line& l : dishNamed(rr.group[g]).lines) {
            const bool seasoning = isSeasoning(ids, ids.classOfFood.value(u8(l.food)));
            const FoodKikaku& fk = kikakuOf(l.food);
            DbRow("ZAIRYOU")
                .set("RID", rid)
                .set("KID", kid)
                .set("ZID", ids.foods.value(u8(l.food)))
                .set("RGRP", g + 1)
                .set("KAKAKU", Money())
                .set("QT", l.amount)
                .set("QT2", 1)
                .set("STOCK", seasoning ? 0 : 1)
                .set("TEKAZU", seasoning ? 0 : 1)
                .set("ODR", odr++)
                .set("KIKAKU", u8(fk.kikaku))
                .set("MAKER", u8(fk.maker))
                .insert();
        }
    }
    priceRecipe(rid);
    return rid;
}

// What one dish adds to a recipe: its cost split and its calories without
// rice, both as the calendar works them out (the program's cost split and
// calorie total of a recipe holding the dish alone). A day's menu is
// planned from these; its own figures are then the program's again.
struct Fig {
    Money fuku, kome, agi, sheet;
    double kcal = 0;
};

QHash<QString, Fig> dishFigures(const Ids& ids, int kind, const Kind& kd) {
    QHash<QString, Fig> out;
    for (const Dish& d : dishes()) {
        RecipeRow rr;
        rr.kind = kind;
        rr.spno = 1;
        rr.name = u8(d.name);
        rr.price = kd.price;
        rr.served = rr.sold = 1;
        rr.group = {u8(d.name)};
        const int probe = writeRecipe(ids, kd, rr);
        int rid = probe; // the loader sets it to -1 for a missing recipe
        basGenka::LoadGenka(rid);
        const GenkaRec& a = basGenka::gGenkaActual;
        out.insert(u8(d.name), {a.FUKU, a.KOME, a.AGI, a.SHEET, basFile::CalcCal(probe).toDouble()});
        for (const char* t : {"ZAIRYOU", "DISHORA"})
            Db::exec(QStringLiteral("DELETE FROM %1 WHERE RID = ?").arg(QLatin1String(t)), {probe});
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE ID = ?"), {probe});
    }
    // The kitchen's own recipes start at 1.
    Db::exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name IN ('RECIPE', 'DISHORA', 'ZAIRYOU')"));
    return out;
}

// The taxed cost over the price: the cost ratio the calendar shows.
double ratioOf(Money fuku, Money kome, Money agi, Money sheet, int price) {
    GenkaRec r;
    r.Shoku = 1;
    r.FUKU = fuku;
    r.KOME = kome;
    r.AGI = agi;
    r.SHEET = sheet;
    r.URI = Money::fromInt(price);
    Money total, taxed;
    QString text;
    basFile::CalcGenkaSum(r, total, taxed, text);
    return taxed.toDouble() / price;
}

struct Plan {
    double ratio = 0, kcal = 0;
};

Plan planOf(const QHash<QString, Fig>& figs, const QStringList& group, int price) {
    Fig sum;
    for (const QString& d : group) {
        const Fig& f = figs[d];
        sum.fuku += f.fuku;
        sum.kome += f.kome;
        sum.agi += f.agi;
        sum.sheet += f.sheet;
        sum.kcal += f.kcal;
    }
    return {ratioOf(sum.fuku, sum.kome, sum.agi, sum.sheet, price), sum.kcal};
}

// Dishes of a list with their classes in turn (a meat dish, a fish dish,
// a tofu dish, a meat dish, ...), each class in the list's order.
QStringList inTurn(const QStringList& list) {
    QStringList classes;
    QHash<QString, QStringList> byClass;
    for (const QString& d : list) {
        const QString c = u8(dishNamed(d).cls);
        if (!byClass.contains(c)) classes << c;
        byClass[c] << d;
    }
    QStringList out;
    for (int i = 0; out.size() < list.size(); ++i)
        for (const QString& c : classes)
            if (i < byClass[c].size()) out << byClass[c][i];
    return out;
}

// Special orders, filed by number: a set for an occasion at its own price.
struct Special {
    int kind; // index into kKinds
    const char* name;
    int price, served;
    bool takikomi; // seasoned rice instead of plain
    std::vector<const char*> dishes;
};

// clang-format off
const Special kSpecials[] = {
    {0, "運動会弁当", 800, 60, false, {"鶏の唐揚げ", "だし巻き卵", "ちくわの磯辺揚げ", "ポテトサラダ", "季節の果物"}},
    {0, "部活動遠征弁当", 850, 40, false, {"とんかつ", "だし巻き卵", "きんぴらごぼう", "コールスロー"}},
    {0, "町内会清掃弁当", 700, 80, false, {"鶏の照り焼き", "ひじきの煮物", "ちくわの磯辺揚げ", "白菜の浅漬け"}},
    {1, "法要御膳", 1620, 30, true, {"ぶりの照り焼き", "えびフライ", "筑前煮", "だし巻き卵", "高野豆腐の含め煮", "季節の果物"}},
    {1, "会議用弁当", 1200, 50, false, {"鶏の照り焼き", "鮭の塩焼き", "だし巻き卵", "かぼちゃの煮物", "小松菜の胡麻和え", "たくあん"}},
    {1, "敬老会弁当", 1200, 120, true, {"さわらの西京焼き", "筑前煮", "がんもどきの含め煮", "いんげんの胡麻和え", "季節の果物"}},
    {2, "健診会場弁当", 850, 70, false, {"鯖の味噌煮", "五目豆", "ほうれん草のお浸し", "きゅうりとわかめの酢の物", "豆腐とわかめの味噌汁"}},
    {2, "減塩御膳", 900, 30, false, {"豆腐ハンバーグ", "かぼちゃの煮物", "ブロッコリーのおかか和え", "白菜の浅漬け", "けんちん汁"}},
};
// clang-format on

int recipes(Ids& ids, const QDate& firstDay, int days) {
    for (const Food& f : foods())
        ids.classOfFood[u8(f.name)] = u8(f.cls);
    const QString rice = u8("ご飯"), takikomi = u8("五目炊き込みご飯"), box = u8("弁当容器・割箸");
    const QStringList mains = dishesOf(u8("主菜")), sides = dishesOf(u8("副菜"));
    std::mt19937 rng(20260318);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QVector<int> kinds;
    for (int k = 0; k < static_cast<int>(std::size(kKinds)); ++k) {
        const Kind& kd = kKinds[k];
        DbRow kr("RKIND");
        setTargets(kr, kd)
            .set("DTV", u8(kd.name))
            .set("ODR", k)
            .set("NAME2", u8(kd.shortName))
            .set("OKAZU", 250)
            .set("KMFUE", kRiceFue)
            .set("KMTAN", kRiceTan)
            .set("KMWEI", kRiceWei);
        const int kind = static_cast<int>(kr.insert());
        kinds << kind;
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
    }
    const QHash<QString, Fig> figs = dishFigures(ids, kinds.first(), kKinds[0]);

    int written = 0;
    for (int k = 0; k < kinds.size(); ++k) {
        const Kind& kd = kKinds[k];
        // The kind's own target: its target costs, taxed, over its price.
        const double target = ratioOf(Money::fromInt(kd.fuku), kRiceCost, Money::fromInt(kd.agi),
                                      Money::fromInt(kd.sheet), kd.price);
        const QStringList extras = kd.extraClass ? dishesOf(u8(kd.extraClass)) : QStringList();
        // A day's dishes around a main dish: rice, the main, the kind's sides
        // (one more now and then), its extra dish and the box.
        auto pick = [&](const QString& main) {
            QStringList group = {rice, main};
            const int n = kd.sides + (rnd(0, 2) == 2 ? 1 : 0);
            while (group.size() < 2 + n) {
                const QString s = sides[rnd(0, sides.size() - 1)];
                if (!group.contains(s)) group << s;
            }
            if (!extras.isEmpty()) group << extras[rnd(0, extras.size() - 1)];
            group << box;
            return group;
        };
        // Whole points for what rules a day out (outside the calorie band,
        // too far over the target), half a point for a day on the other side
        // of the target than planned.
        auto scoreOf = [&](const Plan& p, bool overDay) {
            const double over = p.ratio - target;
            double score = std::max(0.0, kd.kcalLo - p.kcal) + std::max(0.0, p.kcal - kd.kcalHi);
            if (over > kOverMax) score += 1 + 1000 * (over - kOverMax);
            if (overDay != (over > 0)) score += 0.5;
            return score;
        };
        // The kind's menu: the main dishes that its price and band allow
        // (light ones only for a light kind), meat, fish and tofu in turn.
        QStringList menu;
        for (const QString& m : mains) {
            if (figs[m].kcal > kd.mainKcalMax) continue;
            for (int t = 0; t < 300; ++t)
                if (scoreOf(planOf(figs, pick(m), kd.price), false) == 0) {
                    menu << m;
                    break;
                }
        }
        menu = inTurn(menu);
        if (menu.isEmpty()) throw DbError(QStringLiteral("sample: no main dish fits %1").arg(u8(kd.name)));
        QDate day = firstDay;
        for (int d = 0; d < days; ++d, day = day.addDays(1)) {
            if (day.dayOfWeek() == Qt::Sunday) continue;
            // The kitchen plans each day around the kind's target and its
            // calorie band: the main dish goes round the kind's list, and
            // sides (one more now and then) are tried until the day fits.
            // Now and then a day is let go a little over the target.
            const bool overDay = rnd(0, 99) < kOverDays;
            const QString main = menu[(d + 7 * k) % menu.size()];
            QStringList best;
            double bestScore = 1e9;
            for (int t = 0; t < 1000 && bestScore > 0; ++t) {
                const QStringList group = pick(main);
                const double score = scoreOf(planOf(figs, group, kd.price), overDay);
                if (score < bestScore) {
                    bestScore = score;
                    best = group;
                }
            }
            RecipeRow rr;
            rr.kind = kinds[k];
            rr.date = day;
            rr.name = QStringLiteral("%1（%2）").arg(u8(kd.name), best[1]);
            rr.price = kd.price;
            rr.served = 10 * rnd(4, 12);
            rr.sold = rr.served - rnd(0, 8);
            rr.group = best;
            writeRecipe(ids, kd, rr);
            ++written;
        }
    }
    int spno[std::size(kKinds)] = {};
    for (const Special& s : kSpecials) {
        RecipeRow rr;
        rr.kind = kinds[s.kind];
        rr.spno = ++spno[s.kind];
        rr.name = u8(s.name);
        rr.price = s.price;
        rr.served = s.served;
        rr.sold = s.served;
        rr.group << (s.takikomi ? takikomi : rice);
        for (const char* d : s.dishes)
            rr.group << u8(d);
        rr.group << box;
        writeRecipe(ids, kKinds[s.kind], rr);
        ++written;
    }
    return written;
}

} // namespace

int write(const QDate& firstDay, int days) {
    gZeiRate = kTaxRate;
    TransGuard g;
    Ids ids;
    codeTables(ids);
    // The cost split and the calories read the summary groups.
    basFile::LoadSyuBun();
    ingredients(ids, suppliers(ids));
    dishMaster(ids);
    const int n = recipes(ids, firstDay, days);
    g.commit();
    return n;
}

} // namespace SampleWriter
