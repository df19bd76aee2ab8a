/*
 * Fills four global ID lists from the summary tables SYUAGI, SYUSHEET, SYUGOHAN and SYUMISO, and
 * four colours from SYSITEM rows 1 to 4. Each list holds the ZKIND IDs whose BUN matches a DTV of
 * its table. LoadSyuBun must run first: before it the lists are empty, so every Is* test is false
 * and GetSyuColor gives the window-text colour.
 */
#include "data/SummaryGroups.h"

#include "data/Db.h"
#include "data/Fatal.h"
#include "data/Fields.h"
#include "data/Schema.h"

#include <QSqlQuery>

QVector<int> gSyuAgi, gSyuSheet, gSyuGohan, gSyuMiso;
int gAgiColor = Schema::kColorWindowText;
int gSheetColor = Schema::kColorWindowText;
int gGohanColor = Schema::kColorWindowText;
int gMisoColor = Schema::kColorWindowText;

namespace basFile {

QString GetSyuTblName(SyuGroup group) {
    static const char* const names[] = {"SYUAGI", "SYUSHEET", "SYUGOHAN", "SYUMISO"};
    // Group numbers outside 0 to 3 go to Fatal::fail instead of indexing past the name table.
    if (group < 0 || group > 3) Fatal::fail(QStringLiteral("Error  GetSyuTblName : %1").arg(group));
    return QString::fromLatin1(names[group]);
}

void GetSyuList(SyuGroup group, QVector<int>& list) {
    const QString t = GetSyuTblName(group);
    const QString from = QStringLiteral(" FROM %1 INNER JOIN ZKIND ON %1.DTV = ZKIND.BUN").arg(t);
    const int n = Db::scalar(QStringLiteral("SELECT COUNT(*) AS Cnt ") + from).toInt();
    // The list is sized from the count; if the second query yields fewer rows, the remaining
    // entries stay 0.
    list = QVector<int>(n > 0 ? n : 0, 0);
    if (n <= 0) return;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ZKIND.ID") + from);
    for (int i = 0; i < n && q.next(); ++i)
        list[i] = cint32(basSub::NzZero(q.value(0)));
}

void LoadSyuBun() {
    int* colors[] = {&gAgiColor, &gSheetColor, &gGohanColor, &gMisoColor};
    for (int* c : colors)
        *c = Schema::kColorWindowText;
    GetSyuList(0, gSyuAgi);
    GetSyuList(1, gSyuSheet);
    GetSyuList(2, gSyuGohan);
    GetSyuList(3, gSyuMiso);
    // SYSITEM ID 1 gives gAgiColor, 2 gSheetColor, 3 gGohanColor and 4 gMisoColor; a missing row
    // keeps the default set just above.
    for (int k = 1; k <= 4; ++k) {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT SYSCOLOR FROM SYSITEM WHERE ID = ?"), {k});
        if (q.next()) *colors[k - 1] = readLong(q.value(0));
    }
}

bool InList(int value, const QVector<int>& list) {
    return list.contains(value);
}

// An ID in several groups takes the first match in this order, which tests rice before sheets: an
// ID in both gets gGohanColor.
int GetSyuColor(int id) {
    if (InList(id, gSyuAgi)) return gAgiColor;
    if (InList(id, gSyuGohan)) return gGohanColor;
    if (InList(id, gSyuSheet)) return gSheetColor;
    if (InList(id, gSyuMiso)) return gMisoColor;
    return Schema::kColorWindowText;
}

bool IsAgi(int id) {
    return InList(id, gSyuAgi);
}
bool IsSheet(int id) {
    return InList(id, gSyuSheet);
}
bool IsGohan(int id) {
    return InList(id, gSyuGohan);
}
bool IsMiso(int id) {
    return InList(id, gSyuMiso);
}

} // namespace basFile
