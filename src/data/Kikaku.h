#pragma once
// Splitting of the one-field grade text of older files into unit,
// price and grade; placement of the grade dialog below a
// grid cell.
#include <QPoint>
#include <QString>

namespace basSub {

// "0"-"9", "." or ",".
bool IsNumChar(const QString& c);
// From a digit at the 1-based position pos, moves pos past the run of number
// characters; otherwise leaves it.
void SkipNum(const QString& text, int& pos);
// Splits off a leading number word ("@120 国産" -> name "国産", number "@120").
void SplitNameNum(const QString& old, QString& name, QString& num);
// A price text of a mark ("K", "k", "@") and digits or points gives the mark
// as unit and the rest as price; any other price text goes back in front of
// the grade and unit and price become "".
void ParseKikaku(QString& unit, QString& price, QString& grade);
QString JoinName(const QString& prefix, const QString& a, const QString& b, const QString& suffix);

// Screen position (twips) 5 px right of a cell's left edge and 2 px below its
// bottom edge; cell geometry in twips relative to the grid's client area,
// origin = the client area's top-left corner in screen pixels.
QPoint CellScreenPos(int cellLeftTw, int cellTopTw, int cellHeightTw, double twipsPerPixelX,
                     double twipsPerPixelY, const QPoint& clientOriginPx);

} // namespace basSub
