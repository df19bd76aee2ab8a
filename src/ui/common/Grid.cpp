#include "ui/common/Grid.h"

#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr int kRoleData = Qt::UserRole + 1;
constexpr int kRoleBack = Qt::UserRole + 2;
constexpr int kRoleFore = Qt::UserRole + 3;
constexpr int kRoleHeightTwips = Qt::UserRole + 4;
constexpr int kButtonFace = static_cast<int>(0x8000000Fu);
constexpr int kWindowText = static_cast<int>(0x80000008u);
constexpr int kWindow = static_cast<int>(0x80000005u);

using basSub::Px;

// Counts programmatic changes so that only user edits are reported.
struct Updating {
    int& n;
    explicit Updating(int& c) : n(c) { ++n; }
    ~Updating() { --n; }
};
} // namespace

// Paints owner-drawn cells and routes the cell editor's keys and focus to
// the grid's edit protocol.
class GridDelegate : public QStyledItemDelegate {
  public:
    explicit GridDelegate(Grid* g) : QStyledItemDelegate(g), grid_(g) {}

    void initOption(QStyleOptionViewItem* opt, const QModelIndex& index) const {
        initStyleOption(opt, index);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto draw = grid_->ownerDraw(index.row(), index.column());
        if (!draw) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                          QStyleOptionViewItem::HasDisplay);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        p->save();
        p->setClipRect(option.rect);
        draw(p, option.rect);
        p->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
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
        if (auto* le = qobject_cast<QLineEdit*>(editor)) grid_->editorStarting(le, index);
    }

    // The grid writes the text itself once validation accepts it.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        auto* ed = qobject_cast<QLineEdit*>(obj);
        if (!ed || ed != grid_->editor_) return QStyledItemDelegate::eventFilter(obj, event);
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                grid_->finishEdit(Grid::EndHow::Key, QAbstractItemDelegate::NoHint);
                return true;
            case Qt::Key_Tab:
                grid_->finishEdit(Grid::EndHow::Key, QAbstractItemDelegate::EditNextItem);
                return true;
            case Qt::Key_Backtab:
                grid_->finishEdit(Grid::EndHow::Key, QAbstractItemDelegate::EditPreviousItem);
                return true;
            case Qt::Key_Escape:
                grid_->cancelEdit();
                return true;
            default:
                return false;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A message box or a popup taking the focus is no end of the
            // edit: focus comes back to the editor when it closes.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
            grid_->finishEdit(Grid::EndHow::FocusLoss, QAbstractItemDelegate::NoHint);
            return false;
        }
        return QStyledItemDelegate::eventFilter(obj, event);
    }

  private:
    Grid* grid_;
};

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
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
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (updating_ == 0) emit afterEdit(it->row(), it->column());
    });
    connect(this, &QTableWidget::currentCellChanged, this, [this](int r, int c, int pr, int pc) {
        if (r >= 0 && c >= 0 && (r != pr || c != pc)) emit rowColChange(r, c);
    });
}

bool Grid::valid(int row, int col) const {
    return row >= 0 && col >= 0 && row < rowCount() && col < columnCount();
}

QTableWidgetItem* Grid::cell(int row, int col) {
    if (!valid(row, col)) return nullptr;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        Updating u(updating_);
        it = new QTableWidgetItem();
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if (row >= fixedRows_ && col >= fixedCols_) f |= Qt::ItemIsSelectable;
        it->setFlags(f);
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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
    setRowCount(std::max(0, n));
    styleFixed();
    dropOwnerDrawsOutside();
}

void Grid::setCols(int n) {
    if (editor_ && editIndex_.column() >= std::max(0, n)) cancelEdit();
    Updating u(updating_);
    setColumnCount(std::max(0, n));
    styleFixed();
    dropOwnerDrawsOutside();
}

void Grid::setFixedRows(int n) {
    fixedRows_ = std::max(0, n);
    styleFixed();
}

void Grid::setFixedCols(int n) {
    fixedCols_ = std::max(0, n);
    styleFixed();
}

void Grid::styleFixed() {
    Updating u(updating_);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = cell(r, c);
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            if (fixed) {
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
    if (QTableWidgetItem* it = cell(row, col)) it->setText(text);
}

void Grid::clearCell(int row, int col) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) {
        it->setText(QString());
        it->setData(kRoleData, QVariant());
    }
}

void Grid::setCellAlignment(int row, int col, Qt::Alignment a) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setTextAlignment(a);
}

void Grid::setColAlignment(int col, Qt::Alignment a, int fromRow) {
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
    return (row < fixedRows_ || col < fixedCols_) ? kButtonFace : kWindow;
}

int Grid::cellForeColor(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    return it && it->data(kRoleFore).isValid() ? it->data(kRoleFore).toInt() : kWindowText;
}

void Grid::setCellFont(int row, int col, const QFont& f) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setFont(f);
}

void Grid::setCellPicture(int row, int col, const QIcon& icon) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setIcon(icon);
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
        it->setFlags(on ? (f | Qt::ItemIsEditable | Qt::ItemIsSelectable) : (f & ~Qt::ItemIsEditable));
    }
}

bool Grid::cellEditable(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    return it && (it->flags() & Qt::ItemIsEditable);
}

void Grid::setMerge(int row, int col, int rows, int cols) {
    if (!valid(row, col)) return;
    setSpan(row, col, std::max(1, rows), std::max(1, cols));
}

void Grid::setRowHeightTwips(int row, int twips) {
    if (row < 0 || row >= rowCount()) return;
    setRowHeight(row, std::max(1, Px(twips)));
    if (QTableWidgetItem* it = cell(row, 0)) {
        Updating u(updating_);
        it->setData(kRoleHeightTwips, twips);
    }
}

int Grid::rowHeightTwips(int row) const {
    const QTableWidgetItem* it = cellC(row, 0);
    if (it && it->data(kRoleHeightTwips).isValid()) return it->data(kRoleHeightTwips).toInt();
    return rowHeight(row) * 15;
}

void Grid::setColWidthTwips(int col, int twips) {
    if (col < 0 || col >= columnCount()) return;
    if (twips <= 0) {
        setColumnHidden(col, true);
        return;
    }
    setColumnHidden(col, false);
    setColumnWidth(col, std::max(1, Px(twips)));
}

int Grid::colWidthTwips(int col) const {
    if (col < 0 || col >= columnCount() || isColumnHidden(col)) return 0;
    return columnWidth(col) * 15;
}

QFont Grid::cellFont(int row, int col) const {
    const QTableWidgetItem* it = cellC(row, col);
    if (it && it->data(Qt::FontRole).isValid()) return it->font();
    return font();
}

// --- Merging ---------------------------------------------------------------

void Grid::setMergeCol(int col, bool on) {
    if (col < 0) return;
    if (mergeCols_.size() <= col) mergeCols_.resize(col + 1, false);
    if (mergeCols_[col] == on) return;
    mergeCols_[col] = on;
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
    for (const QRect& s : std::as_const(autoSpans_)) {
        const int r = s.y(), c = s.x();
        if (valid(r, c) && (rowSpan(r, c) > 1 || columnSpan(r, c) > 1)) setSpan(r, c, 1, 1);
    }
    autoSpans_.clear();
    if (!mergeCells_) return;
    const int rows = rowCount();
    for (int c = 0; c < std::min<int>(columnCount(), mergeCols_.size()); ++c) {
        if (!mergeCols_[c]) continue;
        int r = fixedRows_;
        while (r < rows) {
            const QString t = TextMatrix(r, c);
            int e = r + 1;
            while (e < rows && TextMatrix(e, c) == t)
                ++e;
            if (e - r > 1) {
                setSpan(r, c, e - r, 1);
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
    if (state == 1)
        it->setData(Qt::CheckStateRole, Qt::Unchecked);
    else if (state == 2)
        it->setData(Qt::CheckStateRole, Qt::Checked);
    else
        it->setData(Qt::CheckStateRole, QVariant());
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
    opt.rect = visualRect(index);
    delegate_->initOption(&opt, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
}

bool Grid::onCheckBox(const QPoint& pos, QModelIndex* index) const {
    const QModelIndex idx = indexAt(pos);
    if (!idx.isValid() || fixedCell(idx.row(), idx.column()) || cellChecked(idx.row(), idx.column()) == 0)
        return false;
    if (!checkRect(idx).contains(pos)) return false;
    if (index) *index = idx;
    return true;
}

void Grid::toggleCheck(int row, int col) {
    const int state = cellChecked(row, col) == 2 ? 1 : 2;
    setCellChecked(row, col, state);
    emit cellCheckChanged(row, col, state);
}

// --- Tooltips, owner drawing, redraw ---------------------------------------

void Grid::setCellToolTip(int row, int col, const QString& tip) {
    Updating u(updating_);
    if (QTableWidgetItem* it = cell(row, col)) it->setToolTip(tip);
}

void Grid::setToolTipText(const QString& tip) {
    tipText_ = tip;
    // A tip already showing follows at once, as the owner sets it on a move.
    if (QToolTip::isVisible() && !tip.isEmpty()) QToolTip::showText(QCursor::pos(), tip, viewport());
}

namespace {
quint64 cellKey(int row, int col) {
    return (quint64(quint32(row)) << 32) | quint32(col);
}
} // namespace

void Grid::setCellOwnerDraw(int row, int col, std::function<void(QPainter*, const QRect&)> draw) {
    if (!valid(row, col)) return;
    if (draw)
        ownerDraws_.insert(cellKey(row, col), std::move(draw));
    else
        ownerDraws_.remove(cellKey(row, col));
    cell(row, col);
    if (redraw_) viewport()->update(visualRect(model()->index(row, col)));
}

std::function<void(QPainter*, const QRect&)> Grid::ownerDraw(int row, int col) const {
    if (ownerDraws_.isEmpty()) return {};
    return ownerDraws_.value(cellKey(row, col));
}

void Grid::dropOwnerDrawsOutside() {
    for (auto it = ownerDraws_.begin(); it != ownerDraws_.end();) {
        const int r = int(it.key() >> 32), c = int(it.key() & 0xffffffffu);
        if (valid(r, c))
            ++it;
        else
            it = ownerDraws_.erase(it);
    }
}

void Grid::setRedraw(bool on) {
    if (redraw_ == on) return;
    redraw_ = on;
    viewport()->setUpdatesEnabled(on);
    if (on) viewport()->update();
}

// --- Selection -------------------------------------------------------------

void Grid::setRowSelection(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> Grid::selectedRowsInOrder() const {
    QSet<int> rows;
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
    if (cellEditable(row, col)) QAbstractItemView::edit(model()->index(row, col));
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!index.isValid() || editor_) return QTableWidget::edit(index, trigger, event);
    const bool userAsks =
        (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed) &&
        (editTriggers() & trigger);
    if (!userAsks) return QTableWidget::edit(index, trigger, event);
    if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        if (t.isEmpty() || !t.at(0).isPrint()) return false;
    }
    const int r = index.row(), c = index.column();
    if (fixedCell(r, c)) return false;
    bool cancel = false;
    emit beforeEdit(r, c, &cancel);
    if (cancel) return true; // handled: no key search, no editor
    return QTableWidget::edit(index, trigger, event);
}

void Grid::editorOpened(QLineEdit* ed, const QModelIndex& index) {
    editor_ = ed;
    editIndex_ = index;
    refused_ = false;
    refusedText_.clear();
    pendingAfterEdit_ = false;
}

void Grid::editorStarting(QLineEdit* ed, const QModelIndex& index) {
    QString text = TextMatrix(index.row(), index.column());
    emit startEdit(index.row(), index.column(), &text);
    ed->setText(text);
    ed->selectAll();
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
    if (refused_ && how == EndHow::FocusLoss && text == refusedText_) return false;
    const int r = editIndex_.row(), c = editIndex_.column();
    bool cancel = false;
    validating_ = true;
    emit validateEdit(r, c, &text, &cancel);
    validating_ = false;
    if (!editor_) return true; // the editor went with its cell meanwhile
    if (cancel) {
        refused_ = true;
        refusedText_ = text;
        if (editor_->text() != text) editor_->setText(text);
        QPointer<QLineEdit> ed = editor_;
        QTimer::singleShot(0, this, [ed] {
            if (ed) ed->setFocus();
        });
        return false;
    }
    refused_ = false;
    {
        Updating u(updating_);
        if (QTableWidgetItem* it = cell(r, c)) it->setText(text);
    }
    pendingAfterEdit_ = true;
    return true;
}

void Grid::closeOpen(QAbstractItemDelegate::EndEditHint hint) {
    QWidget* ed = editor_.data();
    const int r = editIndex_.row(), c = editIndex_.column();
    const bool after = pendingAfterEdit_;
    editor_.clear();
    editIndex_ = QPersistentModelIndex();
    pendingAfterEdit_ = false;
    refused_ = false;
    if (ed && r >= 0) QTableWidget::closeEditor(ed, hint);
    if (after && r >= 0) emit afterEdit(r, c);
}

bool Grid::finishEdit(EndHow how, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor_) return true;
    if (!validateOpen(how)) return false;
    closeOpen(hint);
    return true;
}

bool Grid::commitEdit() {
    return finishEdit(EndHow::Key, QAbstractItemDelegate::NoHint);
}

void Grid::cancelEdit() {
    if (!editor_) return;
    pendingAfterEdit_ = false;
    closeOpen(QAbstractItemDelegate::RevertModelCache);
}

void Grid::commitData(QWidget* editor) {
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
        // Keys the editor leaves (arrows, pages) end the edit before moving.
        if (!finishEdit(EndHow::Key, QAbstractItemDelegate::NoHint)) {
            e->accept();
            return;
        }
    } else if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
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
    if (editor_) {
        e->accept();
        return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    QTableWidget::mouseDoubleClickEvent(e);
    if (at.isValid() && e->button() == Qt::LeftButton) emit dblClick(at.row(), at.column());
}

void Grid::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    int r = rowAt(p.y()), c = columnAt(p.x());
    if (r < 0 || c < 0) r = c = -1;
    if (r != moveRow_ || c != moveCol_) {
        moveRow_ = r;
        moveCol_ = c;
        emit mouseMoveCell(r, c);
    }
    QTableWidget::mouseMoveEvent(e);
}

bool Grid::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const QModelIndex idx = indexAt(he->pos());
        if (idx.isValid() && !idx.data(Qt::ToolTipRole).toString().isEmpty())
            return QTableWidget::viewportEvent(e);
        if (!tipText_.isEmpty())
            QToolTip::showText(he->globalPos(), tipText_, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    if (e->type() == QEvent::Leave && (moveRow_ >= 0 || moveCol_ >= 0)) {
        moveRow_ = moveCol_ = -1;
        emit mouseMoveCell(-1, -1);
    }
    return QTableWidget::viewportEvent(e);
}
