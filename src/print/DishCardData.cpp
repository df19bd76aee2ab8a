/*
 * Reads one dish for the recipe cards. LoadDish takes the dish's KMASTER row by ID, and LoadLines
 * takes its KZMASTER ingredient lines in ODR order and then has basFile::GetZMasterInfo fill in
 * the rest of each line. The two string helpers build the dish number text and the picture path.
 */
#include "print/DishCardData.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeLines.h"
#include "data/ZaiLoaders.h"

#include <QSqlQuery>

namespace DishCard {

Dish LoadDish(int id) {
    Dish d;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT PNAME, MAKE, DEKI, ADV, PIC2, WPP, NPR, KNO, BUNRUI, SEASON, CUIS "
                                          "FROM KMASTER WHERE ID = ?"),
                           {id});
    // With no row for the ID, the Dish goes back with found false and every field at its default.
    if (!q.next()) return d;
    d.found = true;
    d.PNAME = readText(q.value(0));
    d.MAKE = readText(q.value(1));
    d.DEKI = readText(q.value(2));
    d.ADV = readText(q.value(3));
    d.PIC2 = readText(q.value(4));
    d.WPP = static_cast<float>(basSub::NzZero(q.value(5)));
    d.NPR = static_cast<float>(basSub::NzZero(q.value(6)));
    d.KNO = cint32(basSub::NzZero(q.value(7)));
    d.BUNRUI = readLong(q.value(8));
    d.SEASON = cint32(basSub::NzZero(q.value(9)));
    d.CUIS = cint32(basSub::NzZero(q.value(10)));
    return d;
}

std::vector<ZaiInfo> LoadLines(int id) {
    std::vector<ZaiInfo> recs;
    // The count is taken first and caps how many rows the loop reads. A count of zero or less
    // returns an empty list without running the line query.
    const int cnt = readLong(Db::scalar(QStringLiteral("SELECT COUNT(*) AS Cnt FROM KZMASTER WHERE KID = ?"), {id}));
    if (cnt <= 0) return recs;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ZID, WEI, WEI2 FROM KZMASTER WHERE KID = ? ORDER BY ODR"), {id});
    while (static_cast<int>(recs.size()) < cnt && q.next()) {
        ZaiInfo z;
        z.ZID = cint32(basSub::NzZero(q.value(0)));
        z.WEI = static_cast<float>(basSub::NzZero(q.value(1)));
        z.WEI2 = static_cast<short>(cint32(basSub::NzZero(q.value(2))));
        recs.push_back(z);
    }
    basFile::GetZMasterInfo(recs, 0, 0);
    return recs;
}

QString NumberText(const QString& prefix, int number) {
    // NumberText("K", 42) gives "K-   42". rightJustified does not cut, so 123456 gives
    // "K-123456".
    return prefix + QLatin1Char('-') + QString::number(number).rightJustified(5, QLatin1Char(' '));
}

QString PicturePath(const QString& pic2) {
    return basFile::PictureIn(gKpicDir, pic2);
}

} // namespace DishCard
