#pragma once
// The grid of the windows: a table of text cells addressed by row and
// column, with fixed (caption) rows and columns, colours in the stored colour
// form, fonts, sizes in twips, merged cells, pictures and a value kept beside
// each cell's text. Cells are read-only unless made editable; a finished
// user edit is reported by afterEdit.
#include <QTableWidget>

class Grid : public QTableWidget {
    Q_OBJECT
  public:
    explicit Grid(QWidget* parent = nullptr);

    int Rows() const { return rowCount(); }
    void setRows(int n);
    int Cols() const { return columnCount(); }
    void setCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    // Out-of-range cells read "" and ignore writes.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    void clearCell(int row, int col);

    void setCellAlignment(int row, int col, Qt::Alignment a);
    void setColAlignment(int col, Qt::Alignment a, int fromRow = 0);
    // Colours as stored (red in the low byte; the high bit names a system colour).
    void setCellForeColor(int row, int col, int color);
    void setCellBackColor(int row, int col, int color);
    int cellBackColor(int row, int col) const;
    int cellForeColor(int row, int col) const;
    void setCellFont(int row, int col, const QFont& f);
    void setCellPicture(int row, int col, const QIcon& icon);
    void setCellData(int row, int col, const QVariant& v);
    QVariant cellData(int row, int col) const;
    void setCellEditable(int row, int col, bool on);
    bool cellEditable(int row, int col) const;
    // Joins cells into one shown cell.
    void setMerge(int row, int col, int rows, int cols);

    void setRowHeightTwips(int row, int twips);
    int rowHeightTwips(int row) const;
    void setColWidthTwips(int col, int twips);
    int colWidthTwips(int col) const;

    int Row() const { return currentRow(); }
    int Col() const { return currentColumn(); }
    void setRowCol(int row, int col) { setCurrentCell(row, col); }

  signals:
    // A user edit of the cell has been committed (its new text is in place).
    void afterEdit(int row, int col);

  private:
    QTableWidgetItem* cell(int row, int col);
    const QTableWidgetItem* cellC(int row, int col) const;
    bool valid(int row, int col) const;
    void styleFixed();

    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int updating_ = 0;
};
