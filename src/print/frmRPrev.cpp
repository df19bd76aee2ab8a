/*
 * Builds a stored recipe's sheet as a print document on a grid loaded from a layout file. SetID
 * loads the grid for the paper type, sets paper and orientation and asks the printer about them,
 * then LoadData reads the recipe and its lines and computes costs, group sums and weight before
 * the Draw methods place their blocks. A4 landscape (type 3) draws a compact header and only the
 * dish groups kept by SetRejList; the other papers add the cost table, nutrient strip and picture.
 * DrawZList may break pages, each starting with the compact header and date. gothic and mincho set
 * font name and size together, and fitTwips restores the size it changes.
 */
#include "print/frmRPrev.h"

#include "calc/Eiyou.h"
#include "calc/GrpSum.h"
#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "data/RecipeLines.h"
#include "data/SummaryGroups.h"
#include "print/Printers.h"
#include "print/RecipeSheetLayout.h"

#include <QSqlRecord>
#include <algorithm>

using namespace Print;
using namespace basSub;

namespace {

// Colours as plain integers; kGrey is used only for the thin rules between lines of one dish
// group.
constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGrey = 0x7F7F7F;

// Captions of list columns 7 to 15 in order; the empty fourth is replaced in DrawHeader by a
// caption that depends on the servings.
const char* const kCaptions[9] = {"献立名", "盛付量", "食品名", "",        "準備量",
                                  "単価",   "価格",   "規格",   "メーカー"};
// Names of the 17 strip columns; index v also picks the total t[v] and its format in EiyouText.
const char* const kEiyouNames[17] = {
    "カロリー", "蛋白質", "脂質", "炭水化物", "ナトリウム", "カリウム",       "カルシウム", "リン", "鉄",
    "V.A",      "V.D",    "V.B1", "V.B2",     "V.C",        "コレステロール", "食物繊維",   "食塩"};

// An invalid date prints nothing. dayOfWeek runs from 1 for Monday to 7 for Sunday, so minus one
// indexes the seven-character string, which starts at Monday.
QString dateText(const QDate& d) {
    if (!d.isValid()) return QString();
    static const QString kWeek = QStringLiteral("月火水木金土日");
    return QStringLiteral("%1年 %2月 %3日 (%4)")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(kWeek.at(d.dayOfWeek() - 1));
}

} // namespace

frmRPrev::frmRPrev(QWidget* parent) : PreviewWindow(Designs::RPrev(), parent) {}

void frmRPrev::SetRejList(int count, const QVector<int>& groups) {
    // Keeps the first count groups, clamped to 0..size. For example, count 5 with 3 groups keeps
    // 3, and a negative count keeps none.
    rej_ = groups.mid(0, std::max(0, std::min<int>(count, groups.size())));
    hasRej_ = true;
}

bool frmRPrev::IsInRejList(int grp) const {
    // With no list set, every group prints; once a list is set, only its groups print, so an empty
    // list prints none.
    return !hasRej_ || rej_.contains(grp);
}

void frmRPrev::gothic(double pt) {
    Doc().SetFontName(kGothic);
    Doc().SetFontSize(pt);
}

void frmRPrev::mincho(double pt) {
    Doc().SetFontName(kMincho);
    Doc().SetFontSize(pt);
}

void frmRPrev::textMm(const QString& text, double x, double y, double w, double h) {
    // Converts the millimetre box to twips, the document's unit.
    Doc().TextBox(text, MmToTwips(x), MmToTwips(y), MmToTwips(w), MmToTwips(h));
}

// Shrinks the text to its box as the grid's fitted texts do; the strip's
// columns may be fractional millimetres, so it works in twips.
void frmRPrev::fitTwips(int x, int y, int w, int h, double maxPt, const QString& text) {
    PrintDoc& d = Doc();
    // An empty text or an empty box draws nothing and leaves the font as it was.
    if (text.isEmpty() || w <= 0 || h <= 0) return;
    const double s0 = d.FontSize();
    const int tW = WholeTwips(d.TextWidth(text));
    const int tH = WholeTwips(d.TextHeight(text));
    // Takes the size at which the measured text would fill the box in each direction and keeps the
    // smaller. For example, at 9 pt a text 2000 twips wide in a 1000-twip box gives 4.5 pt. A zero
    // measurement leaves that direction at maxPt.
    double s = std::min(tW > 0 ? s0 * w / tW : maxPt, tH > 0 ? s0 * h / tH : maxPt);
    s = std::min(s, maxPt);
    // Written as a negated comparison so that a NaN size also falls to the grid's minimum.
    if (!(s >= LayoutGrid::kMinFitPt)) s = LayoutGrid::kMinFitPt;
    d.SetFontSize(s);
    double b = d.FontSize();
    // When the document holds a larger size than asked, quarter-point steps bring it down to s,
    // never below the minimum.
    while (d.FontSize() > s && b > LayoutGrid::kMinFitPt) {
        b = std::max(LayoutGrid::kMinFitPt, b - 0.25);
        d.SetFontSize(b);
    }
    d.TextBox(text, x, y, w, h);
    // Restores the caller's size.
    d.SetFontSize(s0);
}

void frmRPrev::SetID(int id, int mode, int& status) {
    // Status stays 0 unless the printer rejects the paper.
    status = 0;
    LayoutGrid& g = Grid();
    // The grid must offer the column and row counts needed for this paper. SetPtype keeps ptype_
    // within 0..3, so it stays inside these arrays.
    if (!g.LoadGrid(RecipeSheet::kLayoutFile, ptype_, RecipeSheet::kNeedX[ptype_],
                    RecipeSheet::kNeedY[ptype_])) {
        // Never silent: the preview stays empty and nothing prints.
        ShowLayoutError(RecipeSheet::kLayoutFile);
        return;
    }
    PrintDoc& d = Doc();
    // 0 is A3, 1 is B4, 2 is A4 portrait, and every other value is A4 landscape.
    switch (ptype_) {
    case 0:
        d.SetPaper(PaperA3);
        d.SetOrientation(Portrait);
        break;
    case 1:
        d.SetPaper(PaperB4);
        d.SetOrientation(Portrait);
        break;
    case 2:
        d.SetPaper(PaperA4);
        d.SetOrientation(Portrait);
        break;
    default:
        d.SetPaper(PaperA4);
        d.SetOrientation(Landscape);
        break;
    }
    // Every paper is asked: a printer without it would shrink the sheet.
    status = Printers::PaperError(d.Paper(), d.Orientation());
    if (status != 0) return;

    // Started only after both checks pass, so a failure leaves no document at all.
    d.StartDoc();
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    mincho(9);
    // Must run before the title, which uses name_, date_ and spno_.
    LoadData(id);
    d.SetTitle(Printers::DocTitle({QStringLiteral("レシピ"), name_, Printers::DayTitle(date_, spno_)}));
    // A4 landscape: the name and servings boxes sit in cells 23 to 28 of row 8, beside the date
    // and kind, with no cost, nutrient or picture blocks.
    if (ptype_ == 3) {
        DrawHeader(true);
        DrawDate(true);
        d.SetPenWidth(QStringLiteral("3pix"));
        g.DrawCellRBox(23, 8, 25, 9);
        g.DrawCellVLine(24, 8, 9);
        g.CenterText(23, 24, 8, 9, QStringLiteral("名前"));
        g.FitText(24, 25, 8, 9, 11, name_);
        g.DrawCellRBox(26, 8, 28, 9);
        g.DrawCellVLine(27, 8, 9);
        g.CenterText(26, 27, 8, 9, QStringLiteral("人数"));
        g.CenterText(27, 28, 8, 9, QStringLiteral("%1人分").arg(ninzu_));
        d.SetPenWidth(QStringLiteral("0"));
        DrawZList(true);
    } else {
        DrawHeader(false);
        DrawDate(false);
        g.FitText(18, 1, 12, 13, 11, name_);
        g.CenterText(18, 1, 14, 15, QStringLiteral("%1人分").arg(ninzu_));
        // Total weight of the lines for ninzu_ servings, rounded half to even to whole grams.
        g.CenterText(18, 1, 20, 21,
                     QStringLiteral("%1g").arg(basSub::RecipeWeight(lines_, ninzu_).toIntHalfEven()));
        DrawGenka();
        DrawEiyou();
        // The picture block is drawn only when the recipe names a picture file.
        if (!pic_.isEmpty()) DrawPicture(basFile::PictureIn(gRpicDir, pic_));
        DrawZList(false);
    }
    d.EndDoc();
    // Printed without the preview: a refusal is still said, not swallowed.
    if (mode != 0 && Printers::PrintDocument(d, this) == Printers::Result::Failed)
        Printers::ReportFailure(this);
}

void frmRPrev::LoadData(int id) {
    // The lines and cost records are reset first, so an id with no row leaves an empty list.
    lines_.clear();
    target_ = GenkaRec();
    actual_ = GenkaRec();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {id});
    if (q.next()) {
        const QSqlRecord r = q.record();
        const int qt = cint32(NzZero(r.value(QStringLiteral("QT"))));
        // At least one serving: QT 0 gives 1. storedNinzu_ keeps this count even when QTF is zero
        // and ninzu_ is forced to 1, so quantities print for one person while the cost totals
        // still get the stored count.
        ninzu_ = std::max(1, qt);
        storedNinzu_ = ninzu_;
        allFlag_ = NzZero(r.value(QStringLiteral("QTF"))) != 0;
        if (!allFlag_) ninzu_ = 1;
        qt2_ = cint32(NzZero(r.value(QStringLiteral("QT2"))));
        name_ = readText(r.value(QStringLiteral("NAME")));
        // The same switch that DrawDate uses chooses between a serial number and a date.
        if (gKndMode != 0)
            spno_ = cint32(NzZero(r.value(QStringLiteral("SPNO"))));
        else
            date_ = readDate(r.value(QStringLiteral("DATE")));
        basFile::GetGenka(lines_, target_, actual_, r);
        pic_ = readText(r.value(QStringLiteral("PIC")));
        const int kind = cint32(NzZero(r.value(QStringLiteral("KIND"))));
        // Ends the row's query before the calls that follow read more data.
        q.finish();
        kindName_ = basFile::GetRKindName(kind);
        basFile::LoadRecipeLines(id, lines_);
    }
    // These steps run even when no row matched, on the empty list. The weight is taken after the
    // group sums, with the same servings.
    basFile::SetRptrNo(lines_);
    basFile::CalcGenka(lines_, actual_);
    basFile::CalcGrpSum(lines_, ninzu_);
    actual_.OKAZU = basSub::RecipeWeight(lines_, ninzu_).toIntHalfEven();
    // Combines the target and actual costs into the printed columns, using the stored servings.
    genka_ = basFile::MakeGenkaTotal(target_, actual_, allFlag_, storedNinzu_, qt2_);
}

void frmRPrev::DrawHeader(bool compact) {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    gothic(9);
    // Rows of the caption band: 16 to 17 for the compact layout, 5 to 7 otherwise.
    const int t = compact ? 16 : 5;
    const int b = compact ? 17 : 7;
    d.SetPenWidth(QStringLiteral("3pix"));
    g.DrawCellBox(7, t, 17, 6);
    g.DrawCellHLine(7, 17, b);
    d.SetPenWidth(QStringLiteral("2pix"));
    for (int c = 8; c <= 15; ++c)
        g.DrawCellVLine(c, t, 6);
    d.SetPenWidth(QStringLiteral("0"));
    gothic(9);
    // Caption k goes between columns 6+k and 7+k. The fourth reads per one person when there are
    // fewer than 2 servings, otherwise per the servings.
    for (int k = 1; k <= 9; ++k) {
        const QString cap = k == 4 ? (ninzu_ < 2 ? QStringLiteral("1人当") : QStringLiteral("人数当"))
                                   : QString::fromUtf8(kCaptions[k - 1]);
        g.CenterText(6 + k, 7 + k, t, b, cap);
    }
    gothic(11);
    d.SetPenWidth(QStringLiteral("3pix"));
    g.DrawCellRBox(0, 8, 1, 9);
    // Compact: only the kind box beside the date is added. It returns with the pen at 3 pixels;
    // both callers set the width afterwards.
    if (compact) {
        g.DrawCellRBox(19, 8, 21, 9);
        g.DrawCellVLine(20, 8, 9);
        g.CenterText(19, 20, 8, 9, QStringLiteral("種別"));
        return;
    }
    // Labelled boxes in rows 10 to 21 for the other papers; DrawDate and SetID write their values
    // right of column 18.
    const struct {
        int r1, r2;
        const char* label;
    } boxes[] = {{10, 11, "種別"}, {12, 13, "名前"}, {14, 15, "人数"}, {20, 21, "おかず"}};
    for (const auto& bx : boxes) {
        g.DrawCellRBox(0, bx.r1, 1, bx.r2);
        g.DrawCellVLine(18, bx.r1, bx.r2);
        g.CenterText(0, 18, bx.r1, bx.r2, QString::fromUtf8(bx.label));
    }
    d.SetPenWidth(QStringLiteral("0"));
}

void frmRPrev::DrawDate(bool compact) {
    LayoutGrid& g = Grid();
    gothic(11);
    // Serial number or weekday date, chosen by the same mode that LoadData read.
    const QString text = gKndMode != 0 ? QStringLiteral("No.%1").arg(spno_) : dateText(date_);
    g.CenterText(0, 1, 8, 9, text);
    if (compact)
        g.FitText(20, 21, 8, 9, 11, kindName_);
    else
        g.FitText(18, 1, 10, 11, 11, kindName_);
}

void frmRPrev::DrawGenka() {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    // The cost table is anchored at grid column 2 and row 0 with a fixed size. Its three value
    // columns, 21 mm wide, start 25 mm from its left edge.
    const int x0 = g.GridX[2];
    const int y0 = g.GridY[0];
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    d.SetFillStyle(1);
    gothic(9);
    d.SetPenWidth(QStringLiteral("3pix"));
    g.DrawBox(x0, y0, x0 + RecipeSheet::kGenkaW, y0 + RecipeSheet::kGenkaH);
    for (int dx : {25, 46, 67})
        g.DrawVLine(x0 + dx, y0, y0 + RecipeSheet::kGenkaH);
    d.SetPenWidth(QStringLiteral("2pix"));
    d.SetTextAlign(AlignCenterMiddle);
    for (int k = 0; k < 3; ++k)
        textMm(basFile::GenkaTotal::kHeads[k], x0 + 25 + 21 * k, y0, 21, 5);
    // Tenths of a millimetre: the rules fall on exact tenths, no drift.
    int y10 = y0 * 10;
    int r = 1;
    // 13 rows 4.2 mm apart, with a double rule 0.3 mm apart after rows 0, 1, 5, 7 and 9. Text sits
    // under the last rule: with y0 = 20, row 0 has rules at 24.2 and 24.5 and text at 24.8.
    for (int i = 0; i <= 12; ++i) {
        y10 += 42;
        if (i == 0 || i == 1 || i == 5 || i == 7 || i == 9) {
            g.DrawHLine(x0, x0 + RecipeSheet::kGenkaW, y10 / 10.0);
            y10 += 3;
            g.DrawHLine(x0, x0 + RecipeSheet::kGenkaW, y10 / 10.0);
            y10 += 3;
            // The caption and value index skips one entry at each double rule after the first, so
            // the 13 rows read entries 1, 3-6, 8-9, 11-12 and 14-17.
            if (i >= 1) ++r;
        } else {
            g.DrawHLine(x0, x0 + RecipeSheet::kGenkaW, y10 / 10.0);
        }
        const double y = y10 / 10.0;
        d.SetTextAlign(AlignLeftMiddle);
        gothic(8);
        textMm(basFile::GenkaCaption(r), x0 + 2, y, 23, 5);
        d.SetTextAlign(AlignRightMiddle);
        mincho(9);
        for (int k = 0; k < 3; ++k) {
            // The third column is printed only when the totals carry sales figures.
            if (k == 2 && !genka_.hasSales) continue;
            textMm(genka_.col[k].text[r], x0 + 25 + 21 * k, y, 19, 5);
        }
        ++r;
    }
    d.SetPenWidth(QStringLiteral("0"));
}

void frmRPrev::DrawEiyou() {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    EiyouTotals t{};
    // Nutrient totals of all lines, whatever the filter.
    basFile::CalcEiyou(lines_, t);
    const int x0 = g.GridX[4];
    const int y0 = g.GridY[1];
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    d.SetFillStyle(1);
    gothic(9);
    // The strip has 17 columns of a possibly fractional width, starting at grid column 4 and row
    // 1. Names go in the upper 5 mm and values in the lower 5 mm.
    const double w = RecipeSheet::StripColumnMm(ptype_, x0);
    const int left = MmToTwips(x0);
    const int right = MmToTwips(x0 + 17 * w);
    const int top = MmToTwips(y0);
    const int mid = MmToTwips(y0 + 5);
    const int bottom = MmToTwips(y0 + 10);
    d.SetPenWidth(QStringLiteral("3pix"));
    d.DrawRect(left, top, right, bottom);
    d.DrawLine(left, mid, right, mid);
    d.SetPenWidth(QStringLiteral("2pix"));
    // Values are 8 pt on B4 and 9 pt on the other papers.
    const double valuePt = ptype_ == 1 ? 8 : 9;
    for (int v = 0; v < 17; ++v) {
        const int x = MmToTwips(x0 + v * w);
        const int xn = MmToTwips(x0 + (v + 1) * w);
        if (v >= 1) d.DrawLine(x, top, x, bottom);
        d.SetTextAlign(AlignCenterMiddle);
        gothic(9);
        // 283 twips is about 5 mm, the height of the name half.
        fitTwips(x, top, xn - x, 283, 9, QString::fromUtf8(kEiyouNames[v]));
        d.SetTextAlign(AlignRightMiddle);
        mincho(valuePt);
        // A value wider than its box ("2278kcal") shrinks to it on every
        // paper and keeps clear of the column's left rule.
        const QString value = basSub::EiyouText(t[v], v);
        // The value box starts a fixed gap right of the column's rule and ends 2 mm before the
        // next rule.
        const int left = x + MmToTwips(RecipeSheet::kStripValueGapMm);
        fitTwips(left, mid, MmToTwips(x0 + (v + 1) * w - 2) - left, MmToTwips(5), valuePt, value);
    }
    d.SetPenWidth(QStringLiteral("0"));
}

void frmRPrev::DrawPicture(const QString& path) {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    const int x5 = g.GridX[5], x6 = g.GridX[6];
    const int y3 = g.GridY[3], y4 = g.GridY[4];
    // The image box is derived from the cells of columns 5 to 6 and rows 3 to 4, inset from their
    // edges.
    const int bx = MmToTwips(x5 + 11), by = MmToTwips(y3 + 1);
    const int bw = MmToTwips(x6 - x5 - 2), bh = MmToTwips(y4 - y3 - 2);
    if (!path.isEmpty()) {
        // Drawn before the frame, so the frame and caption lie over the image. A missing or
        // unreadable image still gets its frame.
        const QImage img = LoadPicture(path, QSize(bw, bh));
        if (!img.isNull()) d.DrawPicture(img, bx, by, bw, bh, 10);
    }
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    d.SetFillStyle(1);
    gothic(9);
    d.SetPenWidth(QStringLiteral("3pix"));
    g.DrawCellRBoxOfs(5, 2, 6, 4, 10);
    g.DrawCellHLineOfs(5, 6, 3, 10);
    d.SetPenWidth(QStringLiteral("0"));
    g.CenterTextOfs(5, 6, 2, 3, QStringLiteral("レシピイメージ"), 10);
}

void frmRPrev::DrawPageNo(int n) {
    gothic(11);
    // The page number goes in cells 22 to 17 of rows 18 to 19.
    Grid().CenterText(22, 17, 18, 19, QStringLiteral("[Page %1]").arg(n));
}

void frmRPrev::DrawZList(bool compact) {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    const auto& X = g.GridX;
    d.SetPenWidth(QStringLiteral("0"));
    mincho(9);
    // Row height is 1.2 times the height of one full-width character at 9 pt.
    const int h = WholeTwips(1.2 * d.TextHeight(QStringLiteral("亜")));
    // The list starts under the header band (row 17 compact, row 7 otherwise), and a page ends at
    // the line of grid row 6.
    int y = MmToTwips(g.GridY[compact ? 17 : 7]);
    const int yEnd = MmToTwips(g.GridY[6]);
    int grp = -1; // top of the open dish group; -1 for none
    int p = 0;
    const int count = static_cast<int>(lines_.size());
    auto box = [&](int c1, int c2, int top, int height, const QString& text) {
        // Cell text is inset 1 mm on each side of the column pair.
        d.TextBox(text, MmToTwips(X[c1] + 1), top, MmToTwips(X[c2] - X[c1] - 2), height);
    };
    // The group's name and serving weight over its rows from top to bottom,
    // and the black rule under them.
    auto groupCells = [&](const RecipeLine& ln, int bottom) {
        d.SetTextColor(kBlack);
        d.SetTextAlign(AlignLeftMiddle);
        g.FitTextAt(X[7] + 1, X[8] - 1, grp, bottom - grp, 9, ln.PNAME);
        d.SetTextAlign(AlignRightMiddle);
        QString wt;
        // Flag bit 2 prints a count. Otherwise the stored serving weight prints, or when that is
        // zero the group weight divided by the servings: 600 for 4 servings gives 150.
        if (ln.FLG & 2) {
            wt = QStringLiteral("%1ヶ").arg(ln.CNT);
        } else {
            const Money w = !ln.SUMWF.isZero() ? ln.SUMWF : ln.GrpWei.mul(1.0 / ninzu_);
            wt = basSub::WeightText(ln.Zai, w, 1);
        }
        box(8, 9, grp, bottom - grp, wt);
        d.SetPenWidth(QStringLiteral("2pix"));
        d.DrawLine(MmToTwips(X[7]), bottom, MmToTwips(X[17]), bottom);
        d.SetPenWidth(QStringLiteral("0"));
    };
    auto newPage = [&] {
        // The number goes on the page being left, so p counts the pages that are already finished.
        DrawPageNo(++p);
        d.NewPage();
        DrawHeader(true);
        DrawDate(true);
        d.SetPenWidth(QStringLiteral("0"));
        mincho(9);
    };
    for (int j = 0; j < count; ++j) {
        const RecipeLine& ln = lines_[static_cast<size_t>(j)];
        // Only dish groups passing the filter print; the filter is set only for A4 landscape.
        if (!IsInRejList(ln.RGRP)) continue;
        // The first printed line of a group opens it at y. A later line that would pass yEnd
        // closes the group's cells at y and carries on at row 17 of a new page.
        if (grp < 0) {
            grp = y;
        } else if (y + h > yEnd) {
            // A dish too long for the page would run off the paper: its rows
            // go on at the top of the next page under its name again.
            groupCells(ln, y);
            newPage();
            y = MmToTwips(g.GridY[17]);
            grp = y;
        }
        const ZaiInfo& z = ln.Zai;
        d.SetTextAlign(AlignLeftMiddle);
        // The ingredient's name is coloured by its BUNRUI; the rest of the row is black.
        d.SetTextColor(basFile::GetSyuColor(z.BUNRUI));
        g.FitTextAt(X[9] + 1, X[10] - 1, y, h, 9, z.PNAME);
        d.SetTextColor(kBlack);
        d.SetTextAlign(AlignRightMiddle);
        box(10, 11, y, h, basSub::KamaQtyText(z, ninzu_, 0, 0, ln.CNT, 0));
        // The second quantity column is printed only when BUDOM differs from 1 or HAKI is
        // positive.
        if (z.BUDOM != 1.0f || z.HAKI > 0) box(11, 12, y, h, basSub::KamaQtyText(z, ninzu_, 1, 0, ln.CNT, 0));
        box(12, 13, y, h, basSub::MoneyTextN(ln.KAKAKU * ln.CNT, ninzu_));
        box(13, 14, y, h, z.KTANI + z.KTANKA);
        d.SetTextAlign(AlignLeftMiddle);
        g.FitTextAt(X[14] + 1, X[15] - 1, y, h, 9, z.KIKAKU);
        g.FitTextAt(X[15] + 1, X[16] - 1, y, h, 9, z.MAKER);
        // A group ends at the last line or where the next line has another RGRP, so the lines of
        // one group must be adjacent.
        const bool groupEnds = j == count - 1 || lines_[static_cast<size_t>(j + 1)].RGRP != ln.RGRP;
        if (groupEnds) {
            groupCells(ln, y + h);
            grp = -1;
            // A continuation page only for a line that is printed: no page
            // is left with the header alone.
            int next = j + 1;
            while (next < count && !IsInRejList(lines_[static_cast<size_t>(next)].RGRP))
                ++next;
            if (next < count) {
                const int n = basSub::GetRunCount(lines_, next);
                // The next printed group needs room for its run count plus one row: with h = 300
                // and 4 lines it needs 1500 twips. The y is set one row above row 17 because y +=
                // h follows.
                if (yEnd - y < (n + 1) * h) {
                    newPage();
                    y = MmToTwips(g.GridY[17]) - h;
                }
            }
        } else {
            // A thin grey rule separates lines within a group; the black rule closes a group.
            d.SetPenColor(kGrey);
            d.DrawLine(MmToTwips(X[9]), y + h, MmToTwips(X[16]), y + h);
            d.SetPenColor(kBlack);
        }
        y += h;
    }
    // The last page is numbered only after a page break, so a one-page sheet has no number.
    if (p > 0) DrawPageNo(p + 1);
    d.SetPenWidth(QStringLiteral("0"));
}
