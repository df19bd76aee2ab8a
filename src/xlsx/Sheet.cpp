/*
 * Holds one worksheet in memory and writes it as an xlsx file through libxlsxwriter. Cells sit in
 * a map keyed by 1-based (row, column), each with a kind, its value and a style of number pattern,
 * alignment and four borders. Column widths, row heights, merges, defined names, page breaks and a
 * print scale are kept beside them. The setters only fill these maps, and write() turns everything
 * into the file in one pass at zero-based positions.
 */
#include "xlsx/Sheet.h"

#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace Xlsx {

bool Style::operator==(const Style& o) const {
    return numFormat == o.numFormat && align == o.align && std::equal(border, border + 4, o.border);
}

// Orders styles field by field, in the same fields operator== compares, so Style can key the
// format map in write().
bool Style::operator<(const Style& o) const {
    if (numFormat != o.numFormat) return numFormat < o.numFormat;
    if (align != o.align) return align < o.align;
    return std::lexicographical_compare(border, border + 4, o.border, o.border + 4);
}

namespace {
// Day 0 of the serial count: 1900-01-01 is 2 days later and gives 2, and 2000-01-01 gives 36526.
const QDate kSerialZero(1899, 12, 30);
}

double DaySerial(const QDate& d) {
    return static_cast<double>(kSerialZero.daysTo(d));
}

QDate SerialDay(double serial) {
    return kSerialZero.addDays(static_cast<qint64>(serial));
}

QString ColName(int col) {
    QString s;
    // Bijective base 26: 1 gives A, 26 gives Z, and 28 gives AB (27 % 26 is B, then 27 / 26 = 1
    // gives A); 0 or below gives an empty string.
    for (int c = col; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

QString CellName(int row, int col) {
    return ColName(col) + QString::number(row);
}

int TextWidth(const QString& text) {
    int w = 0;
    // Counts display columns: "ab漢" is 1 + 1 + 2 = 4. Each UTF-16 unit is counted, so a character
    // outside the basic plane counts 4.
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Half-width katakana (U+FF61..U+FF9F) are one column wide.
        w += (u < 0x0100 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return w;
}

namespace {

// Half away from zero, as number patterns round.
double roundAway(double v, int decimals) {
    const double f = std::pow(10.0, decimals);
    // Adds one half to the magnitude before flooring, so 2.5 at 0 decimals gives 3 and -2.5 gives
    // -3, where a sign-blind floor would give -2.
    return std::copysign(std::floor(std::fabs(v) * f + 0.5), v) / f;
}

QString fixed(double v, int decimals, bool groups) {
    const double r = roundAway(v, decimals);
    QLocale loc = QLocale::c();
    // The C locale omits group separators by default; clearing that option makes 1234.5 come out
    // as "1,234.5", and the commas are stripped again when groups is false.
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    QString s = loc.toString(r, 'f', decimals);
    if (!groups) s.remove(QLatin1Char(','));
    if (s.startsWith(QLatin1Char('-')) && r == 0) s.remove(0, 1);
    return s;
}

const QString kWeekdays = QStringLiteral("日月火水木金土");

} // namespace

QString FormatNumber(double v, const QString& f) {
    // Any pattern holding "aaa" is read as a date serial: 36526 is a Saturday, dayOfWeek 6 picks
    // 土, giving "1月1日(土)"; Sunday's 7 wraps to 0.
    if (f.contains(QLatin1String("aaa"))) {
        const QDate d = SerialDay(v);
        return QStringLiteral("%1月%2日(%3)").arg(d.month()).arg(d.day()).arg(kWeekdays[d.dayOfWeek() % 7]);
    }
    // Only these exact patterns are recognised; 0.125 under "0.0%" is scaled first and gives
    // "12.5%".
    if (f == QLatin1String("0.0%")) return fixed(v * 100, 1, false) + QLatin1Char('%');
    if (f == QLatin1String("#,##0.0")) return fixed(v, 1, true);
    if (f == QLatin1String("#,##0")) return fixed(v, 0, true);
    if (f == QLatin1String("0.00")) return fixed(v, 2, false);
    if (f == QLatin1String("0.0")) return fixed(v, 1, false);
    if (f == QLatin1String("0")) return fixed(v, 0, false);
    // General: up to ten significant digits.
    return QString::number(v, 'g', 10);
}

Cell& Sheet::at(int row, int col) {
    // operator[] adds an empty default cell when none is there, so every setter and range styler
    // below creates cells over its whole rectangle; cell() only looks.
    return cells_[{row, col}];
}

const Cell* Sheet::cell(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? nullptr : &it->second;
}

void Sheet::setText(int row, int col, const QString& text) {
    Cell& c = at(row, col);
    c.kind = Cell::Kind::Text;
    c.text = text;
}

void Sheet::setNumber(int row, int col, double v) {
    Cell& c = at(row, col);
    c.kind = Cell::Kind::Number;
    c.number = v;
}

void Sheet::setFormula(int row, int col, const QString& formula, double cached) {
    Cell& c = at(row, col);
    c.kind = Cell::Kind::Formula;
    c.text = formula;
    c.number = cached;
    c.cachedText = false;
    c.cached.clear();
}

void Sheet::setFormulaText(int row, int col, const QString& formula, const QString& cached) {
    Cell& c = at(row, col);
    c.kind = Cell::Kind::Formula;
    c.text = formula;
    c.number = 0;
    c.cachedText = true;
    c.cached = cached;
}

void Sheet::setNumFormat(int r1, int c1, int r2, int c2, const QString& fmt) {
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            at(r, c).style.numFormat = fmt;
}

void Sheet::setAlign(int r1, int c1, int r2, int c2, HAlign a) {
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            at(r, c).style.align = a;
}

void Sheet::setGrid(int r1, int c1, int r2, int c2, Border b) {
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            std::fill(at(r, c).style.border, at(r, c).style.border + 4, b);
}

void Sheet::setEdge(int r1, int c1, int r2, int c2, Side side, Border b) {
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const bool edge = (side == Left && c == c1) || (side == Right && c == c2) ||
                              (side == Top && r == r1) || (side == Bottom && r == r2);
            if (!edge) continue;
            at(r, c).style.border[side] = b;
            // The cell across the line shows it too, when it exists.
            const int rr = r + (side == Bottom) - (side == Top), cc = c + (side == Right) - (side == Left);
            const auto it = cells_.find({rr, cc});
            // The neighbour must already exist, so no cell is created here; it takes the line at
            // its facing border index, (side + 2) % 4.
            if (rr >= 1 && cc >= 1 && it != cells_.end()) it->second.style.border[(side + 2) % 4] = b;
        }
}

void Sheet::fitColumns(int c1, int c2, int firstRow) {
    // A column gets its widest shown text in TextWidth columns plus 1.5, never under
    // kDefaultWidth: "合計金額" counts 8 and gives 9.5. Rows above firstRow are left out.
    for (int col = c1; col <= c2; ++col) {
        int w = 0;
        for (const auto& [key, c] : cells_) {
            if (key.second != col || key.first < firstRow) continue;
            QString shown;
            if (c.kind == Cell::Kind::Text)
                shown = c.text;
            else if (c.kind == Cell::Kind::Number)
                shown = FormatNumber(c.number, c.style.numFormat);
            else if (c.kind == Cell::Kind::Formula)
                shown = c.cachedText ? c.cached : FormatNumber(c.number, c.style.numFormat);
            w = std::max(w, TextWidth(shown));
        }
        widths_[col] = std::max(kDefaultWidth, w + 1.5);
    }
}

void Sheet::defineName(const QString& name, int row, int col) {
    names_[name] = {row, col};
}

void Sheet::mergeCells(int r1, int c1, int r2, int c2) {
    merges_.push_back({r1, c1, r2, c2});
}

int Sheet::maxRow() const {
    int m = 0;
    for (const auto& kv : cells_)
        m = std::max(m, kv.first.first);
    return m;
}

int Sheet::maxCol() const {
    int m = 0;
    for (const auto& kv : cells_)
        m = std::max(m, kv.first.second);
    return m;
}

double Sheet::colWidth(int col) const {
    const auto it = widths_.find(col);
    return it == widths_.end() ? kDefaultWidth : it->second;
}

namespace {

uint8_t lxwBorder(Border b) {
    switch (b) {
    case Border::Thin:
        return LXW_BORDER_THIN;
    case Border::Double:
        return LXW_BORDER_DOUBLE;
    case Border::None:
        break;
    }
    return LXW_BORDER_NONE;
}

uint8_t lxwAlign(HAlign a) {
    switch (a) {
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

QString lxwError(const char* what, lxw_error e) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(e)));
}

} // namespace

// Returns an empty string on success, otherwise a message naming the failing step.
QString Sheet::write(const QString& path) const {
    const QByteArray file = path.toUtf8();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("workbook_new failed");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");

    // One format object per distinct style.
    std::map<Style, lxw_format*> formats;
    auto formatOf = [&](const Style& s) -> lxw_format* {
        // A cell with the default style gets no format, so the workbook default applies; each
        // other distinct style gets one format, built once and found through the map afterwards.
        if (s == Style()) return nullptr;
        auto it = formats.find(s);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (!s.numFormat.isEmpty()) format_set_num_format(f, s.numFormat.toUtf8().constData());
        if (s.align != HAlign::General) format_set_align(f, lxwAlign(s.align));
        if (s.border[Left] != Border::None) format_set_left(f, lxwBorder(s.border[Left]));
        if (s.border[Top] != Border::None) format_set_top(f, lxwBorder(s.border[Top]));
        if (s.border[Right] != Border::None) format_set_right(f, lxwBorder(s.border[Right]));
        if (s.border[Bottom] != Border::None) format_set_bottom(f, lxwBorder(s.border[Bottom]));
        formats.emplace(s, f);
        return f;
    };

    lxw_error err = LXW_NO_ERROR;
    // Only the first failure is kept; writing goes on so the workbook is still closed and freed.
    auto keep = [&](lxw_error e) {
        if (err == LXW_NO_ERROR) err = e;
    };
    for (const auto& [col, w] : widths_)
        keep(worksheet_set_column(ws, col - 1, col - 1, w, nullptr));
    for (const auto& [row, h] : heights_)
        keep(worksheet_set_row(ws, row - 1, h, nullptr));
    for (const auto& [key, c] : cells_) {
        const lxw_row_t r = key.first - 1;
        const lxw_col_t col = key.second - 1;
        lxw_format* f = formatOf(c.style);
        switch (c.kind) {
        case Cell::Kind::Empty:
            // An empty cell is written only when it carries a style, so a cell made just to hold a
            // border still shows it.
            if (f) keep(worksheet_write_blank(ws, r, col, f));
            break;
        case Cell::Kind::Text:
            // libxlsxwriter writes an empty string as a blank cell.
            keep(c.text.isEmpty() ? worksheet_write_blank(ws, r, col, f)
                                  : worksheet_write_string(ws, r, col, c.text.toUtf8().constData(), f));
            break;
        case Cell::Kind::Number:
            keep(worksheet_write_number(ws, r, col, c.number, f));
            break;
        case Cell::Kind::Formula:
            if (c.cachedText)
                keep(worksheet_write_formula_str(ws, r, col, c.text.toUtf8().constData(), f,
                                                 c.cached.toUtf8().constData()));
            else
                keep(worksheet_write_formula_num(ws, r, col, c.text.toUtf8().constData(), f, c.number));
            break;
        }
    }
    for (const auto& m : merges_)
        keep(worksheet_merge_range(ws, m[0] - 1, m[1] - 1, m[2] - 1, m[3] - 1, "", nullptr));
    for (auto it = names_.begin(); it != names_.end(); ++it) {
        // An absolute reference to one cell: a name at row 3, column 2 refers to =Sheet1!$B$3.
        const QString ref = QStringLiteral("=Sheet1!$%1$%2").arg(ColName(it->second), QString::number(it->first));
        keep(workbook_define_name(wb, it.key().toUtf8().constData(), ref.toUtf8().constData()));
    }
    std::vector<lxw_row_t> breaks;
    for (int b : breaks_)
        breaks.push_back(static_cast<lxw_row_t>(b - 1));
    if (!breaks.empty()) {
        // libxlsxwriter reads the break list up to a zero entry, so 0 ends it; each break is the
        // stored 1-based row minus one.
        breaks.push_back(0);
        keep(worksheet_set_h_pagebreaks(ws, breaks.data()));
    }
    if (scale_ > 0) {
        worksheet_set_paper(ws, 9); // A4
        worksheet_set_portrait(ws);
        worksheet_set_print_scale(ws, static_cast<uint16_t>(scale_));
    }
    const lxw_error closed = workbook_close(wb);
    if (err != LXW_NO_ERROR) return lxwError("worksheet", err);
    if (closed != LXW_NO_ERROR) return lxwError("workbook_close", closed);
    return QString();
}

} // namespace Xlsx
