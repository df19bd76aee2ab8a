/*
 * Edits which recipe kinds are kept from publication to which stores. The constructor builds a
 * grid with one column per recipe kind and fills it from PUBLIMIT through LoadPubLimit. Row 0
 * holds the headers, and each cell of row 0 carries its kind's id as cell data. Each further row
 * is one store, with its store number as the data of column 0. Clicks toggle the × marks, 追加
 * appends a store row, and 決定 writes the marks back to PUBLIMIT and closes the dialog.
 */
#include "exchange/frmPubLimit.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/PreparedQuery.h"
#include "data/RecipeKinds.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/frmInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using basSub::Px;
using basSub::PxRect;

namespace {
const QString kMark = QStringLiteral("×");
// Packed with red in the low byte and blue in the high byte.
constexpr int kMarkColor = 255 | (128 << 8) | (128 << 16); // RGB(255, 128, 128)
constexpr int kWhite = 0xFFFFFF;
} // namespace

frmPubLimit::frmPubLimit(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmPubLimit"), QStringLiteral("公開制限設定"),
                        QSize(Px(10185 - 90), Px(8145)));
    Label1 = basSub::NewCtl<QLabel>(this, "Label1", PxRect(240, 120, 8000, 315),
                                    QStringLiteral("公開制限一覧 (×が付いたものは公開されません)"));
    Label1->adjustSize();
    VSFlexGrid1 = basSub::NewCtl<Grid>(this, "VSFlexGrid1", PxRect(240, 480, 8775, 7395));
    cmdReg = basSub::NewButton(this, "cmdReg", QStringLiteral("決定"), PxRect(9180, 240, 855, 435));
    cmdCancel = basSub::NewButton(this, "cmdCancel", QStringLiteral("取消"), PxRect(9180, 900, 855, 435));
    cmdAdd = basSub::NewButton(this, "cmdAdd", QStringLiteral("追加"), PxRect(9180, 2160, 855, 435));

    QVector<int> ids;
    QVector<QString> names;
    basFile::GetRKindList(ids, names);
    Grid* g = VSFlexGrid1;
    // Column 0 holds the store numbers and column k+1 holds kind k, so a kind's id is found
    // through the data of row 0.
    g->setCols(static_cast<int>(ids.size()) + 1);
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setTextMatrix(0, 0, QStringLiteral("店番号"));
    for (int k = 0; k < ids.size(); ++k) {
        g->setTextMatrix(0, k + 1, names[k]);
        g->setCellData(0, k + 1, ids[k]);
    }
    for (int c = 0; c < g->Cols(); ++c)
        g->setColAlignment(c, Qt::AlignCenter, 0);
    g->resizeColumnsToContents();
    LoadPubLimit();

    connect(g, &QTableWidget::cellClicked, this, &frmPubLimit::cellClick);
    connect(cmdReg, &QPushButton::clicked, this, &frmPubLimit::cmdRegClick);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPubLimit::reject);
    connect(cmdAdd, &QPushButton::clicked, this, &frmPubLimit::cmdAddClick);
}

// The search starts at row 1 because row 0 is the header, which lets 0 mean "no such store".
int frmPubLimit::FindMiseRow(int mno) const {
    for (int r = 1; r < VSFlexGrid1->Rows(); ++r)
        if (VSFlexGrid1->cellData(r, 0).toInt() == mno) return r;
    return 0;
}

// The row is always appended at the bottom, so stores added by 追加 are not sorted among those
// loaded.
int frmPubLimit::addRow(int mno) {
    Grid* g = VSFlexGrid1;
    const int r = g->Rows();
    g->setRows(r + 1);
    g->setTextMatrix(r, 0, QString::number(mno));
    g->setCellData(r, 0, mno);
    g->setCellAlignment(r, 0, Qt::AlignCenter);
    for (int c = 1; c < g->Cols(); ++c)
        g->setCellAlignment(r, c, Qt::AlignCenter);
    return r;
}

void frmPubLimit::mark(int row, int col, bool on) {
    VSFlexGrid1->setTextMatrix(row, col, on ? kMark : QString());
    VSFlexGrid1->setCellBackColor(row, col, on ? kMarkColor : kWhite);
}

void frmPubLimit::LoadPubLimit() {
    Grid* g = VSFlexGrid1;
    // Drops every store row and keeps only the header row.
    g->setRows(1);
    QSqlQuery q = Db::exec(QStringLiteral("SELECT MNO, KID FROM PUBLIMIT ORDER BY MNO"));
    while (q.next()) {
        const int mno = readLong(q.value(0));
        const int kid = readLong(q.value(1));
        int r = FindMiseRow(mno);
        // A store is given its row on its first PUBLIMIT record, so the ORDER BY makes the loaded
        // rows ascend by store number. A KID that matches no column still adds the store's row but
        // marks nothing, and a repeated record only sets the same mark again.
        if (r == 0) r = addRow(mno);
        for (int c = 1; c < g->Cols(); ++c)
            if (g->cellData(0, c).toInt() == kid) {
                mark(r, c, true);
                break;
            }
    }
}

void frmPubLimit::cellClick(int row, int col) {
    // Clicks on the header row or the store-number column change nothing.
    if (row < 1 || col < 1) return;
    mark(row, col, VSFlexGrid1->TextMatrix(row, col).isEmpty());
}

std::optional<int> frmPubLimit::StoreNumber(const QString& answer, QString* why) {
    return basSub::ReadWholeEntry(answer, kStoreMin, kStoreMax, why);
}

void frmPubLimit::cmdAddClick() {
    frmInput in(this);
    in.setWindowTitle(QStringLiteral("店番号入力"));
    in.Label1->setText(QStringLiteral("追加する店番号"));
    in.Text1->setText(QStringLiteral("0"));
    // A text that is no store number is refused in the dialog with the
    // reason, not read by its leading digits; an empty answer adds nothing.
    in.Check = [](const QString& t) {
        QString why;
        StoreNumber(t, &why);
        return why;
    };
    in.exec();
    // Any Tag other than "1" leaves the grid unchanged.
    if (in.Tag != QLatin1String("1")) return;
    const std::optional<int> mno = StoreNumber(in.Text1->text());
    if (!mno) return;
    // Each store may have only one row. A second row would make FindMiseRow and the stored pairs
    // ambiguous.
    if (FindMiseRow(*mno) != 0) {
        MsgBox::show(QStringLiteral("すでに登録されています。"), QString(), QMessageBox::Ok,
                     QMessageBox::NoIcon, this);
        return;
    }
    addRow(*mno);
}

void frmPubLimit::cmdRegClick() {
    const Grid* g = VSFlexGrid1;
    try {
        TransGuard t(Db::conn());
        // The whole table is replaced. A store row with no × stores nothing, so it is gone the
        // next time the grid loads.
        Db::exec(QStringLiteral("DELETE FROM PUBLIMIT"));
        PreparedQuery ins(QStringLiteral("INSERT INTO PUBLIMIT (MNO, KID) VALUES (?, ?)"));
        for (int r = 1; r < g->Rows(); ++r)
            for (int c = 1; c < g->Cols(); ++c)
                if (!g->TextMatrix(r, c).trimmed().isEmpty())
                    ins.run({g->cellData(r, 0).toInt(), g->cellData(0, c).toInt()});
        t.commit();
    } catch (const DbError& e) {
        MsgBox::show(QStringLiteral("公開制限を保存できませんでした。\n") + e.message(), QString(),
                     QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    accept();
}
