/*
 * Loads a sheet's millimetre grid from a layout file and draws on a PrintTarget, converting
 * millimetres to twips. The cell operations check every column and row index through ok, which
 * counts each refused call. They then pass grid positions to the millimetre primitives, and those
 * do nothing when there is no target. fit shrinks a text to its cell. Until LoadGrid succeeds or
 * GridX/GridY are set, every cell operation is refused.
 */
#include "print/LayoutGrid.h"

#include "data/Codec.h"
#include "data/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace Print {

namespace {

int tw(int mm) {
    return MmToTwips(mm);
}

constexpr int kCornerMm = 3; // the rounded boxes' corner ellipse, 3 x 3 mm

// One line of whole numbers separated by ","; false on an empty field or one
// that is no whole number.
bool parseLine(const QString& line, QVector<int>& out) {
    out.clear();
    const QStringList fields = line.split(QLatin1Char(','));
    for (const QString& f : fields) {
        bool ok = false;
        const int v = f.trimmed().toInt(&ok);
        // Millimetres on paper: far beyond any sheet is no position, and
        // differences of such values would overflow.
        constexpr int kMaxMm = 100000;
        // An empty field fails toInt, so an empty line or a trailing comma makes the whole line
        // fail.
        if (!ok || v < -kMaxMm || v > kMaxMm) return false;
        out.append(v);
    }
    return true;
}

} // namespace

QString LayoutErrorText(const QString& fileName) {
    return QStringLiteral("レイアウトファイル「%1」を読み込めません。").arg(fileName);
}

bool LayoutGrid::LoadGrid(const QString& fileName, int n, int needX, int needY) {
    // A bare file name inside the program folder only.
    if (n < 0 || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String(".") ||
        fileName == QLatin1String(".."))
        return false;
    QFile f(QDir(gProgDir).filePath(fileName));
    if (!f.open(QIODevice::ReadOnly)) return false;
    // Layout files are a few hundred bytes; anything huge is not one.
    constexpr qint64 kMaxSize = 1 << 20;
    if (f.size() > kMaxSize) return false;
    const QString text = Codec::fromCp932(f.readAll());
    // Splitting on LF and then chopping any CR reads both CR LF and LF files. The final break
    // would otherwise add an empty line, which is dropped.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // the last line's break
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (lines.size() < 2 * (n + 1)) return false;
    QVector<int> x, y;
    // Both lines are parsed into locals, so a failure leaves GridX and GridY untouched.
    if (!parseLine(lines[2 * n], x) || !parseLine(lines[2 * n + 1], y)) return false;
    if (x.size() < needX || y.size() < needY) return false;
    GridX = x;
    GridY = y;
    return true;
}

bool LayoutGrid::ok(std::initializer_list<int> xs, std::initializer_list<int> ys) {
    // A missing target is a refusal too. Each call that fails adds one to refused_, however many
    // of its indices are bad.
    bool good = t_ != nullptr;
    for (int i : xs)
        good = good && okX(i);
    for (int j : ys)
        good = good && okY(j);
    if (!good) ++refused_;
    return good;
}

void LayoutGrid::DrawBox(int x1, int y1, int x2, int y2) {
    if (t_) t_->DrawRect(tw(x1), tw(y1), tw(x2), tw(y2));
}

// y is a double, so a rule can sit between whole millimetres.
void LayoutGrid::DrawHLine(int x1, int x2, double y) {
    if (t_) t_->DrawLine(tw(x1), MmToTwips(y), tw(x2), MmToTwips(y));
}

void LayoutGrid::DrawVLine(int x, int y1, int y2) {
    if (t_) t_->DrawLine(tw(x), tw(y1), tw(x), tw(y2));
}

void LayoutGrid::PutText(int x, int w, int y, int h, const QString& text) {
    if (t_) t_->TextBox(text, tw(x), tw(y), tw(w), tw(h));
}

void LayoutGrid::DrawVText(int x, int w, int y, int h, const QString& text) {
    if (!t_) return;
    t_->SetTextAlign(AlignCenterMiddle);
    t_->SetCurrentY(tw(y));
    const int y0 = t_->CurrentY();
    // Every character is stacked one step apart, and the step is the height of the whole text.
    // Example: a 1000-twip cell with a step of 200 and 3 characters gives off = (1000 - 600) / 2 =
    // 200. When the text is taller than the cell, off is clamped to 0 and the column runs on below
    // the cell from its top.
    const int step = WholeTwips(t_->TextHeight(text));
    const QList<uint> chars = text.toUcs4();
    const long long L = chars.size();
    long long off = (static_cast<long long>(tw(h)) - step * L) / 2; // truncated toward zero
    if (off < 0) off = 0;
    for (long long i = 0; i < L; ++i) {
        const char32_t c = chars[i];
        t_->TextBox(QString::fromUcs4(&c, 1), tw(x), static_cast<int>(y0 + off + i * step), tw(w), step);
    }
}

// The new size scales the current one by cell over text. Example: at 10 pt a text 4000 twips wide
// and 300 high in a 2000 x 500 cell gives sW = 5 and sH ≈ 16.7, so it is set at 5 pt. The font
// size is put back afterwards; the alignment is not.
void LayoutGrid::fit(int W, int H, double maxPt, const QString& text, int x, int y, int w, int h,
                     bool setAlign) {
    if (!t_ || text.isEmpty()) return;
    // A cell of no size has no room for any size of text.
    if (W <= 0 || H <= 0) return;
    const double s0 = t_->FontSize();
    const int tW = WholeTwips(t_->TextWidth(text));
    const int tH = WholeTwips(t_->TextHeight(text));
    // A text that measures zero in one direction gives maxPt for that direction.
    const float sW = tW > 0 ? float(s0 * W / tW) : float(maxPt);
    const float sH = tH > 0 ? float(s0 * H / tH) : float(maxPt);
    double s = std::min(sW, sH);
    if (s > maxPt) s = maxPt;
    // The smallest size is the floor: the loop below always ends.
    if (!(s >= kMinFitPt)) s = kMinFitPt;
    t_->SetFontSize(s);
    double b = t_->FontSize();
    // If the target reads back a size above s, the size steps down by 0.25 pt until it is no
    // longer above s or reaches kMinFitPt.
    while (t_->FontSize() > s && b > kMinFitPt) {
        b = std::max(kMinFitPt, b - 0.25);
        t_->SetFontSize(b);
    }
    if (setAlign) t_->SetTextAlign(AlignCenterMiddle);
    t_->TextBox(text, x, y, w, h);
    t_->SetFontSize(s0);
}

void LayoutGrid::FitTextAt(int x1, int x2, int yTwips, int hTwips, double maxPt, const QString& text) {
    // Columns are in millimetres; y and height are already in twips and are passed unconverted.
    fit(tw(x2 - x1), hTwips, maxPt, text, tw(x1), yTwips, tw(x2 - x1), hTwips, false);
}

void LayoutGrid::FitTextMm(int x1, int x2, int y1, int y2, double maxPt, const QString& text) {
    fit(tw(x2 - x1), tw(y2 - y1), maxPt, text, tw(x1), tw(y1), tw(x2 - x1), tw(y2 - y1), false);
}

void LayoutGrid::rbox(int x1, int y1, int x2, int y2) {
    // No null check here: it is reached only after ok has confirmed that a target is set.
    t_->DrawRect(tw(x1), tw(y1), tw(x2), tw(y2), tw(kCornerMm), tw(kCornerMm));
}

void LayoutGrid::DrawCellBox(int c1, int r1, int c2, int r2) {
    if (ok({c1, c2}, {r1, r2})) DrawBox(GridX[c1], GridY[r1], GridX[c2], GridY[r2]);
}

void LayoutGrid::DrawCellRBox(int c1, int r1, int c2, int r2) {
    if (ok({c1, c2}, {r1, r2})) rbox(GridX[c1], GridY[r1], GridX[c2], GridY[r2]);
}

void LayoutGrid::DrawCellRBoxOfs(int c1, int r1, int c2, int r2, int dx) {
    if (ok({c1, c2}, {r1, r2})) rbox(GridX[c1] + dx, GridY[r1], GridX[c2] + dx, GridY[r2]);
}

void LayoutGrid::FillRoundBox(int c1, int r1, int c2, int r2, int colour) {
    if (!ok({c1, c2}, {r1, r2})) return;
    // The target's fill colour is restored after the box, so later drawing is not filled.
    const int f0 = t_->FillColor();
    t_->SetFillColor(colour);
    rbox(GridX[c1], GridY[r1], GridX[c2], GridY[r2]);
    t_->SetFillColor(f0);
}

void LayoutGrid::DrawCellHLine(int c1, int c2, int r) {
    if (ok({c1, c2}, {r})) DrawHLine(GridX[c1], GridX[c2], GridY[r]);
}

void LayoutGrid::DrawCellHLineOfs(int c1, int c2, int r, int dx) {
    if (ok({c1, c2}, {r})) DrawHLine(GridX[c1] + dx, GridX[c2] + dx, GridY[r]);
}

void LayoutGrid::DrawCellVLine(int col, int r1, int r2) {
    if (ok({col}, {r1, r2})) DrawVLine(GridX[col], GridY[r1], GridY[r2]);
}

void LayoutGrid::DrawCellVText(int c1, int c2, int r1, int r2, const QString& text) {
    if (ok({c1, c2}, {r1, r2}))
        DrawVText(GridX[c1], GridX[c2] - GridX[c1], GridY[r1], GridY[r2] - GridY[r1], text);
}

void LayoutGrid::CenterText(int c1, int c2, int r1, int r2, const QString& text) {
    CenterTextOfs(c1, c2, r1, r2, text, 0);
}

void LayoutGrid::CenterTextOfs(int c1, int c2, int r1, int r2, const QString& text, int dx) {
    if (!ok({c1, c2}, {r1, r2})) return;
    t_->SetTextAlign(AlignCenterMiddle);
    PutText(GridX[c1] + dx, GridX[c2] - GridX[c1], GridY[r1], GridY[r2] - GridY[r1], text);
}

void LayoutGrid::LeftText(int c1, int c2, int r1, int r2, const QString& text) {
    if (!ok({c1, c2}, {r1, r2})) return;
    t_->SetTextAlign(AlignLeftMiddle);
    // The text keeps 2 mm clear of each side; BlockText also keeps 2 mm clear at top and bottom,
    // and RightText keeps 1 mm.
    PutText(GridX[c1] + 2, GridX[c2] - GridX[c1] - 4, GridY[r1], GridY[r2] - GridY[r1], text);
}

void LayoutGrid::BlockText(int c1, int c2, int r1, int r2, const QString& text) {
    if (!ok({c1, c2}, {r1, r2})) return;
    t_->SetTextAlign(AlignLeftTop);
    PutText(GridX[c1] + 2, GridX[c2] - GridX[c1] - 4, GridY[r1] + 2, GridY[r2] - GridY[r1] - 4, text);
}

void LayoutGrid::RightText(int c1, int c2, int r1, int r2, const QString& text) {
    if (!ok({c1, c2}, {r1, r2})) return;
    t_->SetTextAlign(AlignRightMiddle);
    PutText(GridX[c1] + 1, GridX[c2] - GridX[c1] - 2, GridY[r1], GridY[r2] - GridY[r1], text);
}

void LayoutGrid::FitText(int c1, int c2, int r1, int r2, double maxPt, const QString& text) {
    if (!ok({c1, c2}, {r1, r2})) return;
    const int w = GridX[c2] - GridX[c1], h = GridY[r2] - GridY[r1];
    // Unlike FitTextAt and FitTextMm, this sets centre-middle alignment before drawing.
    fit(tw(w), tw(h), maxPt, text, tw(GridX[c1]), tw(GridY[r1]), tw(w), tw(h), true);
}

void LayoutGrid::PrintAt(int col, int row, const QString& text) {
    if (!ok({col}, {row})) return;
    t_->SetTextAlign(AlignLeftMiddle);
    t_->SetCurrentX(tw(GridX[col]));
    t_->SetCurrentY(tw(GridY[row]));
    t_->PrintText(text);
}

void LayoutGrid::PrintAtY(int col, int yTwips, const QString& text) {
    // Only the column is checked, because y is given directly in twips.
    if (!ok({col}, {})) return;
    t_->SetTextAlign(AlignLeftMiddle);
    t_->SetCurrentX(tw(GridX[col]));
    t_->SetCurrentY(yTwips);
    t_->PrintText(text);
}

void LayoutGrid::PrintUline(int col, int row, const QString& text, int flag) {
    if (!ok({col}, {row})) return;
    int x = tw(GridX[col]);
    const int y = tw(GridY[row]);
    // The blanks on either side make the underline reach past the text.
    const QString t = QLatin1Char(' ') + text + QLatin1Char(' ');
    t_->SetTextAlign(AlignLeftMiddle);
    const int w = WholeTwips(t_->TextWidth(t));
    const int h = WholeTwips(t_->TextHeight(t));
    // With flag 1 the text ends at the grid point; with any other value it starts there.
    if (flag == 1) x -= w;
    t_->SetCurrentX(x);
    t_->SetCurrentY(y);
    t_->PrintText(t);
    // The underline sits 1.1 text heights below y. Example: y = 1000 and h = 200 give about 1220.
    const int u = WholeTwips(h * 1.1 + y);
    t_->DrawLine(x, u, x + w, u);
}

} // namespace Print
