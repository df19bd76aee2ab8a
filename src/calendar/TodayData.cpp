/*
 * Reads and formats what today's view shows: the kinds, one kind's recipe of a day, dates, the
 * split name, calories with cost ratio, the memo, and pictures with their placement. The functions
 * share no state of their own, and each can be called alone. ReadRecipe picks the lowest ID among
 * a kind's recipes on a day. LoadRecipePicture passes the row's name through basFile::PictureIn
 * before LoadPicture's size check. MemoText converts a memo's line breaks between the text box
 * form and the stored form.
 */
#include "calendar/TodayData.h"

#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"

#include <QImageReader>
#include <QSqlQuery>

namespace TodayData {

// The three vectors come back in parallel from GetRKindPicList, and names sets the count;
// ids.value(i) and pics.value(i) give 0 and "" where those vectors are shorter.
QVector<Kind> LoadKinds() {
    QVector<QString> names, pics;
    QVector<int> ids;
    basFile::GetRKindPicList(names, ids, pics);
    QVector<Kind> kinds;
    for (int i = 0; i < names.size(); ++i)
        kinds.push_back({ids.value(i), names[i], pics.value(i)});
    return kinds;
}

DayRecipe ReadRecipe(int kind, const QDate& day) {
    DayRecipe r;
    // The same KIND/DATE match with ORDER BY ID LIMIT 1 as FindRecipe, with the date in
    // basSub::DateLit's form, so both settle on the lowest ID when a day holds more than one.
    QSqlQuery q = Db::exec(
        QStringLiteral(
            "SELECT ID, NAME, MEMOTX, PIC FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID LIMIT 1"),
        {kind, basSub::DateLit(day)});
    // No row leaves r as built: id 0 and empty strings.
    if (!q.next()) return r;
    r.id = readLong(q.value(0));
    r.name = readText(q.value(1));
    r.memo = readText(q.value(2));
    r.pic = readText(q.value(3));
    return r;
}

QDate ShownDay(const QDate& d) {
    return d.dayOfWeek() == Qt::Sunday ? d.addDays(1) : d;
}

QString DateCaption(const QDate& d) {
    // Qt numbers Monday 1 to Sunday 7, so Monday is index 0. An invalid date has day of week 0,
    // which is why it is sent back before the array is read.
    static const char* const kDays[] = {"月", "火", "水", "木", "金", "土", "日"};
    if (!d.isValid()) return QString();
    return QStringLiteral("%1月%2日(%3)")
        .arg(d.month())
        .arg(d.day())
        .arg(QString::fromUtf8(kDays[d.dayOfWeek() - 1]));
}

std::pair<QString, QString> SplitName(const QString& name) {
    qsizetype p = name.indexOf(QLatin1Char(' '));
    if (p < 0) p = name.indexOf(QChar(0x3000));
    if (p < 0) return {name, QString()};
    QString second = name.mid(p + 1);
    // Only half-width spaces are trimmed, only from the second part. "Rice  Soup " gives p 4,
    // second " Soup ", a 1, b 5, so the result is {"Rice", "Soup"}.
    qsizetype a = 0, b = second.size();
    while (a < b && second[a] == QLatin1Char(' '))
        ++a;
    while (b > a && second[b - 1] == QLatin1Char(' '))
        --b;
    return {name.left(p), second.mid(a, b - a)};
}

QString CalText(int recipeId) {
    // Int(c + 0.5) on the exact value: the largest whole number not above it.
    const int64_t raw = basFile::CalcCal(recipeId).raw() + Money::kScale / 2;
    int64_t whole = raw / Money::kScale;
    // Integer division cuts toward zero, so a negative remainder means the quotient sits one above
    // the floor. Scaled -2.7 becomes -2.2 after the half is added, divides to -2, and is lowered
    // to -3.
    if (raw % Money::kScale < 0) --whole;
    return QStringLiteral("%1 Kcal / %2").arg(whole).arg(basGenka::GetGenkaR(recipeId));
}

bool SaveMemo(int recipeId, const QString& text) {
    // update's count of changed rows is 0 when no row has that ID. The text is written as given,
    // so callers pass it through MemoText::ToStored.
    return DbRow(QStringLiteral("RECIPE")).set("MEMOTX", text).update(QStringLiteral("ID = ?"), {recipeId}) >
           0;
}

QImage LoadPicture(const QString& path, qint64 maxPixels) {
    if (path.isEmpty()) return QImage();
    QImageReader reader(path);
    // size() reads only the header. An unknown format or an unreadable file gives an invalid size
    // and a null image.
    const QSize s = reader.size();
    // A header that claims a huge picture is refused before any decoding.
    if (!s.isValid() || qint64(s.width()) * s.height() > maxPixels) return QImage();
    return reader.read();
}

QImage LoadRecipePicture(const QString& picName) {
    // A name PictureIn turns into an empty path comes back as a null image through LoadPicture's
    // empty check.
    return LoadPicture(basFile::PictureIn(gRpicDir, picName));
}

QRect FitRect(QSize pic, QSize box) {
    if (pic.isEmpty() || box.isEmpty()) return QRect();
    // A 400×300 picture in a 200×200 box scales to 200×150 at x 0; a 300×400 picture scales to
    // 150×200 at x 25.
    const QSize s = pic.scaled(box, Qt::KeepAspectRatio);
    // The free width, halved toward zero.
    return QRect(QPoint((box.width() - s.width()) / 2, 0), s);
}

} // namespace TodayData

namespace MemoText {

QString ToStored(const QString& boxText) {
    QString t = boxText;
    // Bringing every break to "\n" first keeps an existing CR LF from becoming CR CR LF:
    // "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QString ToBox(const QString& stored) {
    QString t = stored;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR, not only CR LF, becomes one box line break.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace MemoText
