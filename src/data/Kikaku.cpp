/*
 * Text helpers for names, specs and grid positions. Character positions in SkipNum are 1-based.
 * SplitNameNum uses SkipNum to find whether the first word is a number word. ParseKikaku decides
 * whether a price text is a unit mark followed by a number, and otherwise joins it into the grade
 * with JoinName. CellScreenPos turns a grid cell's twip geometry into a screen point in twips.
 */
#include "data/Kikaku.h"

#include <cmath>

namespace basSub {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isNum(QChar c) {
    return isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Only the half-width blank separates words; the full-width blank does not.
QString trimBlanks(const QString& s) {
    int b = 0;
    int e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

bool IsNumChar(const QString& c) {
    return c.size() == 1 && isNum(c[0]);
}

void SkipNum(const QString& text, int& pos) {
    // Does nothing unless the character at pos is a digit; otherwise pos ends one past the run of
    // digits, points and commas. For "1,200g" starting at 1, pos ends at 6, the 'g'.
    if (pos < 1 || pos > text.size() || !isDigit(text[pos - 1])) return;
    while (pos <= text.size() && isNum(text[pos - 1]))
        ++pos;
}

void SplitNameNum(const QString& old, QString& name, QString& num) {
    const QString s = trimBlanks(old);
    const int blank = s.indexOf(QLatin1Char(' '));
    const QString head = blank < 0 ? s : s.left(blank);
    const QString rest = blank < 0 ? QString() : s.mid(blank + 1);
    int p = 1;
    SkipNum(head, p);
    bool digit = false;
    // The head counts as a number word only when a digit follows its leading number: "A5 和牛" gives
    // num "A5" and name "和牛", while "120g 牛肉" and a bare "120" stay whole in name.
    for (int i = p - 1; i < head.size() && !digit; ++i)
        digit = isDigit(head[i]);
    if (digit) {
        num = head;
        name = trimBlanks(rest);
    } else {
        num = QString();
        name = s;
    }
}

void ParseKikaku(QString& unit, QString& price, QString& grade) {
    // A unit mark is K, k or @ followed only by digits and points, as "K120" becomes unit "K" and
    // price "120"; a lone "@" qualifies too.
    bool ok = !price.isEmpty() &&
              (price[0] == QLatin1Char('K') || price[0] == QLatin1Char('k') || price[0] == QLatin1Char('@'));
    for (int i = 1; ok && i < price.size(); ++i)
        ok = isDigit(price[i]) || price[i] == QLatin1Char('.');
    if (ok) {
        unit = price.left(1);
        price = price.mid(1);
        return;
    }
    // Any other price is put in front of the grade: price "特選" with grade "A" gives grade "特選 A",
    // and unit and price are emptied.
    grade = JoinName(QString(), price, grade, QString());
    unit = QString();
    price = QString();
}

QString JoinName(const QString& prefix, const QString& a, const QString& b, const QString& suffix) {
    QString r;
    if (a.isEmpty())
        r = b;
    else if (b.isEmpty())
        r = a;
    else
        r = a + QLatin1Char(' ') + b;
    // The prefix is added only to a non-empty join, while the suffix always goes after a blank, or
    // stands alone when the join is empty.
    if (!r.isEmpty() && !prefix.isEmpty()) r = prefix + r;
    if (!suffix.isEmpty()) r = r.isEmpty() ? suffix : r + QLatin1Char(' ') + suffix;
    return r;
}

QPoint CellScreenPos(int cellLeftTw, int cellTopTw, int cellHeightTw, double twipsPerPixelX,
                     double twipsPerPixelY, const QPoint& clientOriginPx) {
    // Twips are turned into pixels, then 5 px right and 2 px below the cell's bottom edge are
    // added along with the client origin. For example, a left of 1500 tw at 15 tw/px gives 105 px
    // plus the origin, and the point is then turned back into twips.
    const long x = std::lround(cellLeftTw / twipsPerPixelX + 5) + clientOriginPx.x();
    const long y = std::lround((cellTopTw + cellHeightTw) / twipsPerPixelY + 2) + clientOriginPx.y();
    return QPoint(static_cast<int>(std::lround(x * twipsPerPixelX)),
                  static_cast<int>(std::lround(y * twipsPerPixelY)));
}

} // namespace basSub
