#pragma once
// The grid of the windows: a table of text cells addressed by row and
// column, with fixed (caption) rows and columns, colours in the stored colour
// form, fonts, sizes in twips, merged cells, check boxes, pictures, owner
// drawn cells and a value kept beside each cell's text.
//
// Fixed rows and columns stay in place while the cells scroll under them
// (frozen panes drawn by overlay views over the same model), and a column is
// never narrower than its widest text: the width set in twips is the
// minimum, texts are never cut to "…".
//
// Editing: cells are read-only unless made editable. A user's edit runs
// beforeEdit (may cancel; fired for every non-fixed cell so that the owner
// can react to a "start editing" gesture on a read-only cell too), startEdit
// (the editor's start text), validateEdit (may change the text or refuse it:
// the editor then stays open with the typed text) and afterEdit (the new
// text is in place). Escape drops the edit without validation. Only the
// keys that leave a cell end an open edit: Enter, Tab and Backtab, Escape,
// the up and down arrows and the page keys; every other key (modifiers,
// input-method keys, left and right within the text) stays with the editor.
// Focus moving to another control ends it too, unless that control asks for
// no check (a button that leaves the window): the edit then stays open,
// unchecked, until the focus reaches a control of the window that does.
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <functional>
#include <optional>

class QLineEdit;
class GridDelegate;

class Grid : public QTableWidget {
    Q_OBJECT
  public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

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

    // "General" alignment: a cell holding a number (such as "1,558" or
    // "-12.5") shows it to the right, any other text to the left.
    static constexpr Qt::Alignment kAlignGeneral = Qt::AlignVCenter | Qt::AlignJustify | Qt::AlignAbsolute;
    static bool IsNumberText(const QString& t);
    // The alignment the cell's text is drawn with (general resolved).
    Qt::Alignment shownAlignment(int row, int col) const;

    void setCellAlignment(int row, int col, Qt::Alignment a);
    // Also the alignment of the column's cells made later (rows added).
    void setColAlignment(int col, Qt::Alignment a, int fromRow = 0);
    // Colours as stored (red in the low byte; the high bit names a system colour).
    void setCellForeColor(int row, int col, int color);
    void setCellBackColor(int row, int col, int color);
    int cellBackColor(int row, int col) const;
    int cellForeColor(int row, int col) const;
    void setCellFont(int row, int col, const QFont& f);
    // The cell's own font, else the grid's.
    QFont cellFont(int row, int col) const;
    void setCellPicture(int row, int col, const QIcon& icon);
    void setCellData(int row, int col, const QVariant& v);
    QVariant cellData(int row, int col) const;
    void setCellEditable(int row, int col, bool on);
    bool cellEditable(int row, int col) const;
    // Joins cells into one shown cell. Do not mix with the automatic merging
    // below in the same cells.
    void setMerge(int row, int col, int rows, int cols);

    // Automatic merging of equal neighbouring texts: in each column switched
    // on, consecutive non-fixed rows with the same text (the empty text
    // included) show as one cell. Nothing merges while the master switch is
    // off. Texts written later take effect at updateMerges().
    void setMergeCol(int col, bool on);
    bool mergeCol(int col) const;
    void setMergeCells(bool on);
    bool mergeCells() const { return mergeCells_; }
    void updateMerges();

    // A check box in a cell: 0 none, 1 unchecked, 2 checked. The user toggles
    // it by a click on the box or by Space on the current cell
    // (cellCheckChanged); setting it from code raises nothing.
    void setCellChecked(int row, int col, int state);
    int cellChecked(int row, int col) const;

    // A cell's own tooltip wins over the grid's current tooltip text, which
    // the owner usually sets from mouseMoveCell.
    void setCellToolTip(int row, int col, const QString& tip);
    void setToolTipText(const QString& tip);
    QString toolTipText() const { return tipText_; }

    // The cell is painted by draw (background first, then draw over the
    // cell's whole rectangle, its right and bottom grid line included;
    // neither text nor picture). An empty function ends it.
    void setCellOwnerDraw(int row, int col, std::function<void(QPainter*, const QRect&)> draw);

    // Suspends (false) and resumes (true) drawing, for bulk changes.
    void setRedraw(bool on);
    bool redraw() const { return redraw_; }

    // Makes the cell current and opens its editor (an editable cell only);
    // beforeEdit is not asked: the code decided.
    void editCell(int row, int col);
    bool isEditing() const { return !editor_.isNull() && editIndex_.isValid(); }
    // Ends an open edit as Enter does (validateEdit, then afterEdit), for a
    // window that stores its data while an editor may still be open. False
    // when the text is refused and the editor stays open; true without one.
    bool commitEdit();
    QLineEdit* cellEditor() const;
    // An edit is open and its text is no longer the one it started with.
    bool editChanged() const;

    // Whole-row selection of several rows at once (off: single cells).
    void setRowSelection(bool on);
    // The selected non-fixed rows, top to bottom.
    QList<int> selectedRowsInOrder() const;

    void setRowHeightTwips(int row, int twips);
    int rowHeightTwips(int row) const;
    // Width 0 hides the column; its cells keep their texts. The width is the
    // column's least: it widens to its widest text.
    void setColWidthTwips(int col, int twips);
    int colWidthTwips(int col) const;
    // The width a column needs to show each of its texts whole, in pixels
    // (0 for an empty column). Columns fit themselves before the next paint;
    // fitColumns() fits those changed since at once.
    int textWidthNeeded(int col) const;
    void fitColumns();
    // A strip that keeps to its own width: columns wider than their texts
    // give their room to those whose texts need more (no scrolling while the
    // texts fit the width at all). When they do not, the fixed columns'
    // captions give way first: drawn in a smaller type, down to two thirds of
    // their width, before a figure is cut.
    void setKeepWidth(bool on);
    // The font a cell's text is drawn in (a caption given way: smaller).
    QFont shownFont(int row, int col) const;

    // The cell at a point of the viewport as the user sees it: a fixed cell
    // over the scrolled ones.
    QModelIndex indexAt(const QPoint& pos) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    int Row() const { return currentRow(); }
    int Col() const { return currentColumn(); }
    void setRowCol(int row, int col) { setCurrentCell(row, col); }

  signals:
    // The user asks to edit the cell (double-click, F2 or a typed key).
    void beforeEdit(int row, int col, bool* cancel);
    // The editor opens; text (the cell's text) is what it starts with.
    void startEdit(int row, int col, QString* text);
    // The user confirms the edit; text may be changed. cancel refuses it and
    // keeps the editor open with text.
    void validateEdit(int row, int col, QString* text, bool* cancel);
    // A user edit of the cell has been committed (its new text is in place).
    void afterEdit(int row, int col);
    void dblClick(int row, int col);
    // The current cell changed (by the user or by code).
    void rowColChange(int row, int col);
    // The mouse moved onto another cell (-1, -1: off the cells).
    void mouseMoveCell(int row, int col);
    // The user toggled a check box; state as cellChecked.
    void cellCheckChanged(int row, int col, int state);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  protected slots:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    friend class GridDelegate;
    enum class EndHow { Key, FocusLoss };

    QTableWidgetItem* cell(int row, int col);
    const QTableWidgetItem* cellC(int row, int col) const;
    bool valid(int row, int col) const;
    bool fixedCell(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }
    void styleFixed();
    void dropOwnerDrawsOutside();

    // Frozen panes.
    void syncFrozen();
    void placeFrozen();
    void spanCell(int row, int col, int rows, int cols);
    int frozenHeight() const;
    int frozenWidth() const;
    bool cellAtPoint(const QPoint& p, int* row, int* col) const;

    // Column fitting.
    int cellWidthNeeded(int row, int col) const;
    void markFit(int col);
    void markStale(int col);
    void noteText(int row, int col, const QString& old);
    int plainWidth(const QString& t, const QFont& f, bool gridFont) const;
    QFont fitCaptionFont(int col, const QString& t, const QFont& f) const;
    std::optional<QStyleOptionViewItem> shownOption(int row, int col) const;
    Qt::Alignment resolveAlign(Qt::Alignment a, const QString& t) const;
    void frozenNeeded();

    // Editing.
    void editorOpened(QLineEdit* ed, const QModelIndex& index);
    void editorStarting(QLineEdit* ed, const QModelIndex& index);
    bool validateOpen(EndHow how);
    bool finishEdit(EndHow how, QAbstractItemDelegate::EndEditHint hint);
    void cancelEdit();
    // Enter, Tab, Backtab and Escape end (or drop) the open edit; false for
    // any other key.
    bool endEditByKey(int key);
    void closeOpen(QAbstractItemDelegate::EndEditHint hint);
    // The focus left the open editor for a control that asks for no check.
    void endEditLater();
    void focusMoved(QWidget* now);

    // Check boxes.
    QRect checkRect(const QModelIndex& index) const;
    bool onCheckBox(const QPoint& pos, QModelIndex* index) const;
    void toggleCheck(int row, int col);

    std::function<void(QPainter*, const QRect&)> ownerDraw(int row, int col) const;

    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int updating_ = 0;

    GridDelegate* delegate_ = nullptr;

    QList<bool> mergeCols_;
    bool mergeCells_ = false;
    QList<QRect> autoSpans_; // x = col, y = row, height = rows

    QString tipText_;
    int moveRow_ = -1;
    int moveCol_ = -1;
    bool redraw_ = true;
    QHash<quint64, std::function<void(QPainter*, const QRect&)>> ownerDraws_;

    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editIndex_;
    bool validating_ = false;
    bool refused_ = false;
    QString refusedText_;
    QString startText_;
    bool pendingAfterEdit_ = false;
    QMetaObject::Connection endLater_;
    QPersistentModelIndex checkPress_;

    // Frozen panes: fixed rows (scroll sideways with the cells), fixed
    // columns (scroll up and down) and their corner (never scrolls).
    QTableView* frozenTop_ = nullptr;
    QTableView* frozenLeft_ = nullptr;
    QTableView* frozenCorner_ = nullptr;
    QHash<quint64, QSize> spans_; // merges that touch the fixed cells

    QList<int> designWidth_;                    // px per column; -1 unset
    QList<QPair<int, Qt::Alignment>> colAlign_; // first row, alignment; row -1 unset
    QList<bool> fitCols_;
    QList<int> need_; // px the column's texts need; -1 unknown
    bool keepWidth_ = false;
    bool fitPending_ = false;
    mutable QHash<QString, int> widthCache_; // text advance in the grid's font
    int textMargin_ = 3;
};
