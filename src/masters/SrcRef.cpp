/*
 * Builds the where-used text lines: each function runs one joined query for a dish or an
 * ingredient ID and formats each result row as one line, in the order the linking rows were stored
 * (their ID). datePart is shared by the two recipe searches and turns a recipe's date or special
 * number into its leading text.
 */
#include "masters/SrcRef.h"

#include "data/Db.h"
#include "data/Fields.h"

namespace SrcRef {

namespace {

// A non-zero SPNO wins over the date, for example 12 gives "[特注] 12"; otherwise the date is shown
// as yyyy/MM/dd.
QString datePart(const QVariant& date, const QVariant& spno) {
    const int n = readLong(spno);
    if (n != 0) return QStringLiteral("[特注] ") + QString::number(n);
    return readDate(date).toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

QStringList RefDish(int kid) {
    QStringList out;
    // The inner joins list a dish row only when its recipe, its recipe kind and the dish row
    // itself all exist.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT RECIPE.DATE, RKIND.DTV, RECIPE.SPNO FROM "
                                          "((RECIPE INNER JOIN DISHORA ON RECIPE.ID = DISHORA.RID) "
                                          "INNER JOIN KMASTER ON DISHORA.KID = KMASTER.ID) "
                                          "INNER JOIN RKIND ON RECIPE.KIND = RKIND.ID "
                                          "WHERE DISHORA.KID = ? ORDER BY DISHORA.ID"),
                           {kid});
    while (q.next())
        out << datePart(q.value(0), q.value(2)) + QStringLiteral(" : ") + readText(q.value(1));
    return out;
}

QStringList RefZaiRecipes(int zid) {
    QStringList out;
    // Each ZAIRYOU line gives one output line, so a recipe using the ingredient in several lines
    // appears that many times.
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT RECIPE.DATE, RKIND.DTV, RECIPE.SPNO, KMASTER.NAME FROM "
                                "KMASTER INNER JOIN (RKIND INNER JOIN (ZAIRYOU INNER JOIN RECIPE ON "
                                "ZAIRYOU.RID = RECIPE.ID) ON RKIND.ID = RECIPE.KIND) "
                                "ON KMASTER.ID = ZAIRYOU.KID WHERE ZAIRYOU.ZID = ? ORDER BY ZAIRYOU.ID"),
                 {zid});
    while (q.next())
        out << datePart(q.value(0), q.value(2)) + QStringLiteral(" : ") + readText(q.value(1)) +
                   QStringLiteral(": ") + readText(q.value(3));
    return out;
}

QStringList RefZaiDishes(int zid) {
    QStringList out;
    // The two class names are told apart by their own names.
    QSqlQuery q = Db::exec(
        QStringLiteral(
            "SELECT KMASTER.NAME, KMASTER.KNO, KKIND.DTV AS KDTV, KKIND2.DTV AS K2DTV, KKIND2.PRFX FROM "
            "(KKIND INNER JOIN KKIND2 ON KKIND.BUN = KKIND2.ID) INNER JOIN "
            "(KZMASTER INNER JOIN KMASTER ON KZMASTER.KID = KMASTER.ID) ON KKIND.ID = KMASTER.BUNRUI "
            "WHERE KZMASTER.ZID = ? ORDER BY KZMASTER.ID"),
        {zid});
    while (q.next())
        out << readText(q.value(3)) + QStringLiteral(" : ") + readText(q.value(2)) + QStringLiteral(" : ") +
                   basSub::IdLabel(readText(q.value(4)), readLong(q.value(1))) + readText(q.value(0));
    return out;
}

} // namespace SrcRef
