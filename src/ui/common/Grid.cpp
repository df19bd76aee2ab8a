/*
 * A table widget addressed by row and column, with fixed rows and columns, owner-drawn cells,
 * check boxes, merges, twips sizes and columns that widen to their texts, plus an edit protocol in
 * which the owner checks a typed text before the grid stores it. GridDelegate sends the editor's
 * keys and focus loss to finishEdit or cancelEdit; validateOpen asks the owner through
 * validateEdit, and closeOpen closes the editor and emits afterEdit. GridFrozen panes share the
 * model and copy the grid's sizes, spans and scroll positions. Widths are fitted later, in
 * fitColumns, after markFit; writes run under Updating so itemChanged reports only user edits.
 */
#include "ui/common/Grid.h"

#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Item roles kept beside Qt's own: the owner's data, the color codes exactly as given (before
// ToQColor), and the row height in twips as set, so each read returns what was written.
constexpr int kRoleData = Qt::UserRole + 1;
constexpr int kRoleBack = Qt::UserRole + 2;
constexpr int kRoleFore = Qt::UserRole + 3;
constexpr int kRoleHeightTwips = Qt::UserRole + 4;
// Color codes in the form ToQColor takes, used as defaults by cellBackColor and cellForeColor for
// a cell with no color of its own.
constexpr int kButtonFace = static_cast<int>(0x8000000Fu);
constexpr int kWindowText = static_cast<int>(0x80000008u);
constexpr int kWindow = static_cast<int>(0x80000005u);

using basSub::Px;

// Packs row and column into one key for spans_ and ownerDraws_, row in the high 32 bits and column
// in the low; row 2, column 5 gives 0x0000000200000005, which syncFrozen and dropOwnerDrawsOutside
// unpack again.
quint64 cellKey(int row, int col) {
    return (quint64(quint32(row)) << 32) | quint32(col);
}

// Counts programmatic changes so that only user edits are reported.
struct Updating {
    int& n;
    // The count is raised for the scope and lowered on any exit, so nested guards stack and an
    // early return still restores it.
    explicit Updating(int& c) : n(c) { ++n; }
    ~Updating() { --n; }
};
} // namespace

// Paints owner-drawn cells and routes the cell editor's keys and focus to
// the grid's edit protocol.
class GridDelegate : public QStyledItemDelegate {
  public:
    // grid_ gives the delegate the grid's alignment, caption fitting, owner drawing and edit
    // calls.
    explicit GridDelegate(Grid* g) : QStyledItemDelegate(g), grid_(g) {}

    // Public door to the protected initStyleOption, so the grid can learn the alignment and font a
    // cell is drawn with (shownOption, checkRect).
    void initOption(QStyleOptionViewItem* opt, const QModelIndex& index) const {
        initStyleOption(opt, index);
    }

  protected:
    // General alignment by the text, and a caption that gave way drawn in
    // the type that fits its column.
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(opt, index);
        // Cells aligned with kAlignGeneral are aligned by content: right for number text, left for
        // any other.
        opt->displayAlignment = grid_->resolveAlign(opt->displayAlignment, opt->text);
        // Only while widths are kept: fitColumns can then squeeze a fixed column below its need,
        // and its caption is drawn smaller instead of being cut.
        if (grid_->keepWidth_ && index.column() < grid_->fixedCols_ && !opt->text.isEmpty()) {
            const QFont f = grid_->fitCaptionFont(index.column(), opt->text, opt->font);
            if (f != opt->font) {
                opt->font = f;
                // The metrics must follow the font, or the style would elide and place the text by
                // the old size.
                opt->fontMetrics = QFontMetrics(f);
            }
        }
    }

  public:
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // An empty function means no owner draw, and the cell is drawn as usual.
        auto draw = grid_->ownerDraw(index.row(), index.column());
        if (!draw) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style draws only background, focus and selection here; text, icon and check box are
        // left to the owner.
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                          QStyleOptionViewItem::HasDisplay);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        // The view gives the cell without its grid line; the owner gets
        // the whole cell, as its measures count it.
        QRect whole = option.rect;
        if (auto* v = qobject_cast<const QTableView*>(w); v && v->showGrid()) whole.adjust(0, 0, 1, 1);
        p->save();
        // The clip keeps whatever the owner draws inside its own cell.
        p->setClipRect(whole);
        draw(p, whole);
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Each editor is a plain frameless line edit; editorOpened makes it the grid's one open
        // editor and clears any earlier refusal.
        auto* ed = new QLineEdit(parent);
        ed->setFrame(false);
        Q_UNUSED(option);
        grid_->editorOpened(ed, index);
        return ed;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Only when the editor opens: later changes of the cell must not
        // overwrite what the user typed.
        if (editor->property("gridStarted").toBool()) return;
        editor->setProperty("gridStarted", true);
        // editorStarting lets the owner replace the starting text and selects it all.
        if (auto* le = qobject_cast<QLineEdit*>(editor)) grid_->editorStarting(le, index);
    }

    // The grid writes the text itself once validation accepts it.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        auto* ed = qobject_cast<QLineEdit*>(obj);
        // Only the grid's current editor is routed; any other line edit gets the default handling.
        if (!ed || ed != grid_->editor_) return QStyledItemDelegate::eventFilter(obj, event);
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // endEditByKey returns true for Enter, Tab, Backtab and Escape, which the editor then
            // never sees; every other key reaches the editor.
            return grid_->endEditByKey(k->key());
        }
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A message box or a popup taking the focus is no end of the
            // edit: focus comes back to the editor when it closes.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
            // Nor is a button that leaves the window: it keeps nothing typed.
            if (!Etext::CausesValidation(QApplication::focusWidget())) {
                // The edit stays open; focusMoved ends it once the focus lands on a control that
                // asks for validation.
                grid_->endEditLater();
                return false;
            }
            // A refusal keeps the editor open and puts the focus back later; false lets the editor
            // still process its own focus loss.
            grid_->finishEdit(Grid::EndHow::FocusLoss, QAbstractItemDelegate::NoHint);
            return false;
        }
        return QStyledItemDelegate::eventFilter(obj, event);
    }

  private:
    Grid* grid_;
};

// A frozen pane: a view of the grid's own model over the top or left edge of
// its viewport that shows the fixed cells, follows the grid's scrolling in
// the one direction it scrolls in, and leaves every mouse event to the grid.
class GridFrozen : public QTableView {
  public:
    enum Kind { Top, Left, Corner };
    // Each pane shows the whole model but placeFrozen sizes it to cover only the fixed rows or
    // columns, so the scrolling cells pass beneath it.
    GridFrozen(Grid* g, Kind k) : QTableView(g), grid_(g), kind_(k) {
        setModel(g->model());
        // A delegate of its own: the grid's one also routes the editor.
        auto* d = new GridDelegate(g);
        d->setParent(this);
        setItemDelegate(d);
        setFocusPolicy(Qt::NoFocus);
        setFont(g->font());
        horizontalHeader()->hide();
        verticalHeader()->hide();
        horizontalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Transparent at widget and viewport, so presses and moves fall through to the grid;
        // Grid::indexAt and cellAtPoint map points through the panes themselves.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
        setWordWrap(g->wordWrap());
        setShowGrid(g->showGrid());
        setGridStyle(g->gridStyle());
        setTextElideMode(g->textElideMode());
        setIconSize(g->iconSize());
        setVerticalScrollMode(g->verticalScrollMode());
        setHorizontalScrollMode(g->horizontalScrollMode());
    }

    // Takes the grid's scroll position in the direction this pane scrolls.
    void follow() {
        // Range before value, since setValue clamps to the range the bar has at that moment.
        auto take = [](QScrollBar* mine, const QScrollBar* theirs) {
            mine->setRange(theirs->minimum(), theirs->maximum());
            mine->setValue(theirs->value());
        };
        // A top pane scrolls only sideways and a left pane only down; the corner stays at its
        // origin in both directions.
        if (kind_ == Top)
            take(horizontalScrollBar(), grid_->horizontalScrollBar());
        else
            horizontalScrollBar()->setValue(0);
        if (kind_ == Left)
            take(verticalScrollBar(), grid_->verticalScrollBar());
        else
            verticalScrollBar()->setValue(0);
        // The same value can mean another offset (the last page of a per-item
        // scroll aligns the last column to the edge): take the grid's own.
        QHeaderView* mine = kind_ == Top ? horizontalHeader() : kind_ == Left ? verticalHeader() : nullptr;
        // For the corner mine is null, so the header chosen here is never used.
        QHeaderView* theirs = kind_ == Top ? grid_->horizontalHeader() : grid_->verticalHeader();
        if (mine && mine->offset() != theirs->offset()) {
            mine->setOffset(theirs->offset());
            viewport()->update();
        }
    }

    // Empty: a pane never scrolls itself to a cell; its position comes only from follow.
    void scrollTo(const QModelIndex&, ScrollHint) override {}

  protected:
    void updateGeometries() override {
        QTableView::updateGeometries();
        // The base call sets the scroll bars' ranges, so the pane follows right after to stay
        // aligned with the grid.
        follow();
    }

  private:
    Grid* grid_;
    Kind kind_;
};

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
    // The item view's horizontal text margin plus one pixel; plainWidth adds it on each side of a
    // text.
    textMargin_ = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    delegate_ = new GridDelegate(this);
    setItemDelegate(delegate_);
    viewport()->setMouseTracking(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Px(240));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click, F2 and any printable key open the editor; Grid::edit filters these and lets
    // the owner cancel through beforeEdit.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Writes made under Updating (updating_ above zero) are the program's own and are not
        // reported.
        if (updating_ == 0) emit afterEdit(it->row(), it->column());
    });
    connect(this, &QTableWidget::currentCellChanged, this, [this](int r, int c, int pr, int pc) {
        // Only a move to a valid cell that differs from the last one is reported, not the clear to
        // -1 during a reset.
        if (r >= 0 && c >= 0 && (r != pr || c != pc)) emit rowColChange(r, c);
    });
    // The frozen panes keep the grid's sizes and scroll positions.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        // Every pane takes the new width; a fixed column changing width also moves the panes'
        // edges.
        for (QTableView* v : {frozenTop_, frozenLeft_, frozenCorner_})
            if (v) v->setColumnWidth(c, size);
        if (c < fixedCols_) placeFrozen();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int size) {
        for (QTableView* v : {frozenTop_, frozenLeft_, frozenCorner_})
            if (v && (v == frozenLeft_ || r < fixedRows_)) v->setRowHeight(r, size);
        if (r < fixedRows_) placeFrozen();
    });
    auto followH = [this] {
        // A scroll can be what first calls for panes, so they are made before they follow.
        frozenNeeded();
        if (frozenTop_) static_cast<GridFrozen*>(frozenTop_)->follow();
    };
    auto followV = [this] {
        frozenNeeded();
        if (frozenLeft_) static_cast<GridFrozen*>(frozenLeft_)->follow();
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, followH);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, followH);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, followV);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, followV);
}

// --- Frozen panes ----------------------------------------------------------

// The panes are made when the cells first scroll away from their start
// (until then the grid shows its fixed cells in place itself) and follow
// later changes of the fixed counts.
void Grid::frozenNeeded() {
    const bool scrolled = verticalScrollBar()->value() > 0 || horizontalScrollBar()->value() > 0;
    const bool have = frozenTop_ || frozenLeft_;
    // Unscrolled and without panes, the fixed cells show in place and no pane is made.
    if (!have && !scrolled) return;
    // The panes already match the fixed counts: nothing to build or remove.
    if (have && bool(frozenTop_) == (fixedRows_ > 0) && bool(frozenLeft_) == (fixedCols_ > 0)) return;
    syncFrozen();
}

void Grid::syncFrozen() {
    // Creates, keeps or deletes one pane; a new one starts with the grid's redraw setting, so it
    // stays unpainted during a batch.
    auto want = [this](QTableView*& v, bool on, GridFrozen::Kind k) {
        if (!on) {
            delete v;
            v = nullptr;
            return;
        }
        if (!v) {
            v = new GridFrozen(this, k);
            v->setUpdatesEnabled(redraw_);
            v->show();
        }
    };
    want(frozenTop_, fixedRows_ > 0, GridFrozen::Top);
    want(frozenLeft_, fixedCols_ > 0, GridFrozen::Left);
    want(frozenCorner_, fixedRows_ > 0 && fixedCols_ > 0, GridFrozen::Corner);
    for (QTableView* v : {frozenTop_, frozenLeft_, frozenCorner_}) {
        if (!v) continue;
        v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        v->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
        for (int c = 0; c < columnCount(); ++c)
            v->setColumnWidth(c, isColumnHidden(c) ? 0 : columnWidth(c));
        // The left pane takes every row's height, the others only the fixed rows that exist.
        const int rows = v == frozenLeft_ ? rowCount() : std::min(fixedRows_, rowCount());
        for (int r = 0; r < rows; ++r)
            v->setRowHeight(r, isRowHidden(r) ? 0 : rowHeight(r));
        v->clearSpans();
        for (auto it = spans_.cbegin(); it != spans_.cend(); ++it) {
            const int r = int(it.key() >> 32), c = int(it.key() & 0xffffffffu);
            // A recorded span is copied only while the grid still has it as recorded.
            if (valid(r, c) && rowSpan(r, c) == it->height() && columnSpan(r, c) == it->width())
                v->setSpan(r, c, it->height(), it->width());
        }
    }
    // The corner is raised over the top and left panes, which both overlap it at the viewport's
    // origin.
    if (frozenCorner_) frozenCorner_->raise();
    placeFrozen();
}

int Grid::frozenHeight() const {
    int h = 0;
    // Counts at most the rows that exist, whatever fixedRows_ says.
    for (int r = 0; r < std::min(fixedRows_, rowCount()); ++r)
        h += rowHeight(r);
    return h;
}

int Grid::frozenWidth() const {
    int w = 0;
    for (int c = 0; c < std::min(fixedCols_, columnCount()); ++c)
        w += columnWidth(c);
    return w;
}

void Grid::placeFrozen() {
    if (!frozenTop_ && !frozenLeft_) return;
    const QRect vg = viewport()->geometry();
    // Each pane is clipped to the viewport; fixed rows of 60 px in a 40 px viewport give a 40 px
    // top pane.
    const int h = std::min(frozenHeight(), vg.height()), w = std::min(frozenWidth(), vg.width());
    // Panes sit over the viewport from its top-left: top across its full width, left down its full
    // height, the corner where the two meet.
    if (frozenTop_) frozenTop_->setGeometry(vg.x(), vg.y(), vg.width(), h);
    if (frozenLeft_) frozenLeft_->setGeometry(vg.x(), vg.y(), w, vg.height());
    if (frozenCorner_) frozenCorner_->setGeometry(vg.x(), vg.y(), w, h);
    for (QTableView* v : {frozenTop_, frozenLeft_})
        if (v) static_cast<GridFrozen*>(v)->follow();
}

void Grid::updateGeometries() {
    QTableWidget::updateGeometries();
    placeFrozen();
}

void Grid::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    placeFrozen();
    // A strip sharing its width shares the new one.
    if (keepWidth_)
        for (int c = 0; c < columnCount(); ++c)
            markFit(c);
}

void Grid::changeEvent(QEvent* e) {
    QTableWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        for (QTableView* v : {frozenTop_, frozenLeft_, frozenCorner_})
            if (v) v->setFont(font());
        // Every text measures anew in the new font.
        widthCache_.clear();
        for (int c = 0; c < columnCount(); ++c)
            markStale(c);
    }
}

void Grid::spanCell(int row, int col, int rows, int cols) {
    setSpan(row, col, rows, cols);
    // A span among the scrolling cells is recorded only when one is already recorded there, so a
    // later reset to 1x1 still reaches the record and the panes.
    if (row >= fixedRows_ && col >= fixedCols_ && !spans_.contains(cellKey(row, col))) return;
    // A 1x1 span is no span: its record is dropped.
    if (rows > 1 || cols > 1)
        spans_.insert(cellKey(row, col), QSize(cols, rows));
    else
        spans_.remove(cellKey(row, col));
    for (QTableView* v : {frozenTop_, frozenLeft_, frozenCorner_})
        if (v) v->setSpan(row, col, rows, cols);
}

bool Grid::cellAtPoint(const QPoint& p, int* row, int* col) const {
    const QTableView* at = this;
    // The corner is tried first since it overlaps both other panes; panes sit at the viewport's
    // origin, so the same point is read in the pane, whose cells do not scroll there.
    for (const QTableView* v : {frozenCorner_, frozenTop_, frozenLeft_})
        if (v && QRect(QPoint(), v->size()).contains(p)) {
            at = v;
            break;
        }
    *row = at->rowAt(p.y());
    *col = at->columnAt(p.x());
    // rowAt and columnAt give -1 beyond the last row or column, which makes this false.
    return *row >= 0 && *col >= 0;
}

QModelIndex Grid::indexAt(const QPoint& pos) const {
    for (const QTableView* v : {frozenCorner_, frozenTop_, frozenLeft_})
        if (v && QRect(QPoint(), v->size()).contains(pos)) return v->indexAt(pos);
    return QTableWidget::indexAt(pos);
}

void Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid()) return;
    // A cell under the fixed rows or columns is hidden: scroll it out.
    if (index.row() >= fixedRows_) {
        const int h = frozenHeight();
        QScrollBar* sb = verticalScrollBar();
        // Per item, the bar backs off one step at a time until the cell's top clears the frozen
        // rows; per pixel, by the whole gap at once. It stops at the minimum, where nothing more
        // can be shown.
        while (sb->value() > sb->minimum() && rowViewportPosition(index.row()) < h)
            sb->setValue(verticalScrollMode() == ScrollPerPixel
                             ? sb->value() - (h - rowViewportPosition(index.row()))
                             : sb->value() - 1);
    }
    if (index.column() >= fixedCols_) {
        const int w = frozenWidth();
        QScrollBar* sb = horizontalScrollBar();
        while (sb->value() > sb->minimum() && columnViewportPosition(index.column()) < w)
            sb->setValue(horizontalScrollMode() == ScrollPerPixel
                             ? sb->value() - (w - columnViewportPosition(index.column()))
                             : sb->value() - 1);
    }
}

bool Grid::valid(int row, int col) const {
    return row >= 0 && col >= 0 && row < rowCount() && col < columnCount();
}

QTableWidgetItem* Grid::cell(int row, int col) {
    if (!valid(row, col)) return nullptr;
    QTableWidgetItem* it = item(row, col);
    // Items are made on first touch; cellC does not make them, so reads may find none.
    if (!it) {
        Updating u(updating_);
        it = new QTableWidgetItem();
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        // Fixed cells are never selectable; others start selectable but not editable until
        // setCellEditable.
        if (row >= fixedRows_ && col >= fixedCols_) f |= Qt::ItemIsSelectable;
        it->setFlags(f);
        const bool colAligned =
            col < colAlign_.size() && colAlign_[col].first >= 0 && row >= colAlign_[col].first;
        it->setTextAlignment(colAligned ? colAlign_[col].second : (Qt::AlignLeft | Qt::AlignVCenter));
        if (row < fixedRows_ || col < fixedCols_) it->setBackground(basSub::ToQColor(kButtonFace, palette()));
        setItem(row, col, it);
    }
    return it;
}

const QTableWidgetItem* Grid::cellC(int row, int col) const {
    return valid(row, col) ? item(row, col) : nullptr;
}

void Grid::setRows(int n) {
    // An edit in a row that goes is dropped, not validated against a line
    // that no longer exists.
    if (editor_ && editIndex_.row() >= std::max(0, n)) cancelEdit();
    Updating u(updating_);
    // Fewer rows can take away a column's widest text, so every column measures again.
    const bool fewer = std::max(0, n) < rowCount();
    setRowCount(std::max(0, n));
    styleFixed();
    // Owner draws of cells that went are dropped, so they do not come back with new rows.
    dropOwnerDrawsOutside();
    if (fewer)
        for (int c = 0; c < columnCount(); ++c)
            markStale(c);
}

void Grid::setCols(int n) {
    if (editor_ && editIndex_.column() >= std::max(0, n)) cancelEdit();
    Updating u(updating_);
    setColumnCount(std::max(0, n));
    // New columns start with no design width and an unknown need (both -1), unmarked for fitting
    // and with no column alignment.
    designWidth_.resize(columnCount(), -1);
    need_.resize(columnCount(), -1);
    fitCols_.resize(columnCount(), false);
    colAlign_.resize(columnCount(), {-1, Qt::Alignment()});
    styleFixed();
    dropOwnerDrawsOutside();
    // Panes that exist take the new column widths and spans at once.
    if (frozenTop_ || frozenLeft_) syncFrozen();
}

void Grid::setFixedRows(int n) {
    fixedRows_ = std::max(0, n);
    styleFixed();
    frozenNeeded();
}

void Grid::setFixedCols(int n) {
    fixedCols_ = std::max(0, n);
    styleFixed();
    frozenNeeded();
}

void Grid::styleFixed() {
    Updating u(updating_);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = cell(r, c);
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            if (fixed) {
                // A fixed cell loses selectable and editable; a background set through
                // setCellBackColor (kRoleBack) is kept.
                it->setFlags(Qt::ItemIsEnabled);
                if (!it->data(kRoleBack).isValid())
                    it->setBackground(basSub::ToQColor(kButtonFace, palette()));
            }
        }
}

QString Grid::TextMatrix(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    return it ? it->text() : QString();
}

void Grid::setTextMatrix(int row, int col, const QString& text) {
    Updating u(updating_);
    QTableWidgetItem* it = cell(row, col);
    if (!it) return;
    const QString old = it->text();
    // The same text writes nothing, so there is no width check either.
    if (old == text) return;
    it->setText(text);
    noteText(row, col, old);
}

void Grid::clearCell(int row, int col) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) {
        const QString old = it->text();
        it->setText(QString());
        it->setData(kRoleData, QVariant());
        noteText(row, col, old);
    }
}

bool Grid::IsNumberText(const QString& t) {
    // Sign, digits with thousands separators, decimal part: as a number is
    // written in the cells, not any text that happens to start with digits.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d*)?\\s*$"));
    return re.match(t).hasMatch();
}

Qt::Alignment Grid::resolveAlign(Qt::Alignment a, const QString& t) const {
    // kAlignGeneral is several bits; only with all of them set is the alignment chosen by content,
    // keeping the vertical part given.
    if ((a & kAlignGeneral) != kAlignGeneral) return a;
    const Qt::Alignment v = a & Qt::AlignVertical_Mask;
    return (IsNumberText(t) ? Qt::AlignRight : Qt::AlignLeft) | v;
}

// The options a cell is drawn with; nullopt for a cell that has no item.
std::optional<QStyleOptionViewItem> Grid::shownOption(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    if (!it) return std::nullopt;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    // Built as the delegate paints, so the alignment and a squeezed caption font match the screen.
    delegate_->initOption(&opt, indexFromItem(it));
    return opt;
}

Qt::Alignment Grid::shownAlignment(int row, int col) const {
    const auto opt = shownOption(row, col);
    return opt ? opt->displayAlignment : Qt::AlignLeft | Qt::AlignVCenter;
}

QFont Grid::shownFont(int row, int col) const {
    const auto opt = shownOption(row, col);
    return opt ? opt->font : font();
}

// The type, at most the cell's own, in which the caption fits its column.
QFont Grid::fitCaptionFont(int col, const QString& t, const QFont& f) const {
    const int room = columnWidth(col);
    if (plainWidth(t, f, false) <= room) return f;
    QFont g = f;
    // A font with no point size starts from 9 pt.
    qreal pt = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
    // The steps stop at 60% of the size, fit or not: from 10 pt, down by 0.25 to 6 pt at the
    // least.
    const qreal least = pt * 0.6;
    while (pt > least) {
        pt -= 0.25;
        g.setPointSizeF(pt);
        if (plainWidth(t, g, false) <= room) break;
    }
    return g;
}

void Grid::setCellAlignment(int row, int col, Qt::Alignment a) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setTextAlignment(a);
}

void Grid::setColAlignment(int col, Qt::Alignment a, int fromRow) {
    if (col < 0 || col >= columnCount()) return;
    // Stored so that cells cell() makes later take it too; existing cells change at once below.
    colAlign_[col] = {std::max(0, fromRow), a};
    for (int r = fromRow; r < rowCount(); ++r)
        setCellAlignment(r, col, a);
}

void Grid::setCellForeColor(int row, int col, int color) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) {
        it->setForeground(basSub::ToQColor(color, palette()));
        it->setData(kRoleFore, color);
    }
}

void Grid::setCellBackColor(int row, int col, int color) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) {
        it->setBackground(basSub::ToQColor(color, palette()));
        it->setData(kRoleBack, color);
    }
}

int Grid::cellBackColor(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    if (it && it->data(kRoleBack).isValid()) return it->data(kRoleBack).toInt();
    // Without a color of its own, a fixed cell reports kButtonFace and any other kWindow.
    return (row < fixedRows_ || col < fixedCols_) ? kButtonFace : kWindow;
}

int Grid::cellForeColor(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    return it && it->data(kRoleFore).isValid() ? it->data(kRoleFore).toInt() : kWindowText;
}

void Grid::setCellFont(int row, int col, const QFont& f) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setFont(f);
    // Another font changes the text's width, so the column measures again.
    markStale(col);
}

void Grid::setCellPicture(int row, int col, const QIcon& icon) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setIcon(icon);
    markStale(col);
}

void Grid::setCellData(int row, int col, const QVariant& v) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setData(kRoleData, v);
}

QVariant Grid::cellData(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    return it ? it->data(kRoleData) : QVariant();
}

void Grid::setCellEditable(int row, int col, bool on) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) {
        Qt::ItemFlags f = it->flags();
        // Editable also makes the cell selectable so the cursor can stand on it; turning it off
        // leaves selectable as it was.
        it->setFlags(on ? (f | Qt::ItemIsEditable | Qt::ItemIsSelectable) : (f & ~Qt::ItemIsEditable));
    }
}

bool Grid::cellEditable(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    return it && (it->flags() & Qt::ItemIsEditable);
}

void Grid::setMerge(int row, int col, int rows, int cols) {
    if (!valid(row, col)) return;
    // Counts below one are taken as one.
    spanCell(row, col, std::max(1, rows), std::max(1, cols));
    // A text across several columns widens none of them.
    if (cols > 1) markStale(col);
}

void Grid::setRowHeightTwips(int row, int twips) {
    if (row < 0 || row >= rowCount()) return;
    // At least one pixel, so a small twips value never hides the row.
    setRowHeight(row, std::max(1, Px(twips)));
    if (QTableWidgetItem* it = cell(row, 0)) {
        Updating u(updating_);
        // Kept on the row's column-0 item so rowHeightTwips returns the value set, not one rebuilt
        // from pixels.
        it->setData(kRoleHeightTwips, twips);
    }
}

int Grid::rowHeightTwips(int row) const {
    const QTableWidgetItem* it = cellC(row, 0);
    if (it && it->data(kRoleHeightTwips).isValid()) return it->data(kRoleHeightTwips).toInt();
    // Without a stored value the height is rebuilt at 15 twips per pixel.
    return rowHeight(row) * 15;
}

void Grid::setColWidthTwips(int col, int twips) {
    if (col < 0 || col >= columnCount()) return;
    // Zero or less hides the column and leaves its design width for when it shows again.
    if (twips <= 0) {
        setColumnHidden(col, true);
        return;
    }
    designWidth_[col] = std::max(1, Px(twips));
    setColumnHidden(col, false);
    setColumnWidth(col, designWidth_[col]);
    markFit(col);
}

int Grid::colWidthTwips(int col) const {
    // Hidden columns report 0, as setColWidthTwips hides them.
    if (col < 0 || col >= columnCount() || isColumnHidden(col)) return 0;
    return columnWidth(col) * 15;
}

QFont Grid::cellFont(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    if (it && it->data(Qt::FontRole).isValid()) return it->font();
    return font();
}

// --- Column fitting --------------------------------------------------------

// The column width that shows the cell's content whole: the text with the
// item view's margins and the grid line (plus a pixel for the text layout's
// rounding), or the delegate's own measure with a picture or a check box.
int Grid::cellWidthNeeded(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    if (!it) return 0;
    const int line = showGrid() ? 1 : 0;
    // A picture or check box is measured by the delegate's size hint, which includes it.
    if (it->data(Qt::DecorationRole).isValid() || it->data(Qt::CheckStateRole).isValid()) {
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        return delegate_->sizeHint(opt, indexFromItem(it)).width() + line + 1;
    }
    const QString t = it->text();
    if (t.isEmpty()) return 0;
    const bool ownFont = it->data(Qt::FontRole).isValid();
    // Only a text in the grid's own font goes through the width cache; a cell font of its own is
    // measured each time.
    return plainWidth(t, ownFont ? it->font() : font(), !ownFont);
}

// A text's column width in a font, without picture or check box.
int Grid::plainWidth(const QString& t, const QFont& f, bool gridFont) const {
    // Margins on both sides, the grid line and one pixel for rounding: textMargin_ 3 with grid
    // lines adds 8 px.
    const int extra = 2 * textMargin_ + (showGrid() ? 1 : 0) + 1;
    if (gridFont) {
        // Figures and names repeat down a column and across refills.
        auto hit = widthCache_.constFind(t);
        if (hit != widthCache_.cend()) return *hit + extra;
    }
    const QFontMetricsF fm(f);
    qreal w = 0;
    // A multi-line text takes the width of its widest line.
    for (const QString& l : t.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(l));
    const int px = int(std::ceil(w));
    if (gridFont) {
        // The cache is emptied whole once it passes 20000 texts, which bounds it over long use.
        if (widthCache_.size() > 20000) widthCache_.clear();
        widthCache_.insert(t, px);
    }
    return px + extra;
}

int Grid::textWidthNeeded(int col) const {
    if (col < 0 || col >= columnCount()) return 0;
    int need = 0;
    for (int r = 0; r < rowCount(); ++r) {
        // A cell spanning columns is skipped: its text widens no single column.
        if (columnSpan(r, col) > 1) continue;
        need = std::max(need, cellWidthNeeded(r, col));
    }
    return need;
}

// Texts are measured once a batch of changes is done (before the next
// paint, or at once through fitColumns), not at every write.
void Grid::markFit(int col) {
    // A column already marked is not marked again; one timer serves every column marked before it
    // fires.
    if (col < 0 || col >= fitCols_.size() || fitCols_[col]) return;
    fitCols_[col] = true;
    if (fitPending_) return;
    fitPending_ = true;
    // Runs on the next event loop turn unless a paint calls fitColumns first, after which
    // fitPending_ makes the timer's call return at once.
    QTimer::singleShot(0, this, [this] { fitColumns(); });
}

// The column's widest text may have gone: measure it all again.
void Grid::markStale(int col) {
    if (col < 0 || col >= need_.size()) return;
    need_[col] = -1;
    markFit(col);
}

// A cell's text changed from old: a wider one raises the column's need at
// once; the widest one going makes the column measure itself again.
void Grid::noteText(int row, int col, const QString& old) {
    // With the need unknown a full measure is due anyway.
    if (need_[col] < 0) {
        markFit(col);
        return;
    }
    const int now = cellWidthNeeded(row, col);
    // Only an unspanned cell raises the need, the rule textWidthNeeded keeps too.
    if (now > need_[col] && columnSpan(row, col) == 1) {
        need_[col] = now;
        markFit(col);
    }
    if (old.isEmpty()) return;
    const QTableWidgetItem* it = item(row, col);
    const bool ownFont = it && it->data(Qt::FontRole).isValid();
    // An old text as wide as the need may have been the widest: need 80, old text 80, new 50, so
    // the column measures again.
    if (plainWidth(old, ownFont ? it->font() : font(), !ownFont) >= need_[col]) markStale(col);
}

void Grid::setKeepWidth(bool on) {
    keepWidth_ = on;
    for (int c = 0; c < columnCount(); ++c)
        markFit(c);
}

void Grid::fitColumns() {
    // A call after the work is done (the timer after a paint) returns at once.
    if (!fitPending_) return;
    fitPending_ = false;
    auto designOf = [this](int c) {
        // A column with no design width takes the header's default width.
        return designWidth_[c] > 0 ? designWidth_[c] : horizontalHeader()->defaultSectionSize();
    };
    if (keepWidth_) {
        // Every shown column at once: the texts' needs, and what is left of
        // the width shared out as the design widths share it.
        QList<int> cols;
        int sumNeed = 0, sumDesign = 0, sumWide = 0;
        for (int c = 0; c < columnCount(); ++c) {
            fitCols_[c] = false;
            if (isColumnHidden(c)) continue;
            if (need_[c] < 0) need_[c] = textWidthNeeded(c);
            const int design = designOf(c);
            cols << c;
            sumNeed += need_[c];
            sumDesign += design;
            sumWide += std::max(design, need_[c]);
        }
        const int avail = viewport()->width();
        // Captions give way before figures: what the texts need beyond the
        // width comes off the fixed columns, down to two thirds of their
        // need (their texts are then drawn smaller to fit, see the delegate).
        QHash<int, int> need;
        for (int c : cols)
            need[c] = need_[c];
        for (int i = 0; i < cols.size() && sumNeed > avail; ++i) {
            const int c = cols[i];
            if (c >= fixedCols_) continue;
            // Each fixed column gives at most a third of its need, in column order, until the
            // total fits: with needs 90 and 60 and 40 too many, the first gives 30, the second 10.
            const int give = std::min(sumNeed - avail, need[c] / 3);
            need[c] -= give;
            sumNeed -= give;
        }
        int left = avail - sumNeed;
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            const int design = designOf(c);
            int w = std::max(design, need[c]);
            // Only when the wider widths overflow and the needs fit: each column gets its need
            // plus a share of the rest by design width, the last taking what remains. Width 300,
            // needs 150 and 100, designs 100 and 200: 50 left, the first gets 166, the second 134.
            if (sumWide > avail && left >= 0 && sumDesign > 0) {
                const int share =
                    i + 1 == cols.size() ? left : int(qint64(avail - sumNeed) * design / sumDesign);
                w = need[c] + std::min(share, left);
                left -= w - need[c];
            }
            if (w != columnWidth(c)) setColumnWidth(c, w);
        }
        return;
    }
    // Without kept widths only marked columns are fitted, each to the wider of its design and its
    // need, so none goes below its design width.
    for (int c = 0; c < fitCols_.size(); ++c) {
        if (!fitCols_[c]) continue;
        fitCols_[c] = false;
        if (c >= columnCount() || isColumnHidden(c)) continue;
        const int design = designOf(c);
        if (need_[c] < 0) need_[c] = textWidthNeeded(c);
        const int w = std::max(design, need_[c]);
        if (w != columnWidth(c)) setColumnWidth(c, w);
    }
}

// --- Merging ---------------------------------------------------------------

void Grid::setMergeCol(int col, bool on) {
    if (col < 0) return;
    // The flags grow to reach col, new columns off.
    if (mergeCols_.size() <= col) mergeCols_.resize(col + 1, false);
    if (mergeCols_[col] == on) return;
    mergeCols_[col] = on;
    // Spans are rebuilt only while merging is on.
    if (mergeCells_) updateMerges();
}

bool Grid::mergeCol(int col) const {
    return col >= 0 && col < mergeCols_.size() && mergeCols_[col];
}

void Grid::setMergeCells(bool on) {
    mergeCells_ = on;
    updateMerges();
}

void Grid::updateMerges() {
    // Spans made here before are undone first, and only those still spanning; spans the owner set
    // elsewhere stay.
    for (const QRect& s : std::as_const(autoSpans_)) {
        const int r = s.y(), c = s.x();
        if (valid(r, c) && (rowSpan(r, c) > 1 || columnSpan(r, c) > 1)) spanCell(r, c, 1, 1);
    }
    autoSpans_.clear();
    if (!mergeCells_) return;
    const int rows = rowCount();
    for (int c = 0; c < std::min<int>(columnCount(), mergeCols_.size()); ++c) {
        if (!mergeCols_[c]) continue;
        // Fixed rows never merge: runs start below them.
        int r = fixedRows_;
        while (r < rows) {
            const QString t = TextMatrix(r, c);
            int e = r + 1;
            // A run is consecutive rows of equal text, empty text included: A, A, B, A gives one
            // span of two, then two single cells.
            while (e < rows && TextMatrix(e, c) == t)
                ++e;
            if (e - r > 1) {
                spanCell(r, c, e - r, 1);
                autoSpans_.append(QRect(c, r, 1, e - r));
            }
            r = e;
        }
    }
}

// --- Check boxes -----------------------------------------------------------

void Grid::setCellChecked(int row, int col, int state) {
    Updating u(updating_);
    QTableWidgetItem* it = cell(row, col);
    if (!it) return;
    // 1 is unchecked, 2 checked, anything else removes the box; cellChecked reads back the same
    // codes, with 0 for no box.
    if (state == 1)
        it->setData(Qt::CheckStateRole, Qt::Unchecked);
    else if (state == 2)
        it->setData(Qt::CheckStateRole, Qt::Checked);
    else
        it->setData(Qt::CheckStateRole, QVariant());
    // A box changes the cell's width need.
    markStale(col);
}

int Grid::cellChecked(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    if (!it) return 0;
    const QVariant v = it->data(Qt::CheckStateRole);
    if (!v.isValid()) return 0;
    return v.toInt() == Qt::Unchecked ? 1 : 2;
}

QRect Grid::checkRect(const QModelIndex& index) const {
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    // Built as the delegate draws, so the hit area is the indicator as drawn.
    opt.rect = visualRect(index);
    delegate_->initOption(&opt, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

bool Grid::onCheckBox(const QPoint& pos, QModelIndex* index) const {
    const QModelIndex idx = indexAt(pos);
    // Fixed cells and cells without a box never toggle.
    if (!idx.isValid() || fixedCell(idx.row(), idx.column()) || cellChecked(idx.row(), idx.column()) == 0)
        return false;
    if (!checkRect(idx).contains(pos)) return false;
    if (index) *index = idx;
    return true;
}

void Grid::toggleCheck(int row, int col) {
    const int state = cellChecked(row, col) == 2 ? 1 : 2;
    setCellChecked(row, col, state);
    // Emitted after the state is written, with the new code.
    emit cellCheckChanged(row, col, state);
}

// --- Tooltips, owner drawing, redraw ---------------------------------------

void Grid::setCellToolTip(int row, int col, const QString& tip) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setToolTip(tip);
}

void Grid::setToolTipText(const QString& tip) {
    // tipText_ is shown where the cell under the pointer has no tip of its own.
    tipText_ = tip;
    // A tip already showing follows at once, as the owner sets it on a move.
    if (QToolTip::isVisible() && !tip.isEmpty()) QToolTip::showText(QCursor::pos(), tip, viewport());
}

void Grid::setCellOwnerDraw(int row, int col, std::function<void(QPainter*, const QRect&)> draw) {
    if (!valid(row, col)) return;
    if (draw)
        ownerDraws_.insert(cellKey(row, col), std::move(draw));
    else
        ownerDraws_.remove(cellKey(row, col));
    cell(row, col);
    // Only the cell repaints, and only while redraw is on.
    if (redraw_) viewport()->update(visualRect(model()->index(row, col)));
}

std::function<void(QPainter*, const QRect&)> Grid::ownerDraw(int row, int col) const {
    // With no owner draw at all, returns an empty function without looking up a key.
    if (ownerDraws_.isEmpty()) return {};
    return ownerDraws_.value(cellKey(row, col));
}

void Grid::dropOwnerDrawsOutside() {
    for (auto it = ownerDraws_.begin(); it != ownerDraws_.end();) {
        const int r = int(it.key() >> 32), c = int(it.key() & 0xffffffffu);
        // Keeps entries whose cell still exists; erase returns the next entry.
        if (valid(r, c))
            ++it;
        else
            it = ownerDraws_.erase(it);
    }
}

void Grid::setRedraw(bool on) {
    // The same setting again changes nothing.
    if (redraw_ == on) return;
    redraw_ = on;
    // Off suspends painting of the grid and every pane; on repaints them all at once.
    viewport()->setUpdatesEnabled(on);
    for (QTableView* v : {frozenTop_, frozenLeft_, frozenCorner_})
        if (v) {
            v->setUpdatesEnabled(on);
            if (on) v->viewport()->update();
        }
    if (on) viewport()->update();
}

// --- Selection -------------------------------------------------------------

void Grid::setRowSelection(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Row selection allows several rows, cell selection only one cell.
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> Grid::selectedRowsInOrder() const {
    QSet<int> rows;
    // Fixed rows are left out, and a row is counted once however many of its cells are selected;
    // the list is ascending.
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (i.row() >= fixedRows_) rows.insert(i.row());
    QList<int> out(rows.begin(), rows.end());
    std::sort(out.begin(), out.end());
    return out;
}

// --- Editing ---------------------------------------------------------------

QLineEdit* Grid::cellEditor() const {
    return editor_.data();
}

void Grid::editCell(int row, int col) {
    if (!valid(row, col)) return;
    setCurrentCell(row, col);
    // The cursor moves even to a cell that cannot be edited; the editor opens only on an editable
    // one, without beforeEdit.
    if (cellEditable(row, col)) QAbstractItemView::edit(model()->index(row, col));
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // An invalid index or an editor already open gets Qt's handling unchanged.
    if (!index.isValid() || editor_) return QTableWidget::edit(index, trigger, event);
    const bool userAsks =
        (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed) &&
        (editTriggers() & trigger);
    // Edits the program opens itself pass no user trigger and skip beforeEdit.
    if (!userAsks) return QTableWidget::edit(index, trigger, event);
    if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // A key that types no visible character (an arrow, a Ctrl combination) opens no editor;
        // false leaves the key to the view.
        if (t.isEmpty() || !t.at(0).isPrint()) return false;
    }
    const int r = index.row(), c = index.column();
    // Fixed cells never edit.
    if (fixedCell(r, c)) return false;
    bool cancel = false;
    emit beforeEdit(r, c, &cancel);
    if (cancel) return true; // handled: no key search, no editor
    return QTableWidget::edit(index, trigger, event);
}

Grid::~Grid() {
    // Focus changes while the widget goes must not reach it.
    disconnect(endLater_);
}

void Grid::editorOpened(QLineEdit* ed, const QModelIndex& index) {
    editor_ = ed;
    editIndex_ = index;
    // A new editor starts with no refusal and nothing to report.
    refused_ = false;
    refusedText_.clear();
    pendingAfterEdit_ = false;
}

void Grid::editorStarting(QLineEdit* ed, const QModelIndex& index) {
    QString text = TextMatrix(index.row(), index.column());
    // The owner may change the starting text; startText_ keeps what the editor showed, for
    // editChanged.
    emit startEdit(index.row(), index.column(), &text);
    ed->setText(text);
    ed->selectAll();
    startText_ = text;
}

bool Grid::editChanged() const {
    return isEditing() && editor_->text() != startText_;
}

void Grid::endEditLater() {
    // One connection at a time; focusMoved drops it.
    if (endLater_) return;
    endLater_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

// The edit left open by a button that leaves the window ends once the focus
// reaches a control of the window that asks for checks, as a focus move
// there would have ended it; back in its editor, it simply goes on.
void Grid::focusMoved(QWidget* now) {
    if (editor_ && now != editor_) {
        // The focus going nowhere, to another window or to a control that does not ask for
        // validation keeps the edit waiting.
        if (!now || now->window() != window() || !Etext::CausesValidation(now)) return;
    }
    // Dropped also when the focus is back in the editor, where the edit simply goes on.
    disconnect(endLater_);
    if (editor_ && now != editor_) finishEdit(EndHow::FocusLoss, QAbstractItemDelegate::NoHint);
}

bool Grid::validateOpen(EndHow how) {
    if (!editor_) return true;
    if (!editIndex_.isValid()) {
        // Its cell is gone (rows removed): the view drops the editor.
        editor_.clear();
        return true;
    }
    if (validating_) return false; // the focus left during the validation itself
    QString text = editor_->text();
    // The same refused text losing focus again is refused without asking the owner again.
    if (refused_ && how == EndHow::FocusLoss && text == refusedText_) return false;
    const int r = editIndex_.row(), c = editIndex_.column();
    bool cancel = false;
    validating_ = true;
    // The owner may rewrite the text, whose final value is what gets stored, or set cancel to
    // refuse it.
    emit validateEdit(r, c, &text, &cancel);
    validating_ = false;
    if (!editor_) return true; // the editor went with its cell meanwhile
    if (cancel) {
        refused_ = true;
        refusedText_ = text;
        // A rewritten text shows in the editor, so the text refused is the text the user sees.
        if (editor_->text() != text) editor_->setText(text);
        QPointer<QLineEdit> ed = editor_;
        // The focus returns on the next event loop turn, after the focus change under way; the
        // QPointer skips this if the editor has gone.
        QTimer::singleShot(0, this, [ed] {
            if (ed) ed->setFocus();
        });
        return false;
    }
    refused_ = false;
    {
        Updating u(updating_);
        // Stored under Updating, so itemChanged does not report it; afterEdit comes from closeOpen
        // once the editor is closed.
        if (QTableWidgetItem* it = cell(r, c)) it->setText(text);
    }
    pendingAfterEdit_ = true;
    return true;
}

void Grid::closeOpen(QAbstractItemDelegate::EndEditHint hint) {
    QWidget* ed = editor_.data();
    const int r = editIndex_.row(), c = editIndex_.column();
    const bool after = pendingAfterEdit_;
    // State is cleared before Qt closes the editor, so any call reaching this grid's closeEditor
    // or commitData for it meanwhile no longer matches editor_.
    editor_.clear();
    editIndex_ = QPersistentModelIndex();
    pendingAfterEdit_ = false;
    refused_ = false;
    const bool step =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    if (ed && r >= 0) QTableWidget::closeEditor(ed, step ? QAbstractItemDelegate::NoHint : hint);
    if (after && r >= 0) emit afterEdit(r, c);
    // Stops when the owner opened another editor from afterEdit.
    if (!step || r < 0 || editor_) return;
    // Tab and Backtab go on only once the owner has taken the edit, and not
    // where it has moved the cursor itself: a next editor opened before
    // would be confirmed by that move with a text nobody typed.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if (!tabKeyNavigation()) {
        // The owner lets Tab leave the grid from here.
        focusNextPrevChild(next);
        return;
    }
    if (currentRow() != r || currentColumn() != c) return;
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!to.isValid()) return;
    setCurrentIndex(to);
    // The next cell's editor opens only if it is editable; otherwise the cursor just moves there.
    if (to.flags() & Qt::ItemIsEditable) QAbstractItemView::edit(to);
}

bool Grid::finishEdit(EndHow how, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor_) return true;
    // False when the owner refused: the editor stays open with its text.
    if (!validateOpen(how)) return false;
    closeOpen(hint);
    return true;
}

bool Grid::commitEdit() {
    // Ends as by a key, so a refused text is asked again even if unchanged.
    return finishEdit(EndHow::Key, QAbstractItemDelegate::NoHint);
}

void Grid::cancelEdit() {
    if (!editor_) return;
    // Nothing is stored or reported; RevertModelCache tells Qt to discard the editor's content.
    pendingAfterEdit_ = false;
    closeOpen(QAbstractItemDelegate::RevertModelCache);
}

bool Grid::endEditByKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEdit(EndHow::Key, QAbstractItemDelegate::NoHint);
        return true;
    case Qt::Key_Tab:
        finishEdit(EndHow::Key, QAbstractItemDelegate::EditNextItem);
        return true;
    case Qt::Key_Backtab:
        finishEdit(EndHow::Key, QAbstractItemDelegate::EditPreviousItem);
        return true;
    case Qt::Key_Escape:
        cancelEdit();
        return true;
    default:
        return false;
    }
}

void Grid::commitData(QWidget* editor) {
    // Qt's commit of this editor becomes a validation: on acceptance the text is stored, on
    // refusal nothing changes.
    if (editor && editor == editor_.data()) {
        validateOpen(EndHow::FocusLoss);
        return;
    }
    QTableWidget::commitData(editor);
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor && editor == editor_.data()) {
        if (refused_ || validating_) return; // stays open with the typed text
        closeOpen(hint);
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}

// --- Events ----------------------------------------------------------------

void Grid::keyPressEvent(QKeyEvent* e) {
    if (editor_) {
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Keys that leave the cell end the edit before moving.
            if (!finishEdit(EndHow::Key, QAbstractItemDelegate::NoHint)) {
                e->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            // The editor's own handling, for when the grid itself has the
            // focus while its editor is open.
            endEditByKey(e->key());
            e->accept();
            return;
        default:
            // Anything else the editor left alone (a bare Shift or Ctrl, the
            // input method's keys, a function key) is no end of the edit:
            // ending here would store half a text and send the rest of it
            // into the next row. It goes on to the window as from any box.
            e->ignore();
            return;
        }
    } else if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        // Space toggles the current cell's box when the grid itself has the focus and no editor is
        // open.
        const int r = currentRow(), c = currentColumn();
        if (valid(r, c) && !fixedCell(r, c) && cellChecked(r, c) != 0) {
            toggleCheck(r, c);
            e->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(e);
}

void Grid::mousePressEvent(QMouseEvent* e) {
    if (editor_) {
        // Normally the editor's focus loss has already ended the edit.
        if (!finishEdit(EndHow::FocusLoss, QAbstractItemDelegate::NoHint)) {
            e->accept();
            return;
        }
    }
    QModelIndex idx;
    // The box pressed is remembered; the toggle waits for a release over the same box.
    checkPress_ = (e->button() == Qt::LeftButton && onCheckBox(e->position().toPoint(), &idx))
                      ? QPersistentModelIndex(idx)
                      : QPersistentModelIndex();
    QTableWidget::mousePressEvent(e);
}

void Grid::mouseReleaseEvent(QMouseEvent* e) {
    QModelIndex idx;
    const bool toggle = e->button() == Qt::LeftButton && checkPress_.isValid() &&
                        onCheckBox(e->position().toPoint(), &idx) && idx == checkPress_;
    checkPress_ = QPersistentModelIndex();
    QTableWidget::mouseReleaseEvent(e);
    // Toggled after Qt's release handling, so the release's own selection change comes first.
    if (toggle) toggleCheck(idx.row(), idx.column());
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e) {
    QModelIndex idx;
    if (e->button() == Qt::LeftButton && onCheckBox(e->position().toPoint(), &idx)) {
        // The second click of a double-click on a box toggles it again.
        checkPress_ = idx;
        e->accept();
        return;
    }
    // While editing, a double click neither opens another editor nor emits dblClick.
    if (editor_) {
        e->accept();
        return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    QTableWidget::mouseDoubleClickEvent(e);
    // The cell is the one under the pointer, taken before Qt's handling.
    if (at.isValid() && e->button() == Qt::LeftButton) emit dblClick(at.row(), at.column());
}

void Grid::mouseMoveEvent(QMouseEvent* e) {
    int r = -1, c = -1;
    // A point outside every cell reports -1, -1.
    if (!cellAtPoint(e->position().toPoint(), &r, &c)) r = c = -1;
    // Emitted only when the cell under the pointer changes, not on every move.
    if (r != moveRow_ || c != moveCol_) {
        moveRow_ = r;
        moveCol_ = c;
        emit mouseMoveCell(r, c);
    }
    QTableWidget::mouseMoveEvent(e);
}

bool Grid::viewportEvent(QEvent* e) {
    // Columns take their widths before the cells are drawn.
    if (e->type() == QEvent::Paint && fitPending_) fitColumns();
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const QModelIndex idx = indexAt(he->pos());
        // A cell with a tip of its own gets Qt's tip; any other shows tipText_, or no tip when it
        // is empty.
        if (idx.isValid() && !idx.data(Qt::ToolTipRole).toString().isEmpty())
            return QTableWidget::viewportEvent(e);
        if (!tipText_.isEmpty())
            QToolTip::showText(he->globalPos(), tipText_, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    // Leaving the viewport reports -1, -1 once.
    if (e->type() == QEvent::Leave && (moveRow_ >= 0 || moveCol_ >= 0)) {
        moveRow_ = moveCol_ = -1;
        emit mouseMoveCell(-1, -1);
    }
    return QTableWidget::viewportEvent(e);
}
