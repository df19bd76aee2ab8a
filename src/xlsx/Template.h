#pragma once
// Fills the .xlsx templates we author: the first worksheet is found through
// workbook.xml and its relations, defined names are resolved, texts read and
// written (inline strings that keep the cell's style), ranges cleared (values
// go, formats stay), the page from A1 copied further down with its row
// heights and merges, manual row breaks added, and the result saved as a new
// file. The template file itself is never changed.
#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace Xlsx {

struct CellPos {
    int row = 0;
    int col = 0;
};

// Parses "B12" / "$B$12"; nullopt for anything else.
std::optional<CellPos> ParseCellRef(const QString& ref);

class Template {
  public:
    Template();
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    // Reads the template; false with the reason in error().
    bool open(const QString& path);
    const QString& error() const { return error_; }

    // A defined name of one cell on the first worksheet.
    std::optional<CellPos> name(const QString& n) const;
    // The cell's text (shared, inline or a cached string); "" when empty.
    QString text(int row, int col) const;
    // The cell's row height in points; 0 when the row has none of its own.
    double rowHeight(int row) const;

    // Writes a text as an inline string; the cell keeps its style.
    void setText(int row, int col, const QString& text);
    // Removes the values and formulas of the rectangle; styles stay.
    void clear(int r1, int c1, int r2, int c2);
    // Copies A1 to (lastRow, lastCol) (values, styles, merges, row set-up)
    // so that its A1 lands on destRow.
    void copyPage(int lastRow, int lastCol, int destRow);
    void setRowHeight(int row, double points);
    // A manual page break before the row.
    void addRowBreak(int row);

    // Writes the filled workbook to a new file; false with error().
    bool save(const QString& path);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString error_;
};

} // namespace Xlsx
