#pragma once
// A small model of one worksheet (cells, styles, widths, names, page set-up)
// that is filled in memory and then written as a new workbook with
// libxlsxwriter. Rows and columns count from 1 (column 2 is B).
#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>
#include <cstdint>
#include <map>

namespace Xlsx {

enum class Border : uint8_t { None, Thin, Double };
enum class HAlign : uint8_t { General, Left, Center, Right };
enum Side : int { Left = 0, Top, Right, Bottom };

// Everything a cell's look is made of. A cell's own style replaces its
// row's, so each cell carries its alignment, number format and all its
// borders together.
struct Style {
    QString numFormat; // "" = General
    HAlign align = HAlign::General;
    Border border[4] = {Border::None, Border::None, Border::None, Border::None};
    bool operator==(const Style& o) const;
    bool operator<(const Style& o) const;
};

struct Cell {
    enum class Kind : uint8_t { Empty, Text, Number, Formula };
    Kind kind = Kind::Empty;
    QString text;             // Text: the string; Formula: the A1 formula with "="
    double number = 0;        // Number; Formula: its cached number
    bool cachedText = false;  // Formula: the cached result is a text
    QString cached;           // ... and this is it ("" or "#DIV/0!")
    Style style;
};

// Serial of a day in the workbook's 1900 date system (1899-12-30 is 0).
double DaySerial(const QDate& d);
// The day of a serial (its whole part).
QDate SerialDay(double serial);
// "B12" from row 12, column 2; "B" from column 2.
QString ColName(int col);
QString CellName(int row, int col);
// Width of a text in character units: a full-width character counts two.
int TextWidth(const QString& text);
// A number as a format shows it, for widths and checks: "0", "0.0", "0.00",
// "#,##0", "#,##0.0", "0.0%" and General.
QString FormatNumber(double v, const QString& numFormat);

class Sheet {
  public:
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double v);
    void setDay(int row, int col, const QDate& d) { setNumber(row, col, DaySerial(d)); }
    void setFormula(int row, int col, const QString& formula, double cached);
    void setFormulaText(int row, int col, const QString& formula, const QString& cached);

    // Style changes over a rectangle (cells made where missing).
    void setNumFormat(int r1, int c1, int r2, int c2, const QString& fmt);
    void setAlign(int r1, int c1, int r2, int c2, HAlign a);
    // Every edge and inner line of the rectangle.
    void setGrid(int r1, int c1, int r2, int c2, Border b);
    // One outer edge of the rectangle; the neighbouring cells across it get
    // the same line on their facing side, so both agree.
    void setEdge(int r1, int c1, int r2, int c2, Side side, Border b);

    void setColWidth(int col, double chars) { widths_[col] = chars; }
    // Widths of the columns from the shown texts of their cells from
    // firstRow down (at least the default width), plus a margin.
    void fitColumns(int c1, int c2, int firstRow = 1);
    void setRowHeight(int row, double points) { heights_[row] = points; }
    void defineName(const QString& name, int row, int col);
    // A manual page break before the row.
    void addRowBreak(int row) { breaks_ << row; }
    // A4 portrait at a fixed scale (0 = none set).
    void setPage(int scalePercent) { scale_ = scalePercent; }
    void mergeCells(int r1, int c1, int r2, int c2);

    const Cell* cell(int row, int col) const;
    Cell& at(int row, int col);
    int maxRow() const;
    int maxCol() const;
    double colWidth(int col) const;
    const std::map<int, double>& widths() const { return widths_; }
    const QMap<QString, QPair<int, int>>& names() const { return names_; }

    // Writes a new workbook with this sheet as its only worksheet "Sheet1".
    // Returns "" or the reason it failed.
    QString write(const QString& path) const;

    static constexpr double kDefaultWidth = 8.43;

  private:
    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, double> widths_;
    std::map<int, double> heights_;
    QMap<QString, QPair<int, int>> names_;
    QVector<int> breaks_;
    QVector<std::array<int, 4>> merges_;
    int scale_ = 0;
};

} // namespace Xlsx
