/*
 * Draws a one-page A4 portrait dish card into the preview window's document. SetID opens the
 * document, DrawCard places every area at fixed millimetre positions converted to twips by Tw, and
 * SetID then closes and shows the document. Single lines are fitted by shrinking the font
 * (FitBoxText); long texts are fitted by tightening line spacing, then shrinking the font, then
 * dropping lines (FitLongText). The fields are shared across calls: syoku_ must be set by SetSyoku
 * before SetID, nin_ is clamped to at least 1, and zai_ is loaded by DrawCard before DrawZList
 * reads it. Most helpers leave font, colour, pen and alignment changed on the shared document, so
 * later steps set what they need.
 */
#include "print/frmKRPrev.h"

#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/CodeTables.h"
#include "data/Globals.h"
#include "data/SummaryGroups.h"
#include "print/DishCardData.h"

#include <QStringList>
#include <cmath>

using namespace Print;

namespace {
constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
const QString kMaru = QStringLiteral("HG丸ｺﾞｼｯｸM-PRO");
const QString kFooterFont = QStringLiteral("Arial Black");
} // namespace

frmKRPrev::frmKRPrev(QWidget* parent) : PreviewWindow(Designs::KRPrev(), parent) {}

int frmKRPrev::Tw(double mm) {
    // 56.7 twips per millimetre, rounded half away from zero: Tw(5) = lround(283.5) = 284, and
    // Tw(47) = lround(2664.9) = 2665.
    return static_cast<int>(std::lround(mm * 56.7));
}

void frmKRPrev::maru(double pt) {
    // Only the font name and size change; bold and colour stay as the caller left them.
    Doc().SetFontName(kMaru);
    Doc().SetFontSize(pt);
}

void frmKRPrev::InitPrinter(int) {
    Doc().SetPaper(PaperA4);
    Doc().SetOrientation(Portrait);
}

void frmKRPrev::SetID(int CurID, int nin, int pmd, const QString& ppn, int nn, const QString& pstr, int v3,
                      bool ksfkg) {
    InitPrinter(pmd);
    // The document must be started before anything is drawn and ended before ShowDoc, so the order
    // in this method is fixed.
    Doc().StartDoc();
    Doc().SetTitle(QStringLiteral("献立カード"));
    // nin_ is at least 1 because it feeds the per-person columns in DrawZList; v3 is clamped the
    // same way below.
    nin_ = std::max(1, nin);
    // syoku_ is read inside DrawCard, so SetSyoku has to be called before this method; otherwise
    // the count is 0.
    DrawCard(CurID, ppn, nn, pstr, std::max(1, v3), ksfkg);
    Doc().EndDoc();
    ShowDoc();
}

void frmKRPrev::DrawBox(double l, double t, double r, double b, int colour) {
    PrintDoc& d = Doc();
    d.SetPenColor(colour);
    d.SetFillColor(colour);
    // The same colour is used for pen and fill, so the rectangle is a solid block of that colour.
    d.SetFillStyle(0);
    d.DrawRect(Tw(l), Tw(t), Tw(r), Tw(b));
}

double frmKRPrev::FitBoxText(const QString& text, int left, int top, int right, int bottom, int align) {
    PrintDoc& d = Doc();
    d.SetTextAlign(AlignLeftTop);
    const int W = right - left, H = bottom - top;
    // H is in twips and 20 twips make a point, so the start size equals the box height. Example: a
    // box from 11 to 22 mm is 1247 - 624 = 623 twips, giving 31.15 pt before shrinking.
    double size = std::max(kMinPt, H / 20.0);
    d.SetFontSize(size);
    // Shrinks in 0.5 pt steps and stops at kMinPt even when the text is still too wide.
    while (d.TextWidth(text) > W && size > kMinPt) {
        size = std::max(kMinPt, size - 0.5);
        d.SetFontSize(size);
    }
    const double w = d.TextWidth(text);
    int x = left;
    // With align 1 or 2 an over-wide text gives a negative offset; it is clamped to left in the
    // TextBox call below.
    if (align == 1)
        x = left + static_cast<int>(W - w);
    else if (align == 2)
        x = left + static_cast<int>((W - w) / 2);
    const bool clip = w > W;
    const QRect keep = d.Clip();
    // The clip is set only when the text overflows at the minimum size. The previous clip is saved
    // and restored so later drawing is not cut.
    if (clip) d.SetClip(QRect(QPoint(left, top), QPoint(right, bottom)));
    // The box is made at least as wide as the text so the line does not wrap; any overflow is
    // hidden by the clip instead.
    d.TextBox(text, std::max(x, left), top, std::max(W, static_cast<int>(std::ceil(w))), std::max(H, 1));
    if (clip) d.SetClip(keep);
    return size;
}

void frmKRPrev::FitBoxTextMM(const QString& text, double l, double t, double r, double b, int align) {
    FitBoxText(text, Tw(l), Tw(t), Tw(r), Tw(b), align);
}

void frmKRPrev::BoxText(const QString& text, double l, double t, double r, double b, int colour, int align) {
    DrawBox(l, t, r, b, colour);
    // The text sits 1 mm inside the box on each side.
    FitBoxTextMM(text, l + 1, t + 1, r - 1, b - 1, align);
}

void frmKRPrev::DrawTitleBar(const QString& text, double x, double y, double w) {
    // Each title bar is an 8 mm dark red square followed by a grey bar, both 7 mm high; the title
    // starts 10 mm from x.
    DrawBox(x, y, x + 8, y + 7, kDarkRed);
    DrawBox(x + 8, y, x + w, y + 7, kGrey);
    Doc().SetFontBold(true);
    FitBoxTextMM(text, x + 10, y + 1, x + w - 2, y + 6.5, 0);
    Doc().SetFontBold(false);
}

void frmKRPrev::TextAt(double x, double y, const QString& text) {
    Doc().SetTextAlign(AlignLeftTop);
    Doc().SetCurrentX(Tw(x));
    Doc().SetCurrentY(Tw(y));
    Doc().PrintText(text);
}

// One line in a text box: left, centred or right, centred vertically.
void frmKRPrev::Box(double l, double t, double w, double h, const QString& text, int align) {
    PrintDoc& d = Doc();
    // Unlike DrawBox, the arguments here are width and height, not right and bottom.
    d.SetTextAlign(align == 1 ? AlignRightMiddle : align == 2 ? AlignCenterMiddle : AlignLeftMiddle);
    d.TextBox(text, Tw(l), Tw(t), Tw(w), Tw(h));
}

bool frmKRPrev::FitLongText(QString text, int mx, int mw, int limit, const QRect& box, bool lines) {
    PrintDoc& d = Doc();
    d.SetTextColor(kBlack);
    int spacing = 150;
    double size = 10;
    d.SetLineSpacing(spacing);
    d.SetFontSize(size);
    // Measures the height the text needs when wrapped in the column from mx with width mw, without
    // drawing; the loop below compares this with limit.
    auto need = [&] { return d.TextBox(text, mx, 0, mw, 0, true, true); };
    while (need() > limit) {
        // Spacing goes 150, 140 … 110, 100, so six reductions happen before the font size is
        // touched. The size then goes from 10 down to kMinPt in 0.5 pt steps.
        if (spacing >= 101) {
            spacing -= 10;
            d.SetLineSpacing(spacing);
        } else if (size > kMinPt) {
            size = std::max(kMinPt, size - 0.5);
            d.SetFontSize(size);
        } else {
            break;
        }
    }
    bool whole = true;
    if (need() > limit) {
        whole = false;
        if (lines) {
            // None lost without a sign: the last line says how many are left out.
            QStringList all = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            int kept = static_cast<int>(all.size());
            do {
                // At least one line is dropped. Example: with 20 lines, the first try keeps 19 and
                // ends with "他 1 品". If none fit, kept reaches 0 and only the "他 20 品" line is
                // left.
                --kept;
                text = QStringList(all.mid(0, kept)).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                       QStringLiteral("他 %1 品").arg(all.size() - kept);
            } while (kept > 0 && need() > limit);
        }
    }
    d.SetTextAlign(AlignLeftTop);
    const QRect keep = d.Clip();
    d.SetClip(box);
    // Drawing is clipped to box, which may differ from the measuring column, so anything still too
    // tall is cut at the box edge.
    d.TextBox(text, box.x(), box.y(), box.width(), box.height(), true);
    d.SetClip(keep);
    // Line spacing is reset to 100 for later drawing; the reduced font size is left for the caller
    // to reset.
    d.SetLineSpacing(100);
    return whole;
}

void frmKRPrev::DrawCard(int id, const QString& ppn, int nn, const QString& pstr, int v3, bool ksfkg) {
    PrintDoc& d = Doc();
    const DishCard::Dish k = DishCard::LoadDish(id);
    // kama is the per-pot percentage used by DrawKama and DrawZList; trays decides whether
    // DrawChouri shows a tray count.
    const int kama = basFile::GetKKind2Kama(k.BUNRUI);
    const bool trays = basFile::GetKKind2Flg(k.BUNRUI) != 0;

    // Dish name band.
    DrawBox(5, 9, 116, 20, kDarkRed);
    DrawBox(5, 20, 116, 23, kGrey);
    maru(10);
    d.SetFontBold(true);
    d.SetTextColor(kWhite);
    // Bold white text, centred in the band, with about 2 mm kept clear on each side inside the red
    // part.
    FitBoxTextMM(k.PNAME, 7, 11, 109, 22, 2);
    d.SetFontBold(false);

    // Picture.
    maru(12.5);
    d.SetTextColor(kDarkRed);
    TextAt(5, 27, QStringLiteral("献立イメージ"));
    // The picture is drawn only when the dish names one and a path for it is found; otherwise the
    // area stays blank under its heading.
    if (!k.PIC2.isEmpty()) {
        const QString path = DishCard::PicturePath(k.PIC2);
        if (!path.isEmpty()) {
            const QSize box(Tw(85), Tw(68));
            d.DrawPicture(LoadPicture(path, box), Tw(5), Tw(34), box.width(), box.height(), 10);
        }
    }
    DrawMoritsuke(ppn, nn, pstr, ksfkg);
    DrawKama(kama);

    // Divider.
    d.SetPenWidth(QStringLiteral("0.5mm"));
    d.SetPenColor(kDarkRed);
    d.DrawLine(Tw(94), Tw(33), Tw(94), Tw(279));

    // Number, main class, season, cuisine: white bold texts on their boxes.
    maru(10);
    d.SetFontBold(true);
    d.SetTextColor(kWhite);
    BoxText(QStringLiteral("No."), 120, 9, 136, 15, kGrey, 2);
    BoxText(DishCard::NumberText(basFile::GetKKind2Prfx(k.BUNRUI), k.KNO), 136, 9, 162, 15, kDarkRed, 2);
    BoxText(QStringLiteral("大分類"), 120, 17, 136, 23, kGrey, 2);
    BoxText(basFile::GetKKind2Name(k.BUNRUI), 136, 17, 162, 23, kDarkRed, 2);
    QString name;
    int colour = 0;
    // GetSeason and GetCuisine fill name through their reference parameters; the same variable is
    // reused for both boxes.
    basFile::GetSeason(k.SEASON, name, colour);
    BoxText(name, 165, 9, 205, 15, kGrey, 2);
    basFile::GetCuisine(k.CUIS, name, colour);
    BoxText(name, 165, 17, 205, 23, kGrey, 2);
    d.SetFontBold(false);

    // Cooking method.
    maru(10);
    d.SetTextColor(kWhite);
    DrawTitleBar(QStringLiteral("作り方"), 98, 170, 105);
    // The limit is 95 mm in twips, slightly less than the 100 mm tall box it is drawn into.
    FitLongText(k.MAKE, Tw(105), Tw(95), static_cast<int>(std::lround(95 * 56.7)),
                QRect(Tw(100), Tw(180), Tw(105), Tw(100)), false);

    // Footer.
    DrawBox(5, 282, 205, 287, kDarkRed);
    d.SetFontName(kFooterFont);
    d.SetFontBold(true);
    d.SetTextColor(kWhite);
    FitBoxTextMM(QStringLiteral("RUPANO-TEI"), 7, 282, 203, 286, 1);
    d.SetFontBold(false);

    // zai_ must be loaded before GetZaiText and DrawZList, both of which read it.
    zai_ = DishCard::LoadLines(id);
    maru(10);
    // The dish count passed to the cooking box is syoku_, as set through SetSyoku.
    DrawChouri(basFile::GetZaiText(zai_, syoku_, nin_, v3), syoku_, nn, trays);
    DrawZList(kama, v3);
}

void frmKRPrev::DrawMoritsuke(const QString& ppn, int nn, const QString& pstr, bool ksfkg) {
    PrintDoc& d = Doc();
    maru(10);
    d.SetTextColor(kWhite);
    DrawTitleBar(QStringLiteral("盛付指示"), 5, 106, 85);
    d.SetFontSize(10);
    d.SetTextColor(kBlack);
    TextAt(7, 117, QStringLiteral("１人分　　　　　　　　盛付"));
    d.SetPenColor(kDarkRed);
    d.SetPenWidth(QStringLiteral("1"));
    d.SetFillColor(kWhite);
    d.SetFillStyle(0);
    d.DrawRect(Tw(20), Tw(116), Tw(40), Tw(121.5));
    // When ksfkg is set, the per-10 kg line and the yield box with nn are left out, and only the
    // per-person box remains.
    if (!ksfkg) {
        TextAt(28, 123, QStringLiteral("10Kg(1バット)に対して"));
        d.DrawRect(Tw(40), Tw(128), Tw(60), Tw(133.5));
        TextAt(62, 129, QStringLiteral("とれる"));
        Box(40, 128, 20, 5.5, QStringLiteral("%1人分").arg(nn), 2);
    }
    Box(20, 116, 20, 5.5, ppn, 2);
    d.SetFontSize(8);
    // pstr is right-aligned at 8 pt on one line across the panel width.
    Box(5, 135, 83, 4, pstr, 1);
    d.SetTextAlign(AlignLeftTop);
}

void frmKRPrev::DrawKama(int kama) {
    PrintDoc& d = Doc();
    maru(10);
    d.SetTextColor(kWhite);
    DrawTitleBar(QStringLiteral("１釜で作る最大調理量"), 5, 140, 85);
    // The title bar is always drawn; the pot size and the amount are drawn only when the class has
    // a positive kama.
    if (kama <= 0) return;
    d.SetPenColor(kDarkRed);
    d.SetPenWidth(QStringLiteral("1"));
    d.SetFillColor(kWhite);
    d.SetFillStyle(0);
    d.DrawRect(Tw(50), Tw(150), Tw(70), Tw(155.5));
    d.SetFontSize(10);
    d.SetTextColor(kBlack);
    Box(25, 150, 25, 5.5, QStringLiteral("%1Kg釜 →").arg(gKamaSize), 2);
    // Whole kilograms, rounded down: for example, kama 60 with a 150 kg pot gives floor(90) = 90
    // Kg.
    Box(50, 150, 20, 5.5, QStringLiteral("%1Kg").arg(static_cast<long long>(std::floor(double(kama) * gKamaSize / 100))), 2);
    d.SetTextAlign(AlignLeftTop);
}

void frmKRPrev::DrawChouri(const QString& list, int count, int nn, bool trays) {
    PrintDoc& d = Doc();
    QString tray;
    if (trays)
        tray = nn == 0 ? QStringLiteral("---")
                       : Format(-std::floor(-10.0 * count / nn) / 10, QStringLiteral("0.0")) + QStringLiteral("BT");
    maru(10);
    d.SetTextColor(kWhite);
    DrawTitleBar(QStringLiteral("調理指示"), 5, 160, 85);
    DrawTitleBar(QStringLiteral("本日の製造食数、分量"), 5, 186, 85);
    d.SetPenColor(kDarkRed);
    d.SetPenWidth(QStringLiteral("1"));
    d.SetFillColor(kWhite);
    d.SetFillStyle(0);
    d.DrawRect(Tw(45), Tw(170), Tw(65), Tw(175.5));
    d.DrawRect(Tw(45), Tw(178), Tw(65), Tw(183.5));
    d.SetFontSize(10);
    d.SetTextColor(kBlack);
    Box(18, 170, 27, 5.5, QStringLiteral("製造食数"), 0);
    Box(18, 178, 27, 5.5, QStringLiteral("出来上りBT数"), 0);
    Box(45, 170, 20, 5.5, QStringLiteral("%1食").arg(count), 2);
    Box(45, 178, 20, 5.5, tray, 2);
    // The list stays between 195 mm and the footer band.
    FitLongText(list, Tw(10), Tw(80), Tw(85), QRect(Tw(10), Tw(195), Tw(80), Tw(85)), true);
}

void frmKRPrev::DrawZList(int kama, int v3) {
    PrintDoc& d = Doc();
    // F is the pot's maximum in kilograms divided by 10, that is, the number of 10 kg batches.
    // Example: 85 kg gives 8.5.
    const float F = static_cast<float>(std::floor(double(kama) * gKamaSize / 100) / 10);
    // With the default rounding mode, 8.5 becomes 8 and 9.5 becomes 10.
    const int factor = static_cast<int>(std::nearbyint(F)); // halves to the even neighbour
    maru(12.5);
    d.SetTextColor(kDarkRed);
    TextAt(92, 27, QStringLiteral("10Kg当りの分量"));
    d.SetPenColor(kDarkRed);
    d.SetPenWidth(QStringLiteral("0.3mm"));
    // Column edges at 144, 164 and 184 mm; the two horizontal lines close the header row and open
    // the total row.
    for (double x : {144.0, 164.0, 184.0})
        d.DrawLine(Tw(x), Tw(34), Tw(x), Tw(166.5));
    d.SetPenWidth(QStringLiteral("0.5mm"));
    for (double y : {44.0, 159.5})
        d.DrawLine(Tw(97), Tw(y), Tw(204), Tw(y));
    d.SetPenStyle(PenSolid);
    d.SetTextColor(kBlack);
    d.SetFontSize(12);
    Box(97, 34, 47, 10, QStringLiteral("材料名"), 2);
    d.SetFontSize(11);
    // Keep-breaks is on only for the two headers with "\r\n", so they print on two lines.
    d.SetKeepBreaks(true);
    Box(144, 34, 20, 10, QStringLiteral("%1人分\r\n純使用量").arg(nin_), 2);
    Box(164, 34, 20, 10, QStringLiteral("1回で作る\r\n最大量"), 2);
    d.SetKeepBreaks(false);
    d.SetFontSize(12);
    Box(184, 34, 20, 10, QStringLiteral("１人当り"), 2);
    Box(97, 159.5, 47, 7, QStringLiteral("合   計 "), 2);

    Money total;
    int y = Tw(44);
    const int totalRow = Tw(159.5);
    bool cut = false;
    for (const ZaiInfo& z : zai_) {
        const Money cost = basSub::LineAmount(z);
        // Rows after the cut are not drawn, but their cost is still added, so the total always
        // covers every line.
        total += cost; // the whole dish, also when rows stop at the total row
        if (cut) continue;
        d.SetTextColor(basFile::GetSyuColor(z.BUNRUI));
        d.SetFontSize(9.5);
        d.SetTextAlign(AlignLeftMiddle);
        const QString name = z.PNAME.trimmed();
        // The row height is the name's height wrapped to 2665 twips (the 47 mm name column) plus
        // 80 twips of padding. The measuring position does not matter, only the width.
        const int h = d.TextBox(name, Tw(10), Tw(10), 2665, 0, true, true) + 80;
        // The first row that would run into the total row prints "続きあり" in the total row's second
        // column. cut then skips all later rows, so the note appears once.
        if (y + h > totalRow) {
            d.SetTextColor(kBlack);
            d.SetFontSize(8.5);
            Box(164, 159.5, 20, 7, QStringLiteral("続きあり"), 2);
            cut = true;
            continue;
        }
        // Names start 40 twips inside the column. The right-aligned numbers below are shifted 40
        // twips left, so they end 40 twips before the next column line.
        d.TextBox(name, Tw(97) + 40, y, Tw(47), h, true);
        d.SetFontSize(8.5);
        d.SetTextAlign(AlignRightMiddle);
        d.TextBox(basSub::ZaiQtyText(z, nin_, basSub::kStepPrep, v3), Tw(144) - 40, y, Tw(20), h, true);
        // The per-batch amount is printed only when the pot yields at least one tenth of a 10 kg
        // batch; otherwise that cell stays empty.
        if (F != 0)
            d.TextBox(basSub::QtyTextMul(z, nin_, basSub::kStepPrep, factor, v3), Tw(164) - 40, y, Tw(20), h, true);
        d.TextBox(basSub::MoneyText(cost), Tw(184) - 40, y, Tw(20), h, true);
        y += h;
        d.SetPenWidth(QStringLiteral("1"));
        d.SetPenStyle(PenDash);
        d.DrawLine(Tw(97), y, Tw(204), y);
        d.SetPenStyle(PenSolid);
    }
    d.SetTextAlign(AlignLeftTop);
    d.SetTextColor(kBlack);
    // The filler line height follows the last font size: 8.5 pt after any drawn row, or 12 pt when
    // there are no lines at all.
    if (zai_.empty()) d.SetFontSize(12);
    const int s = WholeTwips(d.TextHeight(QStringLiteral("亜")) + 80);
    d.SetPenWidth(QStringLiteral("1"));
    d.SetPenStyle(PenDash);
    // Dashed filler lines run down to the total row; the s > 0 check keeps the loop from running
    // forever.
    while (y < totalRow && s > 0) {
        d.DrawLine(Tw(97), y, Tw(204), y);
        y += s;
    }
    d.SetPenStyle(PenSolid);
    d.SetFontSize(8.5);
    d.SetTextAlign(AlignRightMiddle);
    // The total is drawn in the price column of the total row.
    d.TextBox(basSub::MoneyText(total), Tw(184) - 40, totalRow, Tw(20), Tw(7));
    d.SetTextAlign(AlignLeftTop);
}
