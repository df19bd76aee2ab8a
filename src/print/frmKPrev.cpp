/*
 * Builds the one-page dish card on a layout grid and shows it in the preview. SetID loads the
 * grid, sets the paper and starts the document. DrawCard then draws, in this order, the fixed
 * frame, the dish's texts, the serving box, the season and cuisine badges, the picture, the
 * picture frame and the ingredient list. Every position is an index into GridX or GridY in
 * millimetres, turned into twips when drawn. nin_ and zai_ carry the persons count and the
 * ingredient lines from DrawCard to DrawFrame and DrawZList.
 */
#include "print/frmKPrev.h"

#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/CodeTables.h"
#include "data/Globals.h"
#include "print/DishCardData.h"
#include "print/ListLayouts.h"

using namespace Print;

namespace {
constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
} // namespace

namespace KGrid {
// a and b index GridX, c and d index GridY. An index out of range on either list draws nothing.
// The text starts 2 mm inside the cell on every side: with X[a] = 10 and X[b] = 60 it starts at 12
// mm and is 46 mm wide.
void GridBlock(LayoutGrid& g, PrintTarget& t, int a, int b, int c, int d, const QString& text) {
    const auto& X = g.GridX;
    const auto& Y = g.GridY;
    if (a < 0 || b < 0 || c < 0 || d < 0 || a >= X.size() || b >= X.size() || c >= Y.size() || d >= Y.size())
        return;
    // The clip in force before the call is restored afterwards, so later drawing is not cut to
    // this cell.
    const QRect keep = t.Clip();
    t.SetClip(QRect(QPoint(MmToTwips(X[a]), MmToTwips(Y[c])), QPoint(MmToTwips(X[b]), MmToTwips(Y[d]))));
    t.SetTextAlign(AlignLeftTop);
    t.TextBox(text, MmToTwips(X[a] + 2), MmToTwips(Y[c] + 2), MmToTwips(X[b] - X[a] - 4),
              MmToTwips(Y[d] - Y[c] - 4), true);
    t.SetClip(keep);
}
} // namespace KGrid

using namespace KGrid;

frmKPrev::frmKPrev(QWidget* parent) : PreviewWindow(Designs::KPrev(), parent) {}

void frmKPrev::font(const QString& name, double pt) {
    Doc().SetFontName(name);
    Doc().SetFontSize(pt);
}

void frmKPrev::textMM(double left, double top, double width, double height, const QString& text) {
    Doc().TextBox(text, MmToTwips(left), MmToTwips(top), MmToTwips(width), MmToTwips(height));
}

void frmKPrev::InitPrinter(int) {
    // The card always builds its document; the preview shows or prints it.
    Doc().SetPaper(PaperA4);
    Doc().SetOrientation(Portrait);
}

// When the layout fails to load, the method returns before StartDoc, so no document is built.
void frmKPrev::SetID(int CurID, int nin, int pmd, const QString& ppn, int nn, const QString& pstr) {
    LayoutGrid& g = Grid();
    if (!g.LoadGrid(ListLayouts::kCardGrid, 0, ListLayouts::kCardNeedX, ListLayouts::kCardNeedY)) {
        ShowLayoutError(ListLayouts::kCardGrid);
        return;
    }
    InitPrinter(pmd);
    PrintDoc& d = Doc();
    d.StartDoc();
    d.SetTitle(QStringLiteral("献立カード"));
    // nin_ must be set before DrawCard, because both the frame's heading and the quantities of
    // DrawZList read it.
    nin_ = std::max(1, nin);
    DrawCard(CurID, ppn, nn, pstr);
    d.EndDoc();
    ShowDoc();
}

void frmKPrev::DrawFrame() {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    d.SetFillStyle(0);
    font(kGothic, 9);
    GridRoundBox(g, 0, 0, 1, 1);
    GridRoundBox(g, 0, 2, 23, 3);
    GridRoundBox(g, 25, 2, 1, 3);
    GridBox(g, 6, 10, 11, 13);
    GridHLine(g, 6, 11, 11);
    GridHLine(g, 6, 11, 12);
    for (int x : {7, 10, 26})
        GridVLine(g, x, 10, 12);
    for (int x : {8, 9})
        GridVLine(g, x, 10, 13);
    GridCText(g, 6, 7, 10, 11, QStringLiteral("材料名"));
    QString heading;
    // The per-person case is tested first, so it wins when gKijunNin is 1. The reference case
    // shows gKijunWei divided by 1000 before "Kg当り".
    if (nin_ == 1)
        heading = QStringLiteral("1人当りの\r\n純使用量");
    else if (nin_ == gKijunNin)
        heading = calc::CStr(gKijunWei / 1000.0) + QStringLiteral("Kg当り");
    else
        heading = QStringLiteral("%1人分\r\n純使用量").arg(nin_);
    // Keep-breaks is switched on only for this heading, which is the one text here that holds CR
    // LF, and is switched off again for the texts after it.
    d.SetKeepBreaks(true);
    GridCText(g, 7, 8, 10, 11, heading);
    d.SetKeepBreaks(false);
    GridCText(g, 8, 9, 10, 11, QStringLiteral("1人当り"));
    GridCText(g, 9, 10, 10, 11, QStringLiteral("価格"));
    GridCText(g, 10, 26, 10, 11, QStringLiteral("規格"));
    GridCText(g, 26, 11, 10, 11, QStringLiteral("メーカー"));
    GridCText(g, 6, 8, 12, 13, QStringLiteral("  合    計  "));
    GridRoundBox(g, 12, 14, 14, 15);
    GridVLine(g, 13, 14, 15);
    GridVText(g, 12, 13, 14, 15, QStringLiteral("献立名"));
    GridRoundBox(g, 15, 16, 17, 18);
    GridHLine(g, 15, 17, 17);
    GridVLine(g, 16, 16, 18);
    GridCText(g, 15, 16, 16, 17, QStringLiteral("No."));
    GridCText(g, 15, 16, 17, 18, QStringLiteral("大分類"));
    GridBox(g, 2, 4, 24, 9);
    GridVLine(g, 3, 4, 9);
    GridVText(g, 2, 3, 4, 7, QStringLiteral(" 作  り  方 "));
    GridBox(g, 4, 4, 5, 9);
    GridHLine(g, 4, 5, 7);
    GridVLine(g, 20, 4, 9);
    GridVText(g, 4, 20, 4, 7, QStringLiteral("1回で作る最大量"));
    GridVText(g, 4, 20, 7, 9, QStringLiteral("アドバイス"));
}

void frmKPrev::DrawCard(int id, const QString& ppn, int nn, const QString& pstr) {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    // The frame is drawn first, so the dish's texts lie over its lines.
    DrawFrame();
    const DishCard::Dish k = DishCard::LoadDish(id);
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    font(kMincho, 9);
    GridBlock(g, d, 3, 24, 4, 9, k.MAKE);
    GridBlock(g, d, 20, 5, 27, 7, k.DEKI);
    GridBlock(g, d, 20, 5, 7, 9, k.ADV);
    // The yield line appears only when both the weight and the tray count are positive.
    if (k.WPP > 0 && k.NPR > 0) {
        font(kGothic, 11);
        GridCText(g, 4, 5, 4, 27,
                  QStringLiteral("【出来上り量  %1kg ( %2 BT)】").arg(calc::CStrF(k.WPP), calc::CStrF(k.NPR)));
    }
    font(kMincho, 9);
    FitText(g, 13, 14, 14, 15, 30, k.PNAME);
    GridLText(g, 16, 17, 16, 17, DishCard::NumberText(basFile::GetKKind2Prfx(k.BUNRUI), k.KNO));
    GridLText(g, 16, 17, 17, 18, basFile::GetKKind2Name(k.BUNRUI));
    DrawMoritsuke(ppn, nn, pstr);
    d.SetFontName(kGothic);
    QString name;
    // Colour starts white, so a badge keeps white if GetSeason or GetCuisine does not set one.
    int colour = kWhite;
    basFile::GetSeason(k.SEASON, name, colour);
    FillRoundBox(g, 21, 16, 22, 25, colour);
    GridCText(g, 21, 22, 16, 25, name);
    basFile::GetCuisine(k.CUIS, name, colour);
    FillRoundBox(g, 21, 26, 22, 18, colour);
    GridCText(g, 21, 22, 26, 18, name);
    d.SetFontName(kMincho);
    // The picture is drawn only when PIC2 is set and its path resolves to a non-empty string. It
    // sits 1 mm inside the cell between X[18]–X[19] and Y[20]–Y[21].
    if (!k.PIC2.isEmpty()) {
        const QString path = DishCard::PicturePath(k.PIC2);
        const auto& X = g.GridX;
        const auto& Y = g.GridY;
        const int x = MmToTwips(X[18] + 1), y = MmToTwips(Y[20] + 1);
        const int w = MmToTwips(X[19] - X[18] - 2), h = MmToTwips(Y[21] - Y[20] - 2);
        if (!path.isEmpty()) d.DrawPicture(LoadPicture(path, QSize(w, h)), x, y, w, h, 10);
    }
    // Drawn after the picture, so the frame lines lie over it. From here on the fill style is
    // outlines only.
    DrawPicFrame();
    // The ingredient lines are read only now, and DrawZList reads them from zai_.
    zai_ = DishCard::LoadLines(id);
    DrawZList();
}

void frmKPrev::DrawMoritsuke(const QString& ppn, int nn, const QString& pstr) {
    PrintDoc& d = Doc();
    // All offsets are measured from X[18] and Y[23], the left edge of the serving box and the foot
    // of its "盛付指示" header row. Both value boxes run from 20 mm to 45 mm across: the first holds
    // ppn and the second holds nn persons per tray.
    const double c = Grid().GridX[18], e = Grid().GridY[23];
    font(kGothic, 12);
    d.SetTextAlign(AlignLeftTop);
    textMM(c + 7, e + 5, 65, 20, QStringLiteral("１人分"));
    d.DrawRect(MmToTwips(c + 20), MmToTwips(e + 4), MmToTwips(c + 45), MmToTwips(e + 10));
    textMM(c + 47, e + 5, 25, 20, QStringLiteral("盛り付け"));
    textMM(c + 7, e + 13, 65, 20, QStringLiteral("10kg(1バット)に対して、"));
    d.DrawRect(MmToTwips(c + 20), MmToTwips(e + 20), MmToTwips(c + 45), MmToTwips(e + 26));
    textMM(c + 47, e + 21, 25, 20, QStringLiteral("とれる"));
    d.SetTextAlign(AlignCenterMiddle);
    textMM(c + 20, e + 4, 25, 6, ppn);
    textMM(c + 20, e + 20, 25, 6, QStringLiteral("%1人分").arg(nn));
    d.SetFontSize(9);
    d.SetTextAlign(AlignRightTop);
    // pstr is right-aligned 30 mm down and ends 2 mm before X[19].
    textMM(c, e + 30, Grid().GridX[19] - c - 2, 6, pstr);
}

void frmKPrev::DrawPicFrame() {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    d.SetFillStyle(1); // outlines only from here on
    font(kGothic, 9);
    GridRoundBox(g, 18, 19, 19, 21);
    GridHLine(g, 18, 19, 20);
    GridCText(g, 18, 19, 19, 20, QStringLiteral("献立イメージ"));
    GridRoundBox(g, 18, 22, 19, 24);
    GridHLine(g, 18, 19, 23);
    GridCText(g, 18, 19, 22, 23, QStringLiteral("盛付指示"));
}

// Rows run from Y[11] down to Y[12]. Each row is first measured by laying out its four wrapped
// texts at height 0, and the tallest result, but at least one line, becomes the row height. The
// gap between rows is a fifth of a line: for a 200-twip line it is 40 twips, with the dotted
// separator 20 twips below the row.
void frmKPrev::DrawZList() {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    const auto& X = g.GridX;
    const auto& Y = g.GridY;
    const int keepStyle = d.PenStyle();
    d.SetPenStyle(PenDot);
    font(kMincho, 9);
    Money total;
    const double oneLine = d.TextHeight(QStringLiteral("亜"));
    const int gap = WholeTwips(0.2 * oneLine);
    int y = MmToTwips(Y[11]);
    // Kept unrounded, so that a row ending exactly at the grid line still fits.
    const double bottom = Y[12] * kTwipsPerMm;
    auto colX = [&](int i) { return MmToTwips(X[i] + 1); };
    auto colW = [&](int a, int b) { return MmToTwips(X[b] - X[a] - 2); };
    bool cut = false;
    for (size_t i = 0; i < zai_.size(); ++i) {
        const ZaiInfo& z = zai_[i];
        const Money amount = basSub::LineAmount(z);
        // The total is the whole dish's cost per person, also when rows are cut.
        total += amount;
        if (cut) continue;
        d.SetTextAlign(AlignLeftMiddle);
        const QString price = z.KTANI + z.KTANKA;
        int h = 0;
        h = std::max(h, d.TextBox(z.PNAME, colX(6), 0, colW(6, 7), 0, true, true));
        h = std::max(h, d.TextBox(price, colX(9), 0, colW(9, 10), 0, true, true));
        h = std::max(h, d.TextBox(z.KIKAKU, colX(10), 0, colW(10, 26), 0, true, true));
        h = std::max(h, d.TextBox(z.MAKER, colX(26), 0, colW(26, 11), 0, true, true));
        h = std::max(h, WholeTwips(oneLine)); // a row of empty texts still shows its figures
        // The first row that does not fit is replaced by "続きあり" in the total row, and every later
        // row is skipped but still added to the total.
        if (y + h > bottom) {
            GridCText(g, 10, 11, 12, 13, QStringLiteral("続きあり"));
            cut = true;
            continue;
        }
        d.TextBox(z.PNAME, colX(6), y, colW(6, 7), h, true);
        d.SetTextAlign(AlignRightMiddle);
        QString qty = basSub::ZaiQtyText(z, nin_, 0, 1);
        // When FUE is above 1, a second quantity in kStepFue steps follows in brackets.
        if (z.FUE > 1) qty += QLatin1Char('(') + basSub::ZaiQtyText(z, nin_, basSub::kStepFue, 1) + QLatin1Char(')');
        // A quantity wider than its column is set smaller rather than cut.
        const int qw = colW(7, 8);
        const double s0 = d.FontSize();
        // The size drops 0.5 pt at a time and stops at 5 pt, so a 9 pt text shrinks at most 8
        // times. Past that it is drawn as it is.
        while (d.TextWidth(qty) > qw && d.FontSize() > 5)
            d.SetFontSize(d.FontSize() - 0.5);
        d.TextBox(qty, colX(7), y, qw, h);
        d.SetFontSize(s0);
        d.TextBox(basSub::MoneyText(amount), colX(8), y, colW(8, 9), h);
        d.SetTextAlign(AlignLeftMiddle);
        d.TextBox(price, colX(9), y, colW(9, 10), h, true);
        d.TextBox(z.KIKAKU, colX(10), y, colW(10, 26), h, true);
        d.TextBox(z.MAKER, colX(26), y, colW(26, 11), h, true);
        // Separators go only between rows, never below the last one.
        if (i + 1 < zai_.size()) {
            const int ry = y + h + gap / 2;
            d.DrawLine(MmToTwips(X[6]), ry, MmToTwips(X[11]), ry);
        }
        y += h + gap;
    }
    GridRText(g, 8, 9, 12, 13, basSub::MoneyText(total));
    // The pen style saved on entry is restored, so the dotted pen does not leak into later
    // drawing.
    d.SetPenStyle(keepStyle);
}

namespace basPrint {
// The window lives on the stack and exec blocks until it is closed, so it is destroyed on return.
// pmd is passed as 0.
void ShowKPrev(int CurID, int nin, const QString& ppn, int nn, const QString& pstr, QWidget* owner) {
    frmKPrev w(owner);
    w.SetID(CurID, nin, 0, ppn, nn, pstr);
    w.exec();
}
} // namespace basPrint
