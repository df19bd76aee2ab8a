/*
 * Lays tables out on a PrintTarget by keeping a running y in twips and a page count. BeginDoc and
 * NewPage both go through pageStarted, which numbers the page and draws its footer; the page
 * header waits for the first StartTable on that page. StartTable draws the header row, first
 * turning the page when too little room is left. AddRow measures every cell with measure-only
 * TextBox calls, then turns to nextPage when the row would cross the bottom margin. Set margins,
 * header and footer before BeginDoc, since the first footer is drawn there. Without a target, only
 * the counters and flags change.
 */
#include "print/PrintTable.h"

#include <algorithm>
#include <climits>

namespace Print {

void TablePrinter::SetMargins(int left, int top, int right, int bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

void TablePrinter::BeginDoc() {
    page_ = 0;
    inTable_ = false;
    pageStarted();
}

void TablePrinter::NewPage() {
    EndTable();
    if (t_) t_->NewPage();
    pageStarted();
}

void TablePrinter::pageStarted() {
    // The count goes up before the footer is drawn, so "%d" reads 1 on the first page.
    ++page_;
    headerDrawn_ = false;
    y_ = top_;
    if (!t_) return;
    const int lh = WholeTwips(t_->TextHeight(QStringLiteral("亜")));
    const int pageH = t_->PageSizeTwips().height();
    // A target that reports no page height gets no footer. The footer is centred in the bottom
    // margin: a 16838-twip page, a 1440-twip margin and a 240-twip line give y = 16838 - 1440 +
    // 600 = 15998.
    if (pageH > 0) {
        QString f = footer_;
        f.replace(QLatin1String("%d"), QString::number(page_));
        drawParts(f, pageH - bottom_ + (bottom_ - lh) / 2, lh);
    }
}

void TablePrinter::drawPageHeader() {
    if (headerDrawn_ || !t_) return;
    headerDrawn_ = true;
    const int lh = WholeTwips(t_->TextHeight(QStringLiteral("亜")));
    drawParts(header_, (top_ - lh) / 2, lh);
}

void TablePrinter::drawParts(const QString& parts, int y, int h) {
    if (parts.isEmpty()) return;
    const QStringList p = parts.split(QLatin1Char('|'));
    const int pageW = t_->PageSizeTwips().width();
    // Without a page width, the parts span exactly the table's width, since the margins cancel
    // out.
    const int w = (pageW > 0 ? pageW : left_ + tableWidth() + right_) - left_ - right_;
    const int keep = t_->TextAlign();
    const int aligns[3] = {AlignLeftMiddle, AlignCenterMiddle, AlignRightMiddle};
    // Parts past the third are ignored and empty parts draw nothing; the caller's alignment is put
    // back afterwards.
    for (int i = 0; i < 3 && i < p.size(); ++i) {
        if (p[i].isEmpty()) continue;
        t_->SetTextAlign(aligns[i]);
        t_->TextBox(p[i], left_, y, w, h);
    }
    t_->SetTextAlign(keep);
}

int TablePrinter::tableWidth() const {
    int w = 0;
    // Negative column widths count as zero, here and in every x advance.
    for (const TableColumn& c : cols_)
        w += std::max(0, c.widthTwips);
    return w;
}

// Draws the left edge, one vertical after each column and the bottom line. A row's top line is the
// bottom line of the row above it, or the line drawn above the header row.
void TablePrinter::drawRowLines(int top, int bottom) {
    int x = left_;
    t_->DrawLine(x, top, x, bottom);
    for (const TableColumn& c : cols_) {
        x += std::max(0, c.widthTwips);
        t_->DrawLine(x, top, x, bottom);
    }
    t_->DrawLine(left_, bottom, x, bottom);
}

void TablePrinter::drawHeaderRow() {
    // The row height is the tallest wrapped caption at its own point size, never less than one
    // line in the current font, plus kPadY above and below. A 400-twip column wraps its caption at
    // 320 twips, and the wrap width never drops below 1.
    const double s0 = t_->FontSize();
    int h = 0;
    for (const TableColumn& c : cols_) {
        if (c.caption.isEmpty()) continue;
        t_->SetFontSize(c.headerPt);
        h = std::max(h, t_->TextBox(c.caption, 0, 0, std::max(1, c.widthTwips - 2 * kPadX), 0, true, true));
    }
    // Restored so that the measuring below, and later rows, use the caller's size.
    t_->SetFontSize(s0);
    h = std::max(h, WholeTwips(t_->TextHeight(QStringLiteral("亜")))) + 2 * kPadY;
    t_->DrawLine(left_, y_, left_ + tableWidth(), y_);
    int x = left_;
    for (const TableColumn& c : cols_) {
        if (!c.caption.isEmpty()) {
            t_->SetFontSize(c.headerPt);
            t_->SetTextAlign(AlignCenterMiddle);
            t_->TextBox(c.caption, x + kPadX, y_ + kPadY, c.widthTwips - 2 * kPadX, h - 2 * kPadY, true);
        }
        x += std::max(0, c.widthTwips);
    }
    t_->SetFontSize(s0);
    drawRowLines(y_, y_ + h);
    y_ += h;
}

void TablePrinter::nextPage() {
    t_->NewPage();
    pageStarted();
    drawPageHeader();
    drawHeaderRow();
}

void TablePrinter::StartTable(const QVector<TableColumn>& columns) {
    cols_ = columns;
    inTable_ = true;
    rows_ = 0;
    rowsOnPage_ = 0;
    if (!t_) return;
    const int lh = WholeTwips(t_->TextHeight(QStringLiteral("亜")));
    // A second table on the same page starts one line below the first.
    if (headerDrawn_) y_ += lh; // a table already stands on this page
    drawPageHeader();
    const int pageH = t_->PageSizeTwips().height();
    const int limit = pageH > 0 ? pageH - bottom_ : INT_MAX;
    // The header row with at least one row under it, else on the next page.
    if (y_ > top_ && y_ + 4 * lh > limit) {
        // The y_ > top_ test keeps a table that already starts at the top of a page from turning
        // the page again. The target's page is turned directly, so inTable_ stays set.
        t_->NewPage();
        pageStarted();
        drawPageHeader();
    }
    drawHeaderRow();
}

void TablePrinter::AddRow(const QStringList& cells) {
    if (!t_ || !inTable_) return;
    const int n = std::min<int>(cells.size(), cols_.size());
    int h = 0;
    for (int c = 0; c < n; ++c)
        if (!cells[c].isEmpty())
            h = std::max(h, t_->TextBox(cells[c], 0, 0, std::max(1, cols_[c].widthTwips - 2 * kPadX), 0, true,
                                        true));
    h = std::max(h, WholeTwips(t_->TextHeight(QStringLiteral("亜")))) + 2 * kPadY;
    const int pageH = t_->PageSizeTwips().height();
    const int limit = pageH > 0 ? pageH - bottom_ : INT_MAX;
    // A row that does not fit goes on on the next page under the header row,
    // unless the page holds nothing but the header row already.
    if (y_ + h > limit && rowsOnPage_ > 0) {
        // The rowsOnPage_ > 0 test lets a row taller than the free space print under a fresh
        // header row instead of turning pages forever. nextPage repeats the page header and the
        // header row.
        nextPage();
        rowsOnPage_ = 0;
    }
    int x = left_;
    // Cells beyond the column count are ignored; missing or empty cells stay blank but still get
    // their lines.
    for (int c = 0; c < cols_.size(); ++c) {
        const TableColumn& col = cols_[c];
        if (c < n && !cells[c].isEmpty()) {
            t_->SetTextAlign(col.align == CellRight    ? AlignRightTop
                             : col.align == CellCenter ? AlignCenterTop
                                                       : AlignLeftTop);
            t_->TextBox(cells[c], x + kPadX, y_ + kPadY, col.widthTwips - 2 * kPadX, h - 2 * kPadY, true);
        }
        x += std::max(0, col.widthTwips);
    }
    drawRowLines(y_, y_ + h);
    y_ += h;
    ++rows_;
    ++rowsOnPage_;
}

} // namespace Print
