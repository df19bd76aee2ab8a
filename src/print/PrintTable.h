#pragma once
// Tables on a print target, as the master lists print them: columns of given
// widths under a header row (its own font size per cell; a line break in a
// caption gives two lines), body cells wrapped at their column and aligned
// per column, a frame and every inner line, rows as high as their tallest
// cell. A table that reaches the bottom margin goes on on a new page under
// its header row again. Every page gets the footer; a page gets the page
// header once a table stands on it.
#include "print/PrintDoc.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Print {

enum CellAlign { CellLeft = 0, CellRight = 1, CellCenter = 2 };

struct TableColumn {
    int widthTwips = 0;
    QString caption;
    double headerPt = 9;
    int align = CellLeft; // body cells, at the top of the cell
};

class TablePrinter {
  public:
    explicit TablePrinter(PrintTarget* target = nullptr) : t_(target) {}
    void SetTarget(PrintTarget* target) { t_ = target; }

    // Twips from the paper's edges; the top and bottom margins hold the page
    // header and footer.
    void SetMargins(int left, int top, int right, int bottom);
    // Three parts "left|centre|right"; "%d" in the footer is the page number.
    void SetHeader(const QString& parts) { header_ = parts; }
    void SetFooter(const QString& parts) { footer_ = parts; }

    // After the target's StartDoc: page 1 with its footer.
    void BeginDoc();
    // Ends the current table and starts a new page.
    void NewPage();
    void StartTable(const QVector<TableColumn>& columns);
    void AddRow(const QStringList& cells);
    void EndTable() { inTable_ = false; }

    bool InTable() const { return inTable_; }
    int Page() const { return page_; }
    int Rows() const { return rows_; }
    int ColumnWidth(int c) const { return c >= 0 && c < cols_.size() ? cols_[c].widthTwips : 0; }

    // Space inside a cell (twips).
    static constexpr int kPadX = 40;
    static constexpr int kPadY = 20;

  private:
    void pageStarted();
    void drawPageHeader();
    void drawParts(const QString& parts, int y, int h);
    void drawHeaderRow();
    int tableWidth() const;
    void drawRowLines(int top, int bottom);
    void nextPage();

    PrintTarget* t_;
    int left_ = 567, top_ = 1440, right_ = 567, bottom_ = 1440;
    QString header_, footer_;
    QVector<TableColumn> cols_;
    bool inTable_ = false;
    bool headerDrawn_ = false;
    int page_ = 0;
    int y_ = 0;
    int rows_ = 0;
    int rowsOnPage_ = 0;
};

} // namespace Print
