/*
 * Loads one page-able item list per master and mode from the database and keeps the page and the
 * selected place over it. LoadClass and LoadUnclassified fill items_ and record in source_ which
 * load ran, so Reload can repeat it. The selection commands (move, copy, delete) change the master
 * rows through the selected item and, when a write throws, put items_, page_ and sel_ back as they
 * were before the rethrow. SaveOdr is the one place the list order reaches ODR.
 */
#include "masters/SelectList.h"

#include "data/ZMaster.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/PreparedQuery.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// LoadUnclassified reports progress after this many rows read, counting every row read and not
// only the rows found unclassified.
constexpr int kProgressEvery = 20;

// A NULL KNO counts as 0 before it is labelled; the name follows the label directly.
QString dishText(const QString& prefix, const QVariant& kno, const QVariant& name) {
    return basSub::IdLabel(prefix, cint32(basSub::NzZero(kno))) + readText(name);
}

} // namespace

// Also drops the record of the last load, so a Reload right after a mode change only empties the
// list.
void SelectList::setMode(int md) {
    md_ = md;
    Clear();
    page_ = 0;
    sel_ = -1;
}

QString SelectList::GetMstTbl(int md) {
    switch (md) {
    case kModeDishes:
        return QStringLiteral("KMASTER");
    case kModeSuppliers:
        return QStringLiteral("SMASTER");
    default:
        return QStringLiteral("ZMASTER");
    }
}

QString SelectList::IngredientText(const QString& name, const QString& supplier) {
    return name + QStringLiteral(" [") + supplier + QStringLiteral("]");
}

void SelectList::Clear() {
    items_.clear();
    source_ = Source::None;
}

// The class and main class come from the last LoadClass; an unclassified reload runs without a
// progress callback.
void SelectList::Reload() {
    switch (source_) {
    case Source::Class:
        LoadClass(classId_, groupId_);
        break;
    case Source::Unclassified:
        LoadUnclassified();
        break;
    case Source::None:
        Clear();
        break;
    }
}

// The source and class are recorded before the count, so even a class with no rows is reloaded by
// Reload.
void SelectList::LoadClass(int classId, int groupId) {
    items_.clear();
    source_ = Source::Class;
    classId_ = classId;
    groupId_ = groupId;

    // The count sizes the list; head-office rows left out by the filter below
    // are counted too, so the rows read decide the item count.
    const QString countSql =
        md_ == kModeSuppliers
            ? QStringLiteral("SELECT COUNT(*) AS Cnt FROM SMASTER INNER JOIN SMBUN ON SMASTER.ID = SMBUN.SID "
                             "WHERE SMBUN.BUN = ?")
            : QStringLiteral("SELECT COUNT(*) AS Cnt FROM %1 WHERE BUNRUI = ?").arg(GetMstTbl(md_));
    const int n = readLong(Db::scalar(countSql, {classId}));
    // An empty class leaves the list empty but still recorded as a class load.
    if (n <= 0) return;
    items_.reserve(n);

    // Rows with a non-zero HID get marker 1; one with HID set and NETP 0 is read by the count but
    // left out here.
    if (md_ == kModeIngredients) {
        // Rows received from the head office are listed only while published.
        QSqlQuery q =
            Db::exec(QStringLiteral(
                         "SELECT Z.ID, Z.NAME, Z.BCOLOR, Z.HID, S.NAME FROM ZMASTER Z "
                         "LEFT JOIN SMASTER S ON S.ID = Z.SHIIRE "
                         "WHERE Z.BUNRUI = ? AND (Z.NETP <> 0 OR Z.HID = 0 OR Z.HID IS NULL) ORDER BY Z.ODR"),
                     {classId});
        while (q.next())
            items_.push_back({IngredientText(readText(q.value(1)), readText(q.value(4))),
                              readLong(q.value(0)), readLong(q.value(2)), readLong(q.value(3)) != 0 ? 1 : 0});
    } else if (md_ == kModeDishes) {
        // Without a main class the prefix stays empty.
        QString prefix;
        if (groupId > 0)
            prefix = readText(Db::scalar(QStringLiteral("SELECT PRFX FROM KKIND2 WHERE ID = ?"), {groupId}));
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT ID, NAME, BUNRUI, KNO, HID FROM KMASTER WHERE BUNRUI = ? ORDER BY KNO"),
            {classId});
        while (q.next())
            items_.push_back({dishText(prefix, q.value(3), q.value(1)), readLong(q.value(0)), 0,
                              readLong(q.value(4)) != 0 ? 1 : 0});
    } else {
        // A supplier linked to the same food group twice through SMBUN is listed once for each
        // link.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT SMASTER.ID, SMASTER.NAME, SMBUN.BUN FROM SMASTER INNER "
                                              "JOIN SMBUN ON SMASTER.ID = SMBUN.SID WHERE SMBUN.BUN = ? "
                                              "ORDER BY SMASTER.ODR"),
                               {classId});
        while (q.next())
            items_.push_back({readText(q.value(1)), readLong(q.value(0)), 0, 0});
    }
}

// The four modes share one WORKZ layout: an item's color comes from BCOLOR and its marker from
// NETP, so only ingredient rows can carry a non-zero marker or color.
void SelectList::LoadUnclassified(const std::function<void(const QString&)>& progress) {
    items_.clear();
    source_ = Source::Unclassified;

    // The head-office upload keeps a table of this name in another layout:
    // each user makes it afresh. Inside one transaction, a failure leaves no
    // half-filled WORKZ behind.
    TransGuard g;
    Db::exec(QStringLiteral("DROP TABLE IF EXISTS WORKZ"));
    Db::exec(QStringLiteral("CREATE TABLE WORKZ(ID INT, NAME CHAR(50), BCOLOR INT, NETP INT)"));
    PreparedQuery add(QStringLiteral("INSERT INTO WORKZ (ID, NAME, BCOLOR, NETP) VALUES (?, ?, ?, ?)"));
    int counter = 0;
    auto tick = [&](const QVariant& name) {
        if (++counter >= kProgressEvery) {
            counter = 0;
            if (progress) progress(readText(name));
        }
    };

    if (md_ == kModeIngredients) {
        PreparedQuery exists(QStringLiteral("SELECT 1 FROM ZKIND WHERE ID = ?"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT Z.ID, Z.NAME, Z.BUNRUI, Z.BCOLOR, Z.NETP, S.NAME "
                                              "FROM ZMASTER Z LEFT JOIN SMASTER S ON S.ID = Z.SHIIRE "
                                              "ORDER BY Z.ODR"));
        while (q.next()) {
            // A row is unclassified when its BUNRUI matches no ZKIND ID, including a BUNRUI of 0
            // when no class has ID 0.
            if (!exists.run({readLong(q.value(2))}).next())
                add.run({q.value(0), IngredientText(readText(q.value(1)), readText(q.value(5))), q.value(3),
                         q.value(4)});
            tick(q.value(1));
        }
    } else if (md_ == kModeDishes) {
        PreparedQuery exists(QStringLiteral("SELECT 1 FROM KKIND WHERE ID = ?"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, NAME, BUNRUI, KNO FROM KMASTER ORDER BY ID"));
        while (q.next()) {
            if (!exists.run({readLong(q.value(2))}).next())
                add.run({q.value(0), dishText(QStringLiteral("?"), q.value(3), q.value(1)), QVariant(), 0});
            tick(q.value(1));
        }
    } else {
        // A supplier counts as classified when at least one of its SMBUN links names an existing
        // ZKIND2 group; no links at all make it unclassified.
        PreparedQuery links(QStringLiteral("SELECT BUN FROM SMBUN WHERE SID = ?"));
        PreparedQuery group(QStringLiteral("SELECT 1 FROM ZKIND2 WHERE ID = ?"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, NAME FROM SMASTER ORDER BY ODR"));
        while (q.next()) {
            QVector<int> buns;
            QSqlQuery& l = links.run({q.value(0)});
            while (l.next())
                buns << readLong(l.value(0));
            bool classified = false;
            // The loop stops at the first group found; the assignment inside the condition carries
            // the result out.
            for (int b : buns)
                if ((classified = group.run({b}).next())) break;
            if (!classified) add.run({q.value(0), readText(q.value(1)), QVariant(), 0});
            tick(q.value(1));
        }
    }

    // rowid keeps the WORKZ order equal to the order the rows were added, which is the master's
    // own order.
    const int n = readLong(Db::scalar(QStringLiteral("SELECT COUNT(*) AS Cnt FROM WORKZ")));
    if (n > 0) {
        items_.reserve(n);
        QSqlQuery w = Db::exec(QStringLiteral("SELECT ID, NAME, BCOLOR, NETP FROM WORKZ ORDER BY rowid"));
        while (w.next())
            items_.push_back(
                {readText(w.value(1)), readLong(w.value(0)), readLong(w.value(2)), readLong(w.value(3))});
    }
    // WORKZ is dropped before the commit, so a committed load never leaves it behind.
    Db::exec(QStringLiteral("DROP TABLE WORKZ"));
    g.commit();
}

// For example page 2, place 5 is position 65; with 60 items that place shows nothing and gives -1.
int SelectList::posOfPlace(int p) const {
    if (p < 0 || p >= kPageSize) return -1;
    const int pos = page_ * kPageSize + p;
    return pos < count() ? pos : -1;
}

int SelectList::SelID() const {
    const int pos = selPos();
    return pos < 0 ? -1 : items_[pos].ID;
}

// The selection is cleared first, so a missed ID leaves nothing selected on the unchanged page.
bool SelectList::SelectID(int id) {
    sel_ = -1;
    for (int i = 0; i < count(); ++i) {
        if (items_[i].ID == id) {
            SetSelPos(i);
            return true;
        }
    }
    return false;
}

void SelectList::FindSel(int id) {
    if (id == -1) return;
    // Page 0 first, so an ID that is not found leaves the first page showing.
    page_ = 0;
    SelectID(id);
}

// For example position 65 gives page 2, place 5; no range check is made against count().
void SelectList::SetSelPos(int n) {
    page_ = n / kPageSize;
    sel_ = n % kPageSize;
}

bool SelectList::SelectPlace(int p) {
    if (posOfPlace(p) < 0) return false;
    sel_ = p;
    return true;
}

bool SelectList::PrevPage() {
    if (page_ <= 0) return false;
    --page_;
    sel_ = -1;
    return true;
}

bool SelectList::NextPage() {
    // With 60 items, page 1 is the last one: (1 + 1) * 30 is not below 60. With 61 items page 2
    // follows.
    if ((page_ + 1) * kPageSize >= count()) return false;
    ++page_;
    sel_ = -1;
    return true;
}

// Reads ZKIND, whatever the list's mode.
int SelectList::GroupOfClass(int bb) {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT BUN FROM ZKIND WHERE ID = ?"), {bb});
    return q.next() ? readLong(q.value(0)) : -1;
}

// Dishes keep their order by KNO, so dish mode writes nothing.
void SelectList::SaveOdr() {
    if (md_ == kModeDishes) return;
    TransGuard g;
    // Position i becomes ODR i, so the stored order matches the list after a move or a copy.
    PreparedQuery u(QStringLiteral("UPDATE %1 SET ODR = ? WHERE ID = ?").arg(GetMstTbl(md_)));
    for (int i = 0; i < count(); ++i)
        u.run({i, items_[i].ID});
    g.commit();
}

// The swap and the new selection come first because SaveOdr writes the list as it stands; the old
// page and place are saved to restore them.
bool SelectList::move(int from, int to) {
    const int page = page_, sel = sel_;
    items_.swapItemsAt(from, to);
    // The moved item stays selected even when it crosses onto another page.
    SetSelPos(to);
    try {
        SaveOdr();
    } catch (...) {
        // The stored order is unchanged: so is the list.
        items_.swapItemsAt(from, to);
        page_ = page;
        sel_ = sel;
        throw;
    }
    return true;
}

bool SelectList::MoveUp() {
    const int p = selPos();
    // Place 0 of the list, or nothing selected, cannot move up.
    if (p <= 0) return false;
    return move(p, p - 1);
}

bool SelectList::MoveDown() {
    const int p = selPos();
    if (p < 0 || p >= count() - 1) return false;
    return move(p, p + 1);
}

int SelectList::CopySelected() {
    const int p = selPos();
    if (p < 0) return -1;
    // The whole list is copied so the catch can undo both the insert and the selection.
    const QVector<SelItem> before = items_;
    const int page = page_, sel = sel_;
    // The copy itself and the renumbering that places it right after its
    // source: one transaction.
    TransGuard g;
    try {
        const std::optional<int> newId = basZMaster::Copy(items_[p].ID);
        // The guard is left without a commit, so nothing of the copy is kept.
        if (!newId) return -1; // the source is gone
        // The copy shows the source's text, color and marker; only the ID is new.
        SelItem copy = items_[p];
        copy.ID = *newId;
        items_.insert(p + 1, copy);
        SetSelPos(p + 1);
        // SaveOdr runs inside the outer transaction, so the copy and the renumbering are committed
        // together.
        SaveOdr();
        g.commit();
        return *newId;
    } catch (...) {
        items_ = before;
        page_ = page;
        sel_ = sel;
        throw;
    }
}

QString SelectList::PicturePath(const QString& kpicDir, const QString& name) {
    // Only a bare file name inside the folder: no folder part, no "." or "..".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    const QDir dir(kpicDir);
    const QString path = dir.absoluteFilePath(name);
    // The resolved file's folder must be exactly the picture folder; for example "pics" with
    // "a.jpg" gives ".../pics/a.jpg", whose folder is ".../pics".
    if (QFileInfo(path).absolutePath() != QFileInfo(dir.absolutePath()).absoluteFilePath()) return QString();
    return path;
}

// The UNION drops repeated recipe IDs, so a recipe holding the dish in both tables counts once.
int SelectList::RecipesUsingDish(int kid) {
    return readLong(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE ID IN "
                                              "(SELECT RID FROM DISHORA WHERE KID = ? "
                                              "UNION SELECT RID FROM ZAIRYOU WHERE KID = ?)"),
                               {kid, kid}));
}

bool SelectList::DeleteSelected(const QString& kpicDir) {
    const int p = selPos();
    if (p < 0) return false;
    const int id = items_[p].ID;
    QStringList pics;
    {
        TransGuard g;
        if (md_ == kModeDishes) {
            // The picture names are read before the rows go, since the KMASTER row is removed
            // below.
            QSqlQuery q = Db::exec(QStringLiteral("SELECT PIC, PIC2, PIC3 FROM KMASTER WHERE ID = ?"), {id});
            if (q.next())
                for (int i = 0; i < 3; ++i)
                    pics << readText(q.value(i));
            // Finishing the query frees it before the deletes run in the same transaction.
            q.finish();
            Db::exec(QStringLiteral("DELETE FROM KZMASTER WHERE KID = ?"), {id});
        }
        Db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(GetMstTbl(md_)), {id});
        if (md_ == kModeSuppliers) Db::exec(QStringLiteral("DELETE FROM SMBUN WHERE SID = ?"), {id});
        g.commit();
    }
    // Files go once the rows are gone for good; a missing file is no error.
    for (const QString& name : pics) {
        const QString path = PicturePath(kpicDir, name);
        if (!path.isEmpty()) QFile::remove(path);
    }
    sel_ = -1;
    return true;
}
