#include "print/frmSagyouPrint.h"

#include "calc/GrpSum.h"
#include "calc/NumFormat.h"
#include "calc/QtyText.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "data/RecipeLines.h"
#include "data/SummaryGroups.h"
#include "print/Printers.h"
#include "print/SagyouData.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Print;

namespace {

constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
// The arranging steps shrink below their design size only when the two
// columns cannot hold them; this is the smallest size they take.
constexpr double kStepsPt = 11;
constexpr double kStepsMinPt = 6;

const char* const kCaptions[16] = {"献立名", "BT",   "盛付量", "材料名", "業者",     "発注",
                                   "価格",   "規格", "使用量", "仕入量", "仕込指示", "冷蔵",
                                   "冷凍",   "常温", "仕込",   "在庫数"};

// Widths of the 16 table columns, left to right (mm).
constexpr int kColW[16] = {25, 14, 14, 30, 17, 7, 10, 30, 14, 16, 45, 8, 8, 8, 8, 11};

} // namespace

frmSagyouPrint::frmSagyouPrint(QWidget* parent) : PreviewWindow(Designs::SagyouPrint(), parent) {}

void frmSagyouPrint::gothic(double pt) {
    Doc().SetFontName(kGothic);
    Doc().SetFontSize(pt);
}

void frmSagyouPrint::mincho(double pt) {
    Doc().SetFontName(kMincho);
    Doc().SetFontSize(pt);
}

void frmSagyouPrint::InitLayout() {
    QVector<int> x(kGridXCount, 0);
    x[0] = 15;
    for (int i = 1; i <= 16; ++i)
        x[i] = x[i - 1] + kColW[i - 1];
    x[17] = 15;  // information line
    x[18] = 260; // end of the person-in-charge line
    x[19] = 15;  // left bottom box
    x[21] = 94;
    x[24] = 103; // right bottom box: the arranging steps
    x[25] = 270;
    // 4 and 5 are not drawn from; 9 and 10 are lengths, not positions.
    const QVector<int> y = {32, 36, 40, 405, 0, 0, 15, 25, 25, 60, 8};
    Grid().GridX = x;
    Grid().GridY = y;
}

void frmSagyouPrint::SetID(int recipeId, int pmd) {
    InitLayout();
    PrintDoc& d = Doc();
    d.SetPaper(PaperA3);
    d.SetOrientation(Portrait);
    d.StartDoc();
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    mincho(9);
    LoadData(recipeId);
    d.SetTitle(Printers::DocTitle({QStringLiteral("作業指示表"), name_, Printers::DayTitle(date_, spno_)}));
    basFile::CalcGrpSum(lines_, ninzu_);
    DrawSheet();
    d.EndDoc();
    ShowDoc();
    // Printed without the preview: a refusal is still said, not swallowed.
    if (pmd != 0 && Printers::PrintDocument(d, this, windowTitle()) == Printers::Result::Failed)
        Printers::ReportFailure(this);
}

void frmSagyouPrint::LoadData(int id) {
    found_ = false;
    ninzu_ = 1;
    date_ = QDate();
    spno_ = 0;
    kindName_.clear();
    tantou_.clear();
    tejun_.clear();
    lines_.clear();
    name_.clear();
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT QT, DATE, SPNO, KIND, TANTOU, TEJUN, NAME FROM RECIPE WHERE ID = ?"), {id});
    if (q.next()) {
        found_ = true;
        ninzu_ = std::max(1, cint32(basSub::NzZero(q.value(0))));
        if (gKndMode != 0)
            spno_ = cint32(basSub::NzZero(q.value(2)));
        else
            date_ = readDate(q.value(1));
        const int kind = cint32(basSub::NzZero(q.value(3)));
        tantou_ = readText(q.value(4));
        tejun_ = readText(q.value(5));
        name_ = readText(q.value(6));
        q.finish();
        kindName_ = basFile::GetRKindName(kind);
        basFile::LoadRecipeLines(id, lines_);
    }
    basFile::SetRptrNo(lines_);
}

void frmSagyouPrint::PrintHeader(int mode) {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    d.SetPenColor(kBlack);
    d.SetFillColor(kWhite);
    d.SetTextColor(kBlack);
    gothic(9);
    if (mode != 2) {
        d.SetPenWidth(QStringLiteral("2pix"));
        g.DrawCellBox(0, 0, 16, 2);
        g.DrawCellHLine(11, 14, 1);
        // Only the borders between the three storage places stop under
        // their common caption.
        for (int k = 1; k <= 15; ++k)
            g.DrawCellVLine(k, (k == 12 || k == 13) ? 1 : 0, 2);
        d.SetPenWidth(QStringLiteral("0"));
        for (int k = 0; k <= 15; ++k)
            g.FitText(k, k + 1, (k >= 11 && k <= 13) ? 1 : 0, 2, 9, QString::fromUtf8(kCaptions[k]));
        g.FitText(11, 14, 0, 1, 9, QStringLiteral("保管場所"));
    }
    d.SetPenWidth(QStringLiteral("2pix"));
    d.SetFontSize(12);
    QString head = Sagyou::DayText(date_, spno_, found_);
    head += QStringLiteral("   【") + kindName_ + QStringLiteral("】   予定食数 ") +
            (found_ ? QString::number(ninzu_) : QString()) + QStringLiteral("食");
    g.PrintUline(17, 7, head, 0);
    g.PrintUline(18, 8, QStringLiteral("担当者氏名  ") + tantou_, 1);
    d.SetPenWidth(QStringLiteral("0"));
}

void frmSagyouPrint::PrintTitle(int n) {
    PrintDoc& d = Doc();
    gothic(14);
    const QString text =
        n == 0 ? QStringLiteral("作業指示表") : QStringLiteral("作業指示表  [Page %1]").arg(n);
    // The title ends at the table's right edge.
    d.SetTextAlign(AlignLeftMiddle);
    d.SetCurrentY(MmToTwips(Y(6)));
    d.SetCurrentX(WholeTwips(MmToTwips(X(16)) - d.TextWidth(text)));
    d.PrintText(text);
}

// Closes the page being left with its title and starts the next with its
// header.
void frmSagyouPrint::newPage(int& p, int headerMode) {
    ++p;
    PrintTitle(p);
    Doc().NewPage();
    PrintHeader(headerMode);
    mincho(9);
}

void frmSagyouPrint::DrawSheet() {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    mincho(9);
    const int h0 = WholeTwips(1.2 * d.TextHeight(QStringLiteral("亜")));
    const double limit = Y(3) * kTwipsPerMm; // fraction kept
    int y = MmToTwips(Y(2));
    int p = 0;
    PrintHeader(0);
    mincho(9);

    auto fit = [&](int k, int top, int height, int align, const QString& text) {
        d.SetTextAlign(align);
        g.FitTextAt(X(k) + 1, X(k + 1) - 1, top, height, 9, text);
    };
    auto box = [&](int k, int top, int height, int align, const QString& text) {
        d.SetTextAlign(align);
        d.SetFontSize(9);
        d.TextBox(text, MmToTwips(X(k) + 1), top, MmToTwips(X(k + 1) - X(k) - 2), height);
    };

    int top = -1; // top of the open dish group; -1 for none
    int s = 0;    // servings per 10 kg of the open group
    float bt = 0;
    // The group's cells over its rows from top to bottom, its bottom rule and
    // its column rules.
    auto closeGroup = [&](const RecipeLine& ln, int bottom) {
        d.SetTextColor(kBlack);
        d.SetPenWidth(QStringLiteral("2pix"));
        const int H = bottom - top;
        fit(0, top, H, AlignLeftMiddle, ln.SZNAME.isEmpty() ? ln.PNAME : ln.SZNAME);
        d.SetPenWidth(QStringLiteral("3pix"));
        if (ln.FLG & 2) {
            fit(2, top, H, AlignRightMiddle, QStringLiteral("%1ヶ").arg(ln.CNT));
        } else if (ln.KFLG & 1) {
            fit(1, top, H, AlignRightMiddle,
                s != 0 ? Format(static_cast<double>(bt), QStringLiteral("0.0")) : QStringLiteral("---"));
            const Money w = !ln.SUMWF.isZero() ? ln.SUMWF : ln.GrpWei.mul(1.0 / ninzu_);
            fit(2, top, H, AlignRightMiddle, basSub::WeightText(ln.Zai, w, 1));
        }
        d.DrawLine(MmToTwips(X(0)), bottom, MmToTwips(X(16)), bottom);
        d.SetPenWidth(QStringLiteral("2pix"));
        for (int k = 0; k <= 16; ++k)
            d.DrawLine(MmToTwips(X(k)), top, MmToTwips(X(k)), bottom);
        d.SetPenWidth(QStringLiteral("0"));
    };

    const int count = static_cast<int>(lines_.size());
    for (int i = 0; i < count; ++i) {
        const RecipeLine& ln = lines_[static_cast<size_t>(i)];
        const bool first = i == 0 || lines_[static_cast<size_t>(i - 1)].RGRP != ln.RGRP;
        const bool last = i == count - 1 || lines_[static_cast<size_t>(i + 1)].RGRP != ln.RGRP;
        const int h = (first && last) ? WholeTwips(1.5 * h0) : h0;
        if (top < 0) {
            top = y;
            basSub::DishScale(lines_, i, s);
            bt = basSub::KamaShare(ninzu_, s);
        } else if (y + h > limit && top < y) {
            // A dish too long for a whole page would run off the paper: its
            // rows continue on the next page under its name again.
            closeGroup(ln, y);
            newPage(p, 1);
            y = MmToTwips(Y(2));
            top = y;
        }
        const ZaiInfo& z = ln.Zai;
        d.SetTextColor(basFile::GetSyuColor(z.BUNRUI));
        fit(3, y, h, AlignLeftMiddle, z.PNAME);
        box(4, y, h, AlignLeftMiddle, ln.SiireName);
        fit(6, y, h, AlignLeftMiddle, z.KTANI + z.KTANKA);
        fit(7, y, h, AlignLeftMiddle, z.KIKAKU);
        fit(8, y, h, AlignRightMiddle, basSub::KamaQtyText(z, ninzu_, 1, s, ln.CNT, 1));
        box(9, y, h, AlignRightMiddle, basSub::LineQtyText(ln, ninzu_, 1, 1, s));
        fit(10, y, h, AlignLeftMiddle, ln.SKSJ);
        fit(11, y, h, AlignCenterMiddle, ln.BASYOC);
        fit(12, y, h, AlignCenterMiddle, ln.BASYOI);
        fit(13, y, h, AlignCenterMiddle, ln.BASYO);
        fit(14, y, h, AlignCenterMiddle, ln.SKM);
        fit(15, y, h, AlignRightMiddle, ln.ZAIKO);
        if (last) {
            closeGroup(ln, y + h);
            top = -1;
            // The next dish (its run of groups) must fit with a row to spare,
            // or it starts a new page; a page is begun only for rows that follow.
            const int n = basSub::GetRunCount(lines_, i + 1);
            if (n > 0 && limit - y < double(n + 2) * h) {
                newPage(p, 1);
                y = MmToTwips(Y(2)) - h;
            }
        } else {
            d.SetPenWidth(QStringLiteral("1pix"));
            d.DrawLine(MmToTwips(X(3)), y + h, MmToTwips(X(16)), y + h);
            d.SetPenWidth(QStringLiteral("0"));
        }
        y += h;
    }
    tableBottom_ = y;
    if (waku_) DrawWaku(y, p);
    PrintTitle(p > 0 ? p + 1 : 0);
}

void frmSagyouPrint::DrawWaku(int& y, int& p) {
    PrintDoc& d = Doc();
    LayoutGrid& g = Grid();
    if ((Y(10) + Y(9)) * kTwipsPerMm > Y(3) * kTwipsPerMm - y) {
        newPage(p, 2);
        y = MmToTwips(Y(2));
    }
    const int t = WholeTwips(y + Y(10) * kTwipsPerMm);
    const int b = WholeTwips(t + Y(9) * kTwipsPerMm);
    // The captions in the header's face on every page.
    gothic(12);
    const int u = WholeTwips(t - 1.1 * d.TextHeight(QStringLiteral("亜")));
    d.SetTextColor(kBlack);
    d.SetPenWidth(QStringLiteral("3pix"));
    d.DrawRect(MmToTwips(X(19)), t, MmToTwips(X(21)), b);
    d.DrawRect(MmToTwips(X(24)), t, MmToTwips(X(25)), b);
    d.SetPenWidth(QStringLiteral("0"));
    g.PrintAtY(19, u, kindName_);
    g.PrintAtY(24, u, QStringLiteral("盛付手順"));

    mincho(kStepsPt);
    d.SetTextAlign(AlignLeftTop);
    const int wc = MmToTwips((X(25) - X(24)) / 2 - 4);
    const int hc = MmToTwips(Y(9) - 4);
    if (tejun_.trimmed().isEmpty()) return;
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList L = tejun_.split(kBreak);
    const int left = MmToTwips(X(24) + 2);
    auto need = [&](const QString& text) { return d.TextBox(text, left, t, wc, 0, true, true); };
    QString leftText, rightText;
    // The lines fill the left column, the rest the right one; steps too long
    // for both get a smaller size until they fit.
    for (double pt = kStepsPt;; pt -= 0.5) {
        d.SetFontSize(pt);
        leftText = L.join(QStringLiteral("\r\n"));
        rightText.clear();
        for (int k = 0; k < L.size(); ++k) {
            if (need(L.mid(0, k + 1).join(QStringLiteral("\r\n"))) > hc) {
                leftText = L.mid(0, k).join(QStringLiteral("\r\n"));
                rightText = L.mid(k).join(QStringLiteral("\r\n"));
                break;
            }
        }
        if (need(rightText) <= hc || pt - 0.5 < kStepsMinPt) break;
    }
    const int top = WholeTwips(t + 2 * kTwipsPerMm);
    d.TextBox(leftText, left, top, wc, hc, true);
    d.TextBox(rightText, MmToTwips((X(24) + X(25)) / 2 + 2), top, wc, hc, true);
}
