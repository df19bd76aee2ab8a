/*
 * Loads and saves the calendar message kept in the single SYSMEMO row with ID 1, fills the unit
 * table gTaniTbl from code kind 4, and creates the picture and sub-database folders. SaveMemo
 * writes inside one transaction guard, updating the row when it exists and inserting it otherwise.
 */
#include "data/MemoTani.h"

#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace basFile {

void LoadMemo() {
    // The default is set first, so a file without the row still gives a message.
    gMsgMemo = Schema::defaultMemo();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM SYSMEMO WHERE ID = 1"));
    if (q.next()) gMsgMemo = readText(q.value("MSGMEMO"));
}

void SaveMemo() {
    TransGuard g;
    if (Db::exec(QStringLiteral("SELECT * FROM SYSMEMO WHERE ID = 1")).next())
        DbRow("SYSMEMO").set("MSGMEMO", gMsgMemo).update(QStringLiteral("ID = 1"), {});
    else
        DbRow("SYSMEMO").set("ID", 1).set("MSGMEMO", gMsgMemo).insert();
    g.commit();
}

void LoadTani() {
    CodeList l;
    GetKindData(4, 0, l);
    // An empty code list leaves gTaniTbl as it was; it is not cleared.
    if (l.count() == 0) return;
    gTaniTbl.resize(l.count());
    for (int i = 0; i < l.count(); ++i) {
        gTaniTbl[i].ID = l.ids[i];
        gTaniTbl[i].NAME = l.names[i];
    }
}

namespace {
// Nothing is made when anything (a folder or a plain file) bears the name.
void makeDirIfAbsent(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return;
    // mkpath also creates any missing parent folders; a failure is raised as DbError.
    if (!QDir().mkpath(path)) throw DbError(QStringLiteral("フォルダを作成できません: %1").arg(path));
}
} // namespace

void MakePicDir() {
    makeDirIfAbsent(gRpicDir);
    makeDirIfAbsent(gKpicDir);
}

void MakeSubDBDir() {
    makeDirIfAbsent(gSubDBDir);
}

} // namespace basFile
