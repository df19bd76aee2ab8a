/*
 * Prints the dish master list. Setup starts an A4 portrait document with the columns of the kKpl1
 * layout. Each DrawTbl call then adds one table for the main class idx, listing its dishes in
 * class order and then by number.
 */
#include "print/frmKLPrev.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "print/ListLayouts.h"

#include <QSqlQuery>

using namespace Print;

frmKLPrev::frmKLPrev(QWidget* parent) : ListPrevWindow(Designs::KLPrev(), parent) {}

bool frmKLPrev::Setup(int) {
    const auto& f = ListLayouts::kKpl1;
    return startDoc(QLatin1String(f.name), f.columns, SlashRule::Keep, QStringLiteral("献立マスター"), PaperA4,
                    Portrait);
}

// A class with no dishes adds no table at all. When KKIND2 has no row for idx, the class name and
// prefix stay empty.
void frmKLPrev::DrawTbl(int idx) {
    const int cnt = readLong(Db::scalar(QStringLiteral("SELECT COUNT(*) AS cnt FROM KMASTER INNER JOIN KKIND ON "
                                                       "KMASTER.BUNRUI = KKIND.ID WHERE KKIND.BUN = ?"),
                                        {idx}));
    if (cnt == 0) return;
    QString name, prefix;
    {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT DTV, PRFX FROM KKIND2 WHERE ID = ?"), {idx});
        if (q.next()) {
            name = readText(q.value(0));
            prefix = readText(q.value(1));
        }
    }
    startTable(QStringLiteral("大分類[%1]|献立マスター|%2").arg(name, Today()), {});
    TablePrinter& t = Table();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT KMASTER.KNO, KKIND.DTV, KMASTER.NAME, KMASTER.PNAME FROM KMASTER "
                                          "INNER JOIN KKIND ON KMASTER.BUNRUI = KKIND.ID WHERE KKIND.BUN = ? "
                                          "ORDER BY KKIND.ODR, KMASTER.KNO"),
                           {idx});
    while (q.next()) {
        // The dish number is shown as a label built from the class prefix.
        t.AddRow({basSub::IdLabel(prefix, cint32(basSub::NzZero(q.value(0)))), readText(q.value(1)),
                  readText(q.value(2)), readText(q.value(3))});
    }
}
