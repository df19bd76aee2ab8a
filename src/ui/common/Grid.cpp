#include "ui/common/Grid.h"

#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"

#include <QHeaderView>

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

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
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
    Updating u(updating_);
    setRowCount(std::max(0, n));
    styleFixed();
}

void Grid::setCols(int n) {
    Updating u(updating_);
    setColumnCount(std::max(0, n));
    styleFixed();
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
    setColumnWidth(col, std::max(1, Px(twips)));
}

int Grid::colWidthTwips(int col) const {
    return columnWidth(col) * 15;
}
