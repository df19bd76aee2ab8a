#pragma once
// What today's view reads and writes, without widgets: the recipe kinds with
// their logos, one kind's recipe of a day, the name split over two lines, the
// calorie and cost-ratio text and the memo.
#include <QDate>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <utility>

namespace TodayData {

struct Kind {
    int id = 0;
    QString name;
    QString logo; // full path of the logo file; "" for none
};
// Every recipe kind in display order.
QVector<Kind> LoadKinds();

struct DayRecipe {
    int id = 0; // 0: the kind has no recipe that day
    QString name;
    QString memo;
    QString pic;
};
// The kind's recipe on the day (the first when a day holds more than one).
DayRecipe ReadRecipe(int kind, const QDate& day);

// The day shown for d: a Sunday becomes the Monday after it.
QDate ShownDay(const QDate& d);
// "12月14日(月)"
QString DateCaption(const QDate& d);

// The two lines of a recipe name: split at the first half-width space, or,
// only when there is none, at the first full-width one; the second line
// loses its half-width spaces at both ends. Without a space the whole name
// is the first line.
std::pair<QString, QString> SplitName(const QString& name);

// "1067 Kcal / 44.9%": the calories rounded half up, then the cost ratio.
QString CalText(int recipeId);

// Writes the memo of a recipe (lines joined by CR LF); false when the recipe
// is no longer there.
bool SaveMemo(int recipeId, const QString& text);

// The picture of a file, or a null image when it cannot be read or would
// need more than maxPixels pixels. Never shows a message.
QImage LoadPicture(const QString& path, qint64 maxPixels = 40'000'000);
// The recipe picture named by a row, read from Rpic; null when the name is
// not a bare file name there or the file is unreadable.
QImage LoadRecipePicture(const QString& picName);

// Where a picture of size pic sits inside a box: scaled to fit with its
// aspect kept, centred horizontally, at the top.
QRect FitRect(QSize pic, QSize box);

} // namespace TodayData

namespace MemoText {
// Text boxes hold lines joined by "\n"; stored texts join them by CR LF.
QString ToStored(const QString& boxText);
QString ToBox(const QString& stored);
} // namespace MemoText
