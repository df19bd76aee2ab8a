#pragma once
// A print target that records what is drawn, with fake metrics: every
// character is one em wide and one em high, the em being the font size; the
// font takes sizes in steps of `step` points, rounded up when `roundUp`,
// else to the nearest step, plus `overshoot` points (a font that never fits).
#include "print/PrintDoc.h"

#include <QStringList>
#include <cmath>
#include <ostream>

// gtest uses this overload when a QString appears in a failure message, and prints the value in
// quotes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class RecTarget : public Print::PrintTarget {
  public:
    QStringList ops;
    // Starting size 9, which is why the expected box ops end in "@9".
    double size = 9;
    double step = 0.05;
    bool roundUp = false;
    double overshoot = 0;
    int align = 0;
    int fill = 0xFFFFFF;
    int x = 0, y = 0;
    // Every size requested, before rounding, in call order, so tests can see which sizes a fitting
    // loop tried.
    QList<double> sizesSet;

    void SetFontName(const QString&) override {}
    void SetFontSize(double pt) override {
        sizesSet << pt;
        // Example with step 0.05: 8.97 gives q = 179.4, which rounds to 179 and a size of 8.95;
        // with roundUp, ceil gives 180 and 9.0. The 1e-9 keeps a quotient a hair above a whole
        // number from climbing one extra step.
        const double q = pt / step;
        size = (roundUp ? std::ceil(q - 1e-9) : std::round(q)) * step + overshoot;
    }
    double FontSize() const override { return size; }
    void SetFontBold(bool) override {}
    void SetTextAlign(int a) override { align = a; }
    int TextAlign() const override { return align; }
    void SetTextColor(int) override {}
    void SetPenColor(int) override {}
    void SetFillColor(int vb) override { fill = vb; }
    int FillColor() const override { return fill; }
    void SetFillStyle(int) override {}
    bool SetPenWidth(const QString&) override { return true; }
    void SetCurrentX(int t) override { x = t; }
    void SetCurrentY(int t) override { y = t; }
    int CurrentX() const override { return x; }
    int CurrentY() const override { return y; }
    // Every character is one em: 3 characters at 9 pt give 3 × 180 = 540 twips.
    double TextWidth(const QString& t) const override { return t.size() * size * 20; }
    double TextHeight(const QString&) const override { return size * 20; }
    void DrawLine(int x1, int y1, int x2, int y2) override {
        ops << QStringLiteral("line %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void DrawRect(int x1, int y1, int x2, int y2, int cw, int ch) override {
        // The fill is written in hex without padding, so the default white shows as "ffffff" right
        // after the "f" tag.
        ops << QStringLiteral("rect %1 %2 %3 %4 c%5,%6 f%7")
                   .arg(x1)
                   .arg(y1)
                   .arg(x2)
                   .arg(y2)
                   .arg(cw)
                   .arg(ch)
                   .arg(fill, 0, 16);
    }
    // Example: size 9 gives an em of 180 twips; a box 540 wide fits 3 ems per line, so a
    // 7-character paragraph takes 3 lines, and an empty paragraph still counts as 1.
    int TextBox(const QString& t, int x0, int y0, int w, int h, bool wrap, bool measure) override {
        // Lines: one per break (kept or wrapped), a wrapped paragraph one per
        // box width of ems.
        int lines = 0;
        QString u = t;
        // "\r\n" is folded to "\n" first so that a CR is neither counted as a character nor left
        // inside a paragraph.
        u.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList paras = (wrap || keepBreaks) ? u.split(QLatin1Char('\n')) : QStringList{u};
        for (const QString& p : paras) {
            const double em = size * 20;
            // 1 << 30 ems per line stands for "no wrapping": each paragraph then takes exactly one
            // line.
            const int per = wrap ? std::max(1, int(w / em)) : 1 << 30;
            lines += std::max(1, int((p.size() + per - 1) / per));
        }
        // Measuring calls record nothing, so ops lists only the boxes that were really drawn.
        if (!measure)
            ops << QStringLiteral("box a%1 %2 %3 %4 %5 %6 @%7")
                       .arg(align)
                       .arg(x0)
                       .arg(y0)
                       .arg(w)
                       .arg(h)
                       .arg(t)
                       .arg(size);
        // The height scales with the line-spacing percentage: 3 lines at 9 pt and 150 give 3 × 180
        // × 1.5 = 810 twips.
        return int(lines * size * 20 * spacing / 100);
    }
    void PrintText(const QString& t) override {
        ops << QStringLiteral("print a%1 %2 %3 [%4]").arg(align).arg(x).arg(y).arg(t);
    }
    void DrawPicture(const QImage&, int x0, int y0, int w, int h, int mode) override {
        ops << QStringLiteral("pic %1 %2 %3 %4 m%5").arg(x0).arg(y0).arg(w).arg(h).arg(mode);
    }

    // Pen style, clip, pages, page size, kept breaks and line spacing.
    int penStyle = 0;
    QRect clip;
    QSize pageSize;
    bool keepBreaks = false;
    int spacing = 100;
    void SetPenStyle(int s) override {
        penStyle = s;
        ops << QStringLiteral("pen %1").arg(s);
    }
    int PenStyle() const override { return penStyle; }
    void SetClip(const QRect& r) override {
        clip = r;
        ops << QStringLiteral("clip %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    QRect Clip() const override { return clip; }
    void NewPage() override { ops << QStringLiteral("page"); }
    void SetPageSize(int paper, int orientation) override {
        // The stored size comes from Print::PaperTwips for the given paper and orientation;
        // PageSizeTwips returns it unchanged.
        pageSize = Print::PaperTwips(paper, orientation);
    }
    QSize PageSizeTwips() const override { return pageSize; }
    void SetKeepBreaks(bool k) override { keepBreaks = k; }
    bool KeepBreaks() const override { return keepBreaks; }
    void SetLineSpacing(int p) override { spacing = p; }
    int LineSpacing() const override { return spacing; }
};
