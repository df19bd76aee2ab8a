// The sample program folder that scripts/run.sh starts the program on.
#include "app/basMain.h"
#include "calc/Genka.h"
#include "calc/QtyText.h"
#include "calendar/CalLogic.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/RecipeLines.h"
#include "data/SecretStore.h"
#include "data/SummaryGroups.h"
#include "masters/DishDoc.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The tool beside the tests in the build folder (tests/ and tools/).
QString toolPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/mksample"));
}

int runTool(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(toolPath(), args);
    if (!p.waitForFinished(TestEnv::kChildWaitMs)) {
        if (out) *out = p.errorString();
        return -1;
    }
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct ShutDownAtEnd {
    ~ShutDownAtEnd() { basMain::ShutDown(); }
};

} // namespace

TEST(Sample, FolderOpensWithKindsRecipesAroundTheDayAndPictures) {
    ProgDir pd(ProgDir::Db::None, false);
    const QString folder = pd.file(QStringLiteral("sample"));
    QString out;
    ASSERT_EQ(runTool({folder, QStringLiteral("2026-03-18")}, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("RECIPE.MDB.part"))));

    // The program's own start-up takes it as it is: no upgrade, no refusal.
    ShutDownAtEnd sd;
    basMain::StartUp(folder);
    ASSERT_TRUE(Db::sharedOpen());

    QSqlQuery k = Db::exec(QStringLiteral("SELECT ID, DTV, URI, TGENKA FROM RKIND ORDER BY ODR"));
    QVector<int> kinds;
    while (k.next()) {
        kinds << k.value(0).toInt();
        EXPECT_FALSE(k.value(1).toString().isEmpty());
        EXPECT_GT(k.value(2).toDouble(), 0) << "a selling price";
        EXPECT_GT(k.value(3).toDouble(), 0) << "a target cost ratio";
    }
    k.finish();
    ASSERT_GE(kinds.size(), 2);
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        // Every working day of the weeks a month either side of the day.
        const int before = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE >= "
                                                     "'2026-02-18' AND DATE < '2026-03-18'"),
                                      {kind})
                               .toInt();
        const int after = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE >= "
                                                    "'2026-03-18' AND DATE < '2026-04-18'"),
                                     {kind})
                              .toInt();
        EXPECT_GE(before, 20);
        EXPECT_GE(after, 20);
        EXPECT_EQ(
            Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE = '2026-03-18'"),
                       {kind})
                .toInt(),
            1);
    }
    EXPECT_GT(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE CAL IS NOT NULL AND KAKAKU > 0"))
                  .toInt(),
              100);
    EXPECT_GT(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER")).toInt(), 50);
    EXPECT_EQ(
        Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU WHERE ZID NOT IN (SELECT ID FROM ZMASTER)"))
            .toInt(),
        0)
        << "no lines of deleted ingredients in a sample";

    // Every picture a recipe names is a JPEG in Rpic that loads; the days
    // around the one given have them, far days name none.
    QSqlQuery p = Db::exec(QStringLiteral("SELECT PIC, DATE FROM RECIPE WHERE PIC <> ''"));
    int pictures = 0;
    while (p.next()) {
        const QString path = basFile::PictureIn(gRpicDir, p.value(0).toString());
        ASSERT_FALSE(path.isEmpty()) << p.value(0).toString().toStdString();
        QImageReader r(path);
        EXPECT_EQ(r.format(), QByteArray("jpeg"));
        const QImage img = r.read();
        EXPECT_FALSE(img.isNull()) << path.toStdString();
        EXPECT_GE(img.width(), 320);
        const QString date = p.value(1).toString();
        EXPECT_TRUE(date >= QLatin1String("2026-03-11") && date <= QLatin1String("2026-03-25"))
            << date.toStdString();
        ++pictures;
    }
    p.finish();
    EXPECT_GE(pictures, kinds.size() * 10);
    EXPECT_EQ(QDir(gRpicDir).entryList(QDir::Files).size(), pictures) << "no picture without its recipe";
    EXPECT_EQ(
        Db::scalar(QStringLiteral("SELECT PIC FROM RECIPE WHERE DATE = '2026-03-18' AND KIND = ?"),
                   {kinds.first()})
            .toString(),
        Db::scalar(QStringLiteral("SELECT 'R' || ID || '.jpg' FROM RECIPE WHERE DATE = '2026-03-18' AND "
                                  "KIND = ?"),
                   {kinds.first()})
            .toString());
}

// What a newcomer reads in the editors: named foods with nutrients of the
// published kind, and line prices that the recipe editor, the dish editor and
// the sheets work out alike.
TEST(Sample, KitchenOfNamedFoodsWithPlausibleNutrientsAndAgreeingPrices) {
    ProgDir pd(ProgDir::Db::None, false);
    const QString folder = pd.file(QStringLiteral("sample"));
    QString out;
    ASSERT_EQ(runTool({folder, QStringLiteral("2026-03-18")}, &out), 0) << out.toStdString();
    ShutDownAtEnd sd;
    basMain::StartUp(folder);
    ASSERT_TRUE(Db::sharedOpen());

    EXPECT_GE(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER")).toInt(), 140);
    EXPECT_GE(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER")).toInt(), 55);
    for (const char* name : {"肉じゃが", "鯖の味噌煮", "ほうれん草のお浸し"})
        EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER WHERE NAME = ?"),
                             {QString::fromUtf8(name)})
                      .toInt(),
                  1)
            << name;
    EXPECT_EQ(
        Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE NAME LIKE '材料%' OR KAKAKU <= 0"))
            .toInt(),
        0);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER WHERE NAME LIKE '献立%'")).toInt(), 0);

    // Per 100 g: no more than 100 g of protein, fat and carbohydrate together;
    // energy between the macronutrients' with fibre counted as nothing and as
    // carbohydrate (a margin for acids and rounding); salt from sodium.
    QSqlQuery z = Db::exec(QStringLiteral("SELECT NAME, CAL, PROT, OIL, HC, Fb, Na, NaCl, Ka, Ca, P, Fe, VA, "
                                          "VD, VB1, VB2, VC, COL FROM ZMASTER "
                                          "WHERE CAL IS NOT NULL"));
    int foods = 0;
    while (z.next()) {
        ++foods;
        const std::string name = z.value(0).toString().toStdString();
        for (int i = 1; i < z.record().count(); ++i)
            EXPECT_GE(z.value(i).toDouble(), 0) << name << " " << i;
        const double e = z.value(1).toDouble(), p = z.value(2).toDouble(), f = z.value(3).toDouble(),
                     c = z.value(4).toDouble(), fb = z.value(5).toDouble();
        EXPECT_LE(p + f + c, 100) << name;
        EXPECT_LE(fb, c + 0.5) << name;
        const double margin = 15 + 0.15 * e;
        EXPECT_GE(e, 4 * p + 9 * f + 4 * (c - fb) - margin) << name;
        EXPECT_LE(e, 4 * p + 9 * f + 4 * c + margin) << name;
        EXPECT_LE(e, 900) << name;
        EXPECT_NEAR(z.value(7).toDouble(), z.value(6).toDouble() * 2.54 / 1000, 0.051) << name;
        EXPECT_LE(z.value(6).toDouble(), 40000) << name << " sodium mg";
    }
    z.finish();
    EXPECT_GE(foods, 140);

    // Every recipe line's price is the line amount of its ingredient as the
    // recipe editor loads it, and the dish editor shows the same price for
    // the dish's line of that ingredient.
    QVector<int> rids;
    QSqlQuery r = Db::exec(QStringLiteral("SELECT ID FROM RECIPE ORDER BY ID"));
    while (r.next())
        rids << r.value(0).toInt();
    r.finish();
    ASSERT_FALSE(rids.isEmpty());
    QHash<QPair<int, int>, Money> priceOf; // (dish, ingredient) -> line price
    int lines = 0;
    for (int rid : rids) {
        RecipeLines ls;
        basFile::LoadRecipeLines(rid, ls);
        for (const RecipeLine& l : ls) {
            ++lines;
            ASSERT_EQ(l.KAKAKU.raw(), basSub::LineAmount(l.Zai).raw()) << rid << " line " << l.ID;
            EXPECT_GT(l.KAKAKU.raw(), 0) << rid << " line " << l.ID;
            priceOf.insert({l.KID, l.Zai.ZID}, l.KAKAKU);
        }
    }
    EXPECT_GT(lines, 1000);
    int compared = 0;
    for (auto it = priceOf.cbegin(); it != priceOf.cend(); ++it) {
        DishDoc d;
        d.CurCode = it.key().first;
        d.LoadDish();
        for (int i = 0; i < static_cast<int>(d.ZaiList.size()); ++i)
            if (d.ZaiList[i].ZID == it.key().second) {
                EXPECT_EQ(d.RowTexts(i, 1).cells[5], basSub::MoneyText(it.value()))
                    << "dish " << it.key().first << " ingredient " << it.key().second;
                ++compared;
            }
    }
    EXPECT_GE(compared, priceOf.size());

    // A day's bento costs about half its selling price.
    const double ratio =
        Db::scalar(QStringLiteral("SELECT SUM(Z.KAKAKU) / R.URI FROM RECIPE R JOIN ZAIRYOU Z ON Z.RID = R.ID "
                                  "WHERE R.DATE = '2026-03-18' GROUP BY R.ID ORDER BY R.ID LIMIT 1"))
            .toDouble();
    EXPECT_GT(ratio, 0.3);
    EXPECT_LT(ratio, 0.7);
}

TEST(Sample, ExistingFolderIsNeverOverwritten) {
    ProgDir pd(ProgDir::Db::None, false);
    const QString folder = pd.file(QStringLiteral("sample"));
    ASSERT_EQ(runTool({folder, QStringLiteral("2026-03-18")}), 0);
    const QString db = QDir(folder).filePath(QStringLiteral("RECIPE.MDB"));
    {
        QSqlDatabase c = Db::openFile(QStringLiteral("sample-edit"), db);
        Db::exec(c, QStringLiteral("UPDATE RKIND SET DTV = '使用中の種別'"));
    }
    Db::closeConn(QStringLiteral("sample-edit"));
    const QString pic = QDir(folder).filePath(QStringLiteral("Rpic/keep.jpg"));
    ASSERT_TRUE(
        QDir(folder).rename(QStringLiteral("Rpic/") + QDir(folder + "/Rpic").entryList(QDir::Files).first(),
                            QStringLiteral("Rpic/keep.jpg")));

    QString out;
    EXPECT_EQ(runTool({folder, QStringLiteral("2027-01-01")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("kept"))) << out.toStdString();
    {
        QSqlDatabase c = Db::openFile(QStringLiteral("sample-edit"), db);
        EXPECT_EQ(
            Db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM RKIND WHERE DTV <> '使用中の種別'")).toInt(),
            0);
        EXPECT_EQ(
            Db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE DATE >= '2026-12-01'")).toInt(),
            0);
    }
    Db::closeConn(QStringLiteral("sample-edit"));
    EXPECT_TRUE(QFileInfo::exists(pic));

    EXPECT_EQ(runTool({pd.file(QStringLiteral("other")), QStringLiteral("2026-02-30")}), 2) << "a bad date";
    EXPECT_FALSE(QFileInfo::exists(pd.file(QStringLiteral("other/RECIPE.MDB"))));
}

namespace {

// "523 Kcal / 45.2%" -> 523 and 0.452.
std::pair<double, double> calAndRatio(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(-?\\d+) Kcal / (-?\\d+\\.\\d)%$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {-1, -1};
    return {m.captured(1).toDouble(), m.captured(2).toDouble() / 100};
}

} // namespace

// The parts a newcomer opens first: dish cards with their texts, the 基本
// list with grades and makers, the calendar's calories and cost ratios
// planned around each kind's target, special orders in numbered mode, and
// the tax rate of a take-out business.
TEST(Sample, EveryPartOfTheProgramHasSomethingToShow) {
    ProgDir pd(ProgDir::Db::None, false);
    const QString folder = pd.file(QStringLiteral("sample"));
    QString out;
    ASSERT_EQ(runTool({folder, QStringLiteral("2026-03-18")}, &out), 0) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(SecretStore::filePath())) << "the user's password store is left alone";
    ShutDownAtEnd sd;
    basMain::StartUp(folder);
    ASSERT_TRUE(Db::sharedOpen());
    basFile::LoadSyuBun(); // as the start window does

    // The settings file the program reads: 8 %, the program's defaults else.
    EXPECT_DOUBLE_EQ(gZeiRate, 0.08);
    EXPECT_EQ(gKijunNin, 200);
    EXPECT_EQ(gFontName, QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"));

    // Every dish has a method of steps, a finish and a preparation text.
    for (const char* col : {"MAKE", "DEKI", "TOUJITSU"})
        EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER WHERE TRIM(COALESCE(%1, '')) = ''")
                                 .arg(QLatin1String(col)))
                      .toInt(),
                  0)
            << col;
    EXPECT_GE(
        Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER WHERE MAKE LIKE '%' || char(13, 10) || '%'"))
            .toInt(),
        50)
        << "methods of several steps, a line each";
    EXPECT_GE(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KMASTER WHERE ADV <> ''")).toInt(), 55);
    // Common ingredients have their grade, packed goods their maker; the
    // recipe lines carry them as the editors copy them.
    EXPECT_GE(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE KIKAKU <> ''")).toInt(), 100);
    EXPECT_GE(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE MAKER <> ''")).toInt(), 60);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZAIRYOU Z JOIN ZMASTER M ON M.ID = Z.ZID "
                                        "WHERE Z.KIKAKU <> M.KIKAKU OR Z.MAKER <> M.MAKER"))
                  .toInt(),
              0);

    // The calendar's figures of every dated day, by kind, against the
    // kind's own target (its target costs, taxed, over its price).
    struct Band {
        const char* kind;
        double kcalLo, kcalHi;
    };
    const Band bands[] = {{"日替弁当", 400, 720}, {"幕の内弁当", 450, 800}, {"健康弁当", 300, 550}};
    QHash<QString, double> meanKcal;
    for (const Band& b : bands) {
        SCOPED_TRACE(b.kind);
        const int kind =
            Db::scalar(QStringLiteral("SELECT ID FROM RKIND WHERE DTV = ?"), {QString::fromUtf8(b.kind)})
                .toInt();
        GenkaRec target;
        QString shortName, logo;
        ASSERT_TRUE(basFile::GetRKindGenka(kind, target, shortName, logo));
        Money total, taxed;
        QString text;
        basFile::CalcGenkaSum(target, total, taxed, text);
        const double goal = text.chopped(1).toDouble() / 100;
        EXPECT_GT(goal, 0.35);
        EXPECT_LT(goal, 0.55);

        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE IS NOT NULL"), {kind});
        QVector<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        q.finish();
        ASSERT_GE(ids.size(), 40);
        int under = 0;
        double sum = 0;
        for (int id : ids) {
            const QString cal = CalLogic::CalText(id);
            const auto [kcal, ratio] = calAndRatio(cal);
            EXPECT_GE(kcal, b.kcalLo) << cal.toStdString();
            EXPECT_LE(kcal, b.kcalHi) << cal.toStdString();
            EXPECT_GE(ratio, goal - 0.15) << cal.toStdString();
            EXPECT_LE(ratio, goal + 0.05) << cal.toStdString();
            under += ratio <= goal;
            sum += kcal;
        }
        EXPECT_GE(under, ids.size() * 7 / 10) << "most days at or under the target";
        EXPECT_LT(under, ids.size()) << "and some over";
        meanKcal[QString::fromUtf8(b.kind)] = sum / ids.size();
    }
    EXPECT_LT(meanKcal.value(QStringLiteral("健康弁当")), meanKcal.value(QStringLiteral("日替弁当")) - 40);
    EXPECT_LT(meanKcal.value(QStringLiteral("日替弁当")), meanKcal.value(QStringLiteral("幕の内弁当")));

    // Special orders: numbered, without a date, on the calendar's first
    // numbered page of their kind.
    EXPECT_EQ(
        Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE SPNO > 0 AND DATE IS NOT NULL")).toInt(),
        0);
    QSqlQuery k = Db::exec(QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR"));
    int specials = 0;
    std::array<int, CalLogic::kCells> keys;
    std::array<bool, CalLogic::kCells> visible;
    for (int i = 0; i < CalLogic::kCells; ++i) {
        keys[i] = 1 + i;
        visible[i] = true;
    }
    while (k.next()) {
        const CalLogic::HalfCells cells =
            CalLogic::ReadCells(k.value(0).toInt(), 1, QDate(), 1, keys, visible);
        int shown = 0;
        for (const CalLogic::CellData& c : cells) {
            if (!c.has) continue;
            ++shown;
            EXPECT_FALSE(c.title.isEmpty());
            const auto [kcal, ratio] = calAndRatio(c.msgCal);
            EXPECT_GT(kcal, 300) << c.msgCal.toStdString();
            EXPECT_GT(ratio, 0.25) << c.msgCal.toStdString();
            EXPECT_LT(ratio, 0.55) << c.msgCal.toStdString();
        }
        EXPECT_GE(shown, 2);
        specials += shown;
    }
    k.finish();
    EXPECT_EQ(specials, Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE SPNO > 0")).toInt());
}
