#pragma once
// Column layout files of the master lists ("zp1.fmt", "zp2.fmt",
// "kpl1.fmt"): one record of four items per table column, in column order:
// width in whole millimetres, header caption, header font size in points, a
// number not used. Items are separated by commas or line breaks; a text may
// stand between double quotes. CP932.
#include <QString>
#include <QVector>

namespace Print {

struct FmtCol {
    QString caption;
    int widthMm = 0;
    double headerPt = 0;
    double spare = 0;
};

enum class SlashRule {
    Keep,         // a "/" is printed
    FirstToBreak, // the first "/" becomes a line break (CR LF); any further one stays
};

// Reads the first n records of the text. False, with out left as it was,
// when fewer than n records are there or a number item is no number.
bool ParseColumnLayout(const QString& text, int n, SlashRule rule, QVector<FmtCol>& out);
// The same from a file of the program folder; false when it cannot be read.
bool LoadColumnLayout(const QString& fileName, int n, SlashRule rule, QVector<FmtCol>& out);

} // namespace Print
