/*
 * Runs the summary dialog. SetDate stores the reference day and SetRange turns it, with the range
 * option, into period_ and its label; SetType stores the kind and its name. 出力 first checks that
 * the period holds recipes of the kind, then SumXL::WriteSummary writes costs or nutrients into a
 * workbook at a new private path, reporting each day as it is collected and as it is transferred.
 * A failure discards the file and shows the error; success hands the file over. The window
 * position is loaded on construction and saved by done on every close.
 */
#include "reports/frmSumXL.h"

#include "data/Db.h"
#include "reports/HandOver.h"
#include "reports/SumBook.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {
// Settings key for the saved window position.
const QString kPlaceKey = QStringLiteral("SUMXL");

// Makes two radio buttons in the frame with Index properties 0 and 1; the first starts checked.
QVector<QRadioButton*> options(QGroupBox* frame, const char* name, const QString& a, const QString& b) {
    QVector<QRadioButton*> v;
    const QString texts[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        auto* o = NewCtl<QRadioButton>(frame, name, PxRect(i == 0 ? 360 : 1680, 360, 1095, 225), texts[i]);
        o->setProperty("Index", i);
        v << o;
    }
    v[0]->setChecked(true);
    return v;
}
} // namespace

frmSumXL::frmSumXL(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmSumXL"), QStringLiteral("集計表"), QSize(Px(5010), Px(3675)));

    lblType = NewCtl<QLabel>(this, "lblType", PxRect(120, 120, 3375, 375));
    QFont f = lblType->font();
    f.setPointSizeF(14.25);
    lblType->setFont(f);
    lblRange = NewCtl<QLabel>(this, "lblRange", PxRect(120, 720, 3255, 255));
    lblRange->setAlignment(Qt::AlignCenter);

    auto* fraTarget = NewCtl<QGroupBox>(this, "fraTarget", PxRect(240, 1200, 3015, 855), QStringLiteral("集計対象"));
    optTarget = options(fraTarget, "optTarget", QStringLiteral("原価"), QStringLiteral("成分"));
    auto* fraRange = NewCtl<QGroupBox>(this, "fraRange", PxRect(240, 2160, 3015, 855), QStringLiteral("集計期間"));
    optRange = options(fraRange, "optRange", QStringLiteral("1週間"), QStringLiteral("1ヶ月"));
    // Only a click recomputes the period; setting a button in code does not.
    for (QRadioButton* o : optRange)
        connect(o, &QRadioButton::clicked, this, [this] { SetRange(); });

    cmdExec = NewButton(this, "cmdExec", QStringLiteral("出力"), PxRect(3480, 1800, 1335, 495));
    cmdClose = NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(3480, 2520, 1335, 495));
    lblProg = NewCtl<QLabel>(this, "lblProg", PxRect(240, 3120, 4575, 375));
    lblProg->hide();
    OneClick::DoubleIsOne(cmdExec);
    connect(cmdExec, &QPushButton::clicked, this, [this] { cmdExec_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    basSub::SetFont(this);
    // Loaded after SetFont, so the restored place applies to the final layout.
    basSub::LoadWinPos(kPlaceKey, this);
}

void frmSumXL::done(int r) {
    basSub::SaveWinPos(kPlaceKey, this);
    QDialog::done(r);
}

void frmSumXL::SetDate(const QDate& dt) {
    day_ = dt;
    SetRange();
}

void frmSumXL::SetType(int idx, const QString& str) {
    kind_ = idx;
    kindName_ = str;
    lblType->setText(str);
    // A long kind name shrinks rather than being cut.
    basSub::FitLabelFont(lblType);
}

void frmSumXL::SetRange() {
    // Before SetDate, day_ is invalid and period_ keeps its default empty dates.
    if (!day_.isValid()) return;
    // optRange[1] is "1ヶ月"; otherwise the week is used.
    period_ = SumXL::MakePeriod(day_, optRange[1]->isChecked());
    lblRange->setText(SumXL::RangeText(period_));
}

void frmSumXL::setProg(const QString& text) {
    Reports::ShowProgress(lblProg, text);
}

void frmSumXL::idle() {
    Reports::EndProgress(lblProg);
}

void frmSumXL::cmdExec_Click() {
    const OneClick::RunGuard run(cmdExec);
    if (run.refused()) return;
    try {
        // HasData queries the database, so a DbError here is shown and the run stops.
        if (!SumXL::HasData(kind_, period_)) {
            MsgBox::show(QStringLiteral("対象期間にデータがありませんでした。"), QStringLiteral("データ無し"),
                         QMessageBox::Ok, QMessageBox::Information, this);
            return;
        }
    } catch (const DbError& e) {
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
        return;
    }
    setProg(QStringLiteral("Excelと通信中です"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString err;
    const QString path = Reports::NewPrivatePath(Reports::kSummaryFile, &err);
    // If NewPrivatePath failed, err is already set and nothing is written.
    if (err.isEmpty())
        err = SumXL::WriteSummary(
            path, kind_, kindName_, period_, optTarget[1]->isChecked(),
            [this](const QDate& d) { setProg(d.toString(QStringLiteral("yyyy年 M月 d日")) + QStringLiteral("を集計中")); },
            [this](const QDate& d) { setProg(d.toString(QStringLiteral("yyyy年 M月 d日")) + QStringLiteral("を転送中")); });
    // The progress label is ended on both outcomes before any message is shown.
    idle();
    if (!err.isEmpty()) {
        Reports::Discard(path);
        MsgBox::error(QStringLiteral("集計表を作成できませんでした。\n") + err, QStringLiteral("エラー"), this);
        return;
    }
    Reports::HandOver(path, this);
}
