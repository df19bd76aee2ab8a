/*
 * Shows up to five market quotations of one ingredient in a read-only grid with one header row and
 * five data rows. The constructor lays out the columns and restores the window position. SetID
 * loads the quotations and fills the rows, and it must run after construction. done saves the
 * position under the same key whatever the window's result.
 */
#include "exchange/frmSikyou.h"

#include "calc/NumFormat.h"
#include "data/Db.h"
#include "exchange/Shikyou.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QPushButton>

using basSub::Px;
using basSub::PxRect;

namespace {
const QString kKey = QStringLiteral("SIKYOU");
// Widths in twips for the 11 columns, in the same order as kCaptions.
constexpr int kWidths[11] = {495, 1350, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1080, 1440};
const char* const kCaptions[11] = {"順位", "日付", "市場", "産地", "高値", "中値",
                                   "安値", "量目", "等級", "階級", "詳細品目"};
const char* const kLabels[5] = {"最安", "最高", "大阪", "東京", "地元"};

QString yen(double v) {
    return Format(v, QStringLiteral("#,##0")) + QStringLiteral("円");
}
} // namespace

frmSikyou::frmSikyou(QWidget* parent) : QDialog(parent) {
    // The design font stays: the screen font is not applied here.
    basSub::SetupDialog(this, QStringLiteral("frmSikyou"), QStringLiteral("市況"), QSize(Px(12930 - 90), Px(2295)));
    VSFlexGrid1 = basSub::NewCtl<Grid>(this, "VSFlexGrid1", PxRect(120, 120, 12675, 1695));
    VSFlexGrid1->setRows(6);
    VSFlexGrid1->setCols(11);
    VSFlexGrid1->setFixedRows(1);
    VSFlexGrid1->setFixedCols(1);
    for (int c = 0; c < 11; ++c) {
        VSFlexGrid1->setColWidthTwips(c, kWidths[c]);
        VSFlexGrid1->setTextMatrix(0, c, QString::fromUtf8(kCaptions[c]));
        // Columns 0 and 1 are centred, 4 to 7 (the three prices and the weight) are right-aligned,
        // and the rest are left-aligned.
        const Qt::Alignment a = c <= 1 ? Qt::AlignCenter
                                : (c >= 4 && c <= 7) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter;
        VSFlexGrid1->setColAlignment(c, a, 1);
        VSFlexGrid1->setCellAlignment(0, c, Qt::AlignCenter);
    }
    cmdClose = basSub::NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(11640, 1920, 1155, 315));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    basSub::LoadWinPos(kKey, this);
}

void frmSikyou::SetID(int zid, const QString& snm) {
    basFile::ShikyouView v;
    try {
        v = basFile::LoadShikyouView(zid);
    } catch (const DbError& e) {
        // A load error shows the message and returns early, so the grid and the title keep what
        // they had.
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
        return;
    }
    // When no quotation view is found, the grid and the title stay untouched.
    if (!v.found) return;
    setWindowTitle(QStringLiteral("市況 [") + snm + QLatin1Char(']'));
    Grid* g = VSFlexGrid1;
    for (int i = 0; i < 5; ++i) {
        const int row = i + 1;
        // Each row is cleared first, so filling the window for a second ingredient leaves no text
        // from the first.
        for (int c = 0; c < 11; ++c)
            g->setTextMatrix(row, c, QString());
        // The fifth row appears only when v.local is set; otherwise it stays blank, label
        // included.
        if (i == 4 && !v.local) continue;
        g->setTextMatrix(row, 0, QString::fromUtf8(kLabels[i]));
        // A labelled row with no quotation keeps all its other cells empty.
        if (!v.rows[i]) continue;
        const basFile::ShikyouQuote& q = *v.rows[i];
        // The date in one form whatever the locale.
        g->setTextMatrix(row, 1, q.date.isValid() ? q.date.toString(QStringLiteral("yyyy/MM/dd")) : QString());
        g->setTextMatrix(row, 2, q.sijou);
        g->setTextMatrix(row, 3, q.sanchi);
        // The high and middle prices go through NzZero before formatting; the price in column 6 is
        // formatted as it is.
        g->setTextMatrix(row, 4, yen(basSub::NzZero(q.takane)));
        g->setTextMatrix(row, 5, yen(basSub::NzZero(q.nakane)));
        g->setTextMatrix(row, 6, Format(q.kakaku, QStringLiteral("#,##0")) + QStringLiteral("円"));
        g->setTextMatrix(row, 7, calc::CStrF(q.ryou) + QStringLiteral("kg"));
        g->setTextMatrix(row, 8, q.toukyu);
        g->setTextMatrix(row, 9, q.kaikyu);
        g->setTextMatrix(row, 10, q.syousai);
    }
    // The grid widens each column to its widest text; at once, so the
    // widths are right before the window is first shown.
    g->fitColumns();
}

void frmSikyou::done(int r) {
    basSub::SaveWinPos(kKey, this);
    QDialog::done(r);
}
