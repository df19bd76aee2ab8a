/*
 * Holds one dish under edit: its texts, its class choices, its picture and its ingredient lines,
 * and moves it between KMASTER and KZMASTER. SetCurCode loads a dish through LoadDish, or clears
 * the texts for a new one. The line and text methods change ZaiList and set DataModi. SaveDish
 * writes the dish row and its lines in one transaction and the picture file after the commit, and
 * DeleteDish removes both. ShowTotal and UpdateN derive how many servings 10 kg make. PrintCard
 * saves a temporary copy so a card can be printed from stored rows, and TempDishGuard removes that
 * copy afterwards.
 */
#include "masters/DishDoc.h"

#include "calc/Genka.h"
#include "calc/GrpSum.h"
#include "calc/NumFormat.h"
#include "calc/QtyEntry.h"
#include "calc/QtyText.h"
#include "data/AdoptLines.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/PreparedQuery.h"
#include "data/RecipeLines.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "data/ZaiLoaders.h"
#include "ui/common/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace {

// Saturates to the short range, e.g. 40000 becomes 32767, so values from the recipe editor fit the
// 16-bit WEI2 and TEKAZU.
short clamp16(int v) {
    return static_cast<short>(
        std::clamp(v, int(std::numeric_limits<short>::min()), int(std::numeric_limits<short>::max())));
}

// When Whole32 yields nothing, positive inputs saturate to the int maximum and every other input,
// NaN included, becomes 0.
int clampInt(double v) {
    const std::optional<int> n = basSub::Whole32(v);
    if (n) return *n;
    return v > 0 ? std::numeric_limits<int>::max() : 0;
}

// Servings that 10 kg of a dish make at w grams a serving.
int servingsOf10kg(double w) {
    // E.g. w = 120 gives 10000 / 120 = 83.33, rounded half up to 83. Every caller checks w for
    // zero first, so the division never meets a zero weight.
    return clampInt(calc::IntHalfUp(10000.0 / w, 0));
}

bool existsId(const char* table, int id) {
    // Table names come from the fixed calls below.
    return Db::exec(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {id}).next();
}

ZaiInfo completed(int zid) {
    // A one-line list holding only zid; GetZMasterInfo fills in the ingredient's master data, and
    // that line is returned.
    std::vector<ZaiInfo> r(1);
    r[0].ZID = zid;
    basFile::GetZMasterInfo(r, 0, 0);
    return r[0];
}

// A temporary dish that leaves no trace: its lines, row and picture file go
// when the guard does, whatever happened while it lived.
class TempDishGuard {
  public:
    TempDishGuard() = default;
    TempDishGuard(const TempDishGuard&) = delete;
    TempDishGuard& operator=(const TempDishGuard&) = delete;
    // Only a held id is cleaned up; the default -1 means no temporary dish was created.
    void hold(int id) { id_ = id; }
    ~TempDishGuard() {
        if (id_ == -1) return;
        try {
            // The lines and the row go in one transaction, lines first. If either delete throws,
            // tg is never committed and the catch swallows the error.
            TransGuard tg;
            Db::exec(QStringLiteral("DELETE FROM KZMASTER WHERE KID = ?"), {id_});
            Db::exec(QStringLiteral("DELETE FROM KMASTER WHERE ID = ?"), {id_});
            tg.commit();
        } catch (...) {
            // Nothing more can be done while unwinding; the picture goes anyway.
        }
        // The name is built for the non-head-office kind, the same kind that PrintCard saves
        // under.
        QFile::remove(QDir(gKpicDir).filePath(DishDoc::PictureName(id_, false)));
    }

  private:
    int id_ = -1;
};

} // namespace

namespace DishCalc {

// nin is the entered count, at least 1, only in entry mode; otherwise it is 1. The per-serving
// text and the servings of 10 kg come from personWei when it is set and editMode is above 1,
// otherwise from the total weight w. When both are zero, ppn and nn keep their defaults. In
// editMode 2 with kosu, ppn becomes krv3 followed by the piece suffix.
DishPrintValues PrintValues(int n, bool entry, Money w, float personWei, int editMode, bool kosu, int krv3) {
    DishPrintValues v;
    v.nin = entry ? std::max(1, n) : 1;
    if (personWei != 0 && editMode > 1) {
        v.ppn = DishDoc::WeightText(Money::fromDouble(personWei));
        v.nn = servingsOf10kg(personWei);
    } else if (!w.isZero()) {
        v.ppn = DishDoc::WeightText(w);
        v.nn = servingsOf10kg(w.toDouble());
    }
    if (editMode == 2 && kosu) v.ppn = QString::number(krv3) + QStringLiteral("ヶ");
    return v;
}

} // namespace DishCalc

DishDoc::DishDoc() = default;

QString DishDoc::DekiTemplate() {
    return QStringLiteral("\r\n\r\n　　◇材料\r\n\r\n\r\n\r\n　　◇調味料\r\n");
}

QString DishDoc::WeightText(Money grams) {
    // Grams are narrowed to float before QtyText formats them with g or kg units.
    return basSub::QtyText(QStringLiteral("g"), QStringLiteral("kg"), static_cast<float>(grams.toDouble()), 1,
                           1, 0, 1, 0, 0, 0, Money(), 1);
}

QString DishDoc::PictureName(int id, bool honbu) {
    // E.g. id 42 gives K42b.jpg for the head office and L42b.jpg otherwise.
    return (honbu ? QStringLiteral("K") : QStringLiteral("L")) + QString::number(id) +
           QStringLiteral("b.jpg");
}

// ---------------------------------------------------------------- load

void DishDoc::firstClassOf(int main) {
    // Takes the class with the lowest ODR under the given main class.
    Bunrui = readLong(
        Db::scalar(QStringLiteral("SELECT ID FROM KKIND WHERE BUN = ? ORDER BY ODR LIMIT 1"), {main}));
}

void DishDoc::FormLoad() {
    // With no main class at all, Bunrui stays 0, and CheckInput and SaveDish then refuse to store
    // the dish.
    Bunrui2 = readLong(Db::scalar(QStringLiteral("SELECT ID FROM KKIND2 ORDER BY ODR LIMIT 1")));
    Bunrui = 0;
    if (Bunrui2 != 0) firstClassOf(Bunrui2);
    basFile::LoadSyuBun();
    QninText = QString::number(gKijunNin);
    MWText = QString::number(gKijunWei);
    // The new-dish caption shows while CurCode is -1, before any dish is loaded.
    NoText = CurCode == -1 ? QStringLiteral("新規") : QString::number(CurCode);
    EntryQT = gKijunNin;
    Entry = true;
    CloseMode = 0;
    DataModi = false;
    SubModi = false;
}

void DishDoc::SetCurCode(int id) {
    CurCode = id;
    // The texts and rates are cleared here because LoadDish returns early when no row matches and
    // would otherwise keep the previous dish's texts.
    if (id == -1) {
        MakeText.clear();
        KumiText.clear();
        AdvText.clear();
        DekiText = DekiTemplate();
        Wpp = 0;
        Np = 0;
    }
    LoadDish();
}

void DishDoc::LoadDish() {
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM KMASTER WHERE ID = ?"), {CurCode});
    // With no row, the editor becomes a new dish numbered one past the highest KNO in the current
    // main class. GetMaxKno gives 0 without a main class, so numbering then starts at 1. Name,
    // lines and picture are left as they were.
    if (!q.next()) {
        CurCode = -1;
        NoText = QString::number(GetMaxKno() + 1);
        DataModi = false;
        return;
    }
    const QSqlRecord r = q.record();
    auto text = [&](const char* c) { return readText(r.value(QLatin1String(c))); };
    Name = text("NAME");
    PName = text("PNAME");
    const int cls = readLong(r.value(QStringLiteral("BUNRUI")));
    // A class that has been deleted leaves the choice as the window had it.
    const QVariant bun = Db::scalar(QStringLiteral("SELECT BUN FROM KKIND WHERE ID = ?"), {cls});
    if (bun.isValid()) {
        Bunrui2 = readLong(bun);
        Bunrui = cls;
    }
    // The Mst copies keep the values as loaded, next to the ones being edited.
    MstShikomi = Shikomi = text("SHIKOMI");
    MstToujitsu = Toujitsu = text("TOUJITSU");
    NoText = QString::number(readLong(r.value(QStringLiteral("KNO"))));
    const QVariant qnin = r.value(QStringLiteral("QNIN"));
    // A null QNIN or one below 1 falls back to gKijunNin; e.g. 0 shows the base count.
    QninText =
        (qnin.isNull() || readLong(qnin) < 1) ? QString::number(gKijunNin) : QString::number(readLong(qnin));
    const QVariant qwei = r.value(QStringLiteral("QWEI"));
    // Only QWEI falls back to the base weight when null; QKK is shown as read.
    MWText = qwei.isNull() ? QString::number(gKijunWei) : calc::CStr(readMoney(qwei));
    MMText = calc::CStr(readMoney(r.value(QStringLiteral("QKK"))));
    MstMake = MakeText = text("MAKE");
    MstKumi = KumiText = text("COMBI");
    MstAdv = AdvText = text("ADV");
    MstDeki = DekiText = text("DEKI");
    MstWpp = Wpp = readSingle(r.value(QStringLiteral("WPP")));
    MstNp = Np = readSingle(r.value(QStringLiteral("NPR")));
    // WAGIF holds bit flags: bit 0 sets Wcont and bit 1 sets Kosu, so 3 sets both. SaveDish writes
    // them back through GetAWmode.
    const int wagif = readLong(r.value(QStringLiteral("WAGIF")));
    Wcont = (wagif & 1) != 0;
    Kosu = (wagif & 2) != 0;
    // Season and cuisine: none chosen when the code is not offered.
    const int season = readLong(r.value(QStringLiteral("SEASON")));
    Season = season != 0 && existsId("S4KIND", season) ? season : 0;
    const int cuis = readLong(r.value(QStringLiteral("CUIS")));
    Cuis = cuis != 0 && existsId("CUKIND", cuis) ? cuis : 0;
    // The stored name is used only as a bare name inside the picture folder;
    // a file that does not load leaves the picture as it was, and its file as
    // it is on disk.
    const QString path = basFile::PictureIn(gKpicDir, text("PIC2"));
    // The dish-row query is finished before the picture is read and the lines are queried.
    q.finish();
    // PictureKept names a file only for this dish. A file that exists but fails to decode keeps
    // its path here, so SaveDish copies the file rather than storing Picture.
    PictureKept.clear();
    if (!path.isEmpty()) {
        const QImage img = PictureFile::Read(path);
        if (!img.isNull())
            Picture = img;
        else
            PictureKept = path;
    }
    // In EditMode 2 the lines are not read from KZMASTER; ZaiList keeps what SetListData put
    // there.
    if (EditMode != 2) {
        // A dish without lines shows none, not the lines loaded before.
        ZaiList.clear();
        QSqlQuery z = Db::exec(
            QStringLiteral("SELECT ZID, WEI, WEI2, TEKAZU FROM KZMASTER WHERE KID = ? ORDER BY ODR, ID"),
            {CurCode});
        // Only the ZID and the amounts are read, in ODR then ID order; GetZMasterInfo fills in the
        // rest.
        while (z.next()) {
            ZaiInfo l;
            l.ZID = readLong(z.value(0));
            l.WEI = readSingle(z.value(1));
            l.WEI2 = readInt16(z.value(2));
            l.TEKAZU = readInt16(z.value(3));
            ZaiList.push_back(std::move(l));
        }
        z.finish();
        if (!ZaiList.empty()) basFile::GetZMasterInfo(ZaiList, 0, 0);
    }
    DataModi = false;
}

// ShowTotal recomputes EntryQT for the new mode; the totals it returns are dropped here.
void DishDoc::SetMode(int md, float vv) {
    EditMode = md;
    PersonWei = vv;
    ShowTotal();
}

// An unknown id keeps the current main class. Either way DataModi is cleared, unlike
// ChooseMainClass.
void DishDoc::SetBunrui2(int id) {
    if (existsId("KKIND2", id)) {
        Bunrui2 = id;
        firstClassOf(id);
    }
    DataModi = false;
}

void DishDoc::SetBunrui(int id) {
    // The class is taken only when it belongs to the current main class.
    if (Db::exec(QStringLiteral("SELECT 1 FROM KKIND WHERE ID = ? AND BUN = ?"), {id, Bunrui2}).next())
        Bunrui = id;
    DataModi = false;
}

// A user's choice: no existence check, and the dish counts as modified.
void DishDoc::ChooseMainClass(int id) {
    Bunrui2 = id;
    firstClassOf(id);
    DataModi = true;
}

void DishDoc::TakeTexts(bool changed, const QString& make, const QString& kumi, const QString& adv,
                        const QString& deki, float wpp, float np, const QImage& pic, bool picChanged) {
    // SubModi is reset on every call and set again only when changed is true, so it tells whether
    // the last sub-page visit changed anything. UpdateListData copies it into DataModi.
    SubModi = false;
    if (!changed) return;
    MakeText = make;
    KumiText = kumi;
    AdvText = adv;
    DekiText = deki;
    Wpp = wpp;
    Np = np;
    // The dish has one picture: the page's picture is the one saved, once
    // the user changed it there.
    if (picChanged) {
        Picture = pic;
        PictureKept.clear();
    }
    DataModi = true;
    SubModi = true;
}

// ---------------------------------------------------------------- numbering, checks, save

int DishDoc::GetMaxKno() const {
    // Without a main class the result is 0; otherwise it is the highest KNO over every class under
    // Bunrui2.
    if (Bunrui2 == 0) return 0;
    return readLong(Db::scalar(QStringLiteral("SELECT MAX(KNO) AS MAXNO FROM KMASTER INNER JOIN KKIND ON "
                                              "KMASTER.BUNRUI = KKIND.ID WHERE KKIND.BUN = ?"),
                               {Bunrui2}));
}

// Returns the message of the first failing check, or an empty string when all pass. Only flag 1
// also refuses a name that is already stored.
QString DishDoc::CheckInput(int flag) const {
    if (Name.isEmpty()) return QStringLiteral("献立名を入力してください。");
    if (PName.isEmpty()) return QStringLiteral("印刷献立名を入力してください。");
    if (ZaiList.empty()) return QStringLiteral("材料を入力してください。");
    // A main class without classes offers none to store.
    if (Bunrui == 0) return QStringLiteral("先に分類を登録してください");
    if (flag == 1 && basFile::ExistKMasterName(Name))
        return QStringLiteral("同じ名前のデータがすでに登録されています。");
    return QString();
}

// Returns 1 when no line has an HID. Otherwise it asks about the first such line and returns 2
// when confirmed, 0 when declined.
int DishDoc::CheckHonbu(const std::function<bool(const QString&)>& askYes) const {
    const auto it = std::find_if(ZaiList.begin(), ZaiList.end(), [](const ZaiInfo& z) { return z.HID != 0; });
    if (it == ZaiList.end()) return 1;
    const QString q = QStringLiteral("材料 [") + it->NAME + QStringLiteral("] が本部のデータです。\r\n") +
                      QStringLiteral("次回転送時に削除されますが、登録しますか？");
    return askYes(q) ? 2 : 0;
}

// keepNo 0 numbers a new dish one past the highest KNO; any other value keeps NoText's number. The
// row and its lines go in one transaction, and on a database error CurCode returns to its value
// before the call. The picture is written only after the commit.
DishResult DishDoc::SaveDish(int keepNo, bool honbu) {
    DishResult res;
    if (Bunrui == 0) {
        res.status = DishResult::Refused;
        res.Title = InputErrorTitle();
        res.Message = QStringLiteral("先に分類を登録してください");
        return res;
    }
    const int before = CurCode;
    int id = CurCode;
    QString pic;
    try {
        int kno = clampInt(basSub::Val(NoText));
        if (keepNo == 0 && id == -1) kno = GetMaxKno() + 1;
        TransGuard tg;
        int oldHid = 0;
        // An existing dish's HID is read so a head-office save keeps it. A row deleted meanwhile
        // drops to the new-row path.
        if (id != -1) {
            QSqlQuery h = Db::exec(QStringLiteral("SELECT HID FROM KMASTER WHERE ID = ?"), {id});
            if (h.next())
                oldHid = readLong(h.value(0));
            else
                id = -1; // deleted meanwhile: saved as a new row
        }
        if (id == -1)
            id =
                static_cast<int>(DbRow(QStringLiteral("KMASTER")).set(QStringLiteral("NAME"), Name).insert());
        pic = PictureName(id, honbu);
        QVariant hid;
        // Outside the head office HID is left empty. A head-office save keeps the old HID, or uses
        // -1 when there was none.
        if (honbu) hid = oldHid == 0 ? -1 : oldHid;
        DbRow(QStringLiteral("KMASTER"))
            .set(QStringLiteral("NAME"), Name)
            .set(QStringLiteral("PNAME"), PName)
            .set(QStringLiteral("KNO"), kno)
            .set(QStringLiteral("BUNRUI"), Bunrui)
            .set(QStringLiteral("SHIKOMI"), Shikomi)
            .set(QStringLiteral("TOUJITSU"), Toujitsu)
            .set(QStringLiteral("QNIN"), clampInt(basSub::Val(QninText)))
            .set(QStringLiteral("QWEI"), QVariant(Money::fromDouble(basSub::Val(MWText))))
            .set(QStringLiteral("QKK"), QVariant(Money::fromDouble(basSub::Val(MMText))))
            .set(QStringLiteral("MAKE"), MakeText)
            .set(QStringLiteral("COMBI"), KumiText)
            .set(QStringLiteral("ADV"), AdvText)
            .set(QStringLiteral("DEKI"), DekiText)
            .set(QStringLiteral("WPP"), Wpp)
            .set(QStringLiteral("NPR"), Np)
            .set(QStringLiteral("PIC"), pic)
            .set(QStringLiteral("PIC2"), pic)
            .set(QStringLiteral("PIC3"), pic)
            .set(QStringLiteral("SEASON"), Season)
            .set(QStringLiteral("CUIS"), Cuis)
            .set(QStringLiteral("WAGIF"), GetAWmode())
            .set(QStringLiteral("HID"), hid)
            .update(QStringLiteral("ID = ?"), {id});
        // The lines are replaced whole: the old rows go, and each current line is inserted with
        // ODR set to its index, so a reload keeps the list's order.
        Db::exec(QStringLiteral("DELETE FROM KZMASTER WHERE KID = ?"), {id});
        const TableDef* t = Schema::table(QStringLiteral("KZMASTER"));
        const ColDef* cWei2 = t->col(QStringLiteral("WEI2"));
        const ColDef* cTek = t->col(QStringLiteral("TEKAZU"));
        PreparedQuery ins(QStringLiteral(
            "INSERT INTO KZMASTER (KID, ZID, WEI, WEI2, TEKAZU, ODR) VALUES (?, ?, ?, ?, ?, ?)"));
        for (size_t i = 0; i < ZaiList.size(); ++i) {
            const ZaiInfo& z = ZaiList[i];
            ins.run({id, z.ZID, static_cast<double>(z.WEI), toDbValue(*t, *cWei2, int(z.WEI2)),
                     toDbValue(*t, *cTek, int(z.TEKAZU)), static_cast<int>(i)});
        }
        tg.commit();
    } catch (const DbError& e) {
        // id may name a row that was just inserted in the uncommitted transaction, so CurCode goes
        // back to its old value.
        CurCode = before;
        res.status = DishResult::DbFailed;
        res.Title = QStringLiteral("エラー");
        res.Message = QStringLiteral("献立を登録できませんでした。\n") + e.message();
        return res;
    }
    // CurCode takes the new id only after the commit.
    CurCode = id;

    // The picture follows the committed rows; a file is replaced only whole.
    const QString path = QDir(gKpicDir).filePath(pic);
    // A kept file is copied with Keep; otherwise Picture is stored with Store at quality 80.
    const QString failed =
        PictureKept.isEmpty() ? PictureFile::Store(Picture, path, 80) : PictureFile::Keep(PictureKept, path);
    // After a successful copy, PictureKept points at the dish's own file, so the next save copies
    // from there.
    if (failed.isEmpty() && !PictureKept.isEmpty()) PictureKept = path;
    if (!failed.isEmpty()) {
        // Stored, but the picture is not: the editor stays modified.
        res.status = DishResult::PictureFailed;
        res.Title = QStringLiteral("エラー");
        res.Message = QStringLiteral("写真を保存できませんでした。\n%1\n%2").arg(path, failed);
        DataModi = true;
        return res;
    }
    DataModi = false;
    return res;
}

// A new dish does nothing and returns the default result. Picture names are read inside the
// transaction, before the rows go, and the files are removed only after the commit, so a failed
// delete keeps them.
DishResult DishDoc::DeleteDish() {
    DishResult res;
    if (CurCode == -1) return res;
    QStringList names;
    try {
        TransGuard tg;
        QSqlQuery q = Db::exec(QStringLiteral("SELECT PIC, PIC2, PIC3 FROM KMASTER WHERE ID = ?"), {CurCode});
        if (q.next())
            for (int k = 0; k < 3; ++k)
                names << readText(q.value(k));
        q.finish();
        Db::exec(QStringLiteral("DELETE FROM KZMASTER WHERE KID = ?"), {CurCode});
        Db::exec(QStringLiteral("DELETE FROM KMASTER WHERE ID = ?"), {CurCode});
        tg.commit();
    } catch (const DbError& e) {
        res.status = DishResult::DbFailed;
        res.Title = QStringLiteral("エラー");
        res.Message = QStringLiteral("献立を削除できませんでした。\n") + e.message();
        return res;
    }
    // Only bare names inside the picture folder are deleted.
    for (const QString& n : names) {
        const QString path = basFile::PictureIn(gKpicDir, n);
        if (!path.isEmpty()) QFile::remove(path);
    }
    return res;
}

// ---------------------------------------------------------------- closing

void DishDoc::CloseNoSave() {
    CurCode = -1;
    CloseMode = 0;
}

// An empty list is refused. Otherwise gAdoptLines is replaced, and CloseMode 1 marks the adoption
// that AdoptedCount reads.
bool DishDoc::Adopt() {
    if (ZaiList.empty()) return false;
    gAdoptLines.clear();
    // The recipe editor takes a recipe dish's lines through GetListData: a
    // copy here would stay pending for the next dish it adds.
    if (EditMode != 2) {
        gAdoptLines.reserve(ZaiList.size());
        for (const ZaiInfo& z : ZaiList) {
            AdoptLine a;
            a.ZID = z.ZID;
            a.TEKAZU = z.TEKAZU;
            a.WEI = z.WEI;
            a.WEI2 = z.WEI2;
            a.KIKAKU = z.KIKAKU;
            a.KTANKA = z.KTANKA;
            a.KTANI = z.KTANI;
            a.MAKER = z.MAKER;
            gAdoptLines.push_back(std::move(a));
        }
    }
    DataModi = false;
    CloseMode = 1;
    return true;
}

int DishDoc::AdoptedCount() const {
    // In EditMode 2 gAdoptLines stays empty, so the count is 0 even after adopting.
    return CloseMode == 1 ? static_cast<int>(gAdoptLines.size()) : 0;
}

DishResult DishDoc::Register(bool asNew, bool honbu) {
    const int before = CurCode;
    // asNew forces an insert. CloseMode becomes 3 for a new dish and 2 for an overwrite whenever
    // the rows were committed, even if the picture failed. A refusal or a database failure
    // restores CurCode.
    if (asNew) CurCode = -1;
    DishResult r = SaveDish(0, honbu);
    if (r.status == DishResult::Ok || r.status == DishResult::PictureFailed)
        CloseMode = asNew ? 3 : 2;
    else
        CurCode = before;
    return r;
}

// ---------------------------------------------------------------- grid and totals

int DishDoc::DispCount() const {
    return Entry ? std::max(1, EntryQT) : 1;
}

void DishDoc::UpdateN() {
    Money w, k, wp, kp;
    // The same rule as ShowTotal, without the texts; e.g. a one-serving total of 250 g gives 40.
    basSub::SumLines(ZaiList, !Wcont, 1, w, k, wp, kp);
    if (PersonWei != 0 && EditMode > 1)
        EntryQT = servingsOf10kg(PersonWei);
    else if (!w.isZero())
        EntryQT = servingsOf10kg(w.toDouble());
    else
        EntryQT = gKijunNin;
}

DishRowTexts DishDoc::RowTexts(int i, int n) const {
    DishRowTexts r;
    // An invalid index gives empty texts.
    if (!valid(i)) return r;
    const ZaiInfo& z = ZaiList[i];
    r.cells[0] = z.PNAME;
    r.cells[1] = basSub::ZaiQtyText(z, n, 0, 1);
    r.cells[2] = basFile::PctStr(z.HAKI);
    // Cell 3 is filled only when BUDOM is not 1 or HAKI is not 0, and cell 4 only when FUE is
    // above 1.
    if (z.BUDOM != 1 || z.HAKI != 0) r.cells[3] = basSub::ZaiQtyText(z, n, basSub::kStepPrep, 1);
    if (z.FUE > 1) r.cells[4] = basSub::ZaiQtyText(z, n, basSub::kStepFue, 1);
    r.cells[5] = basSub::MoneyText(basSub::LineAmount(z));
    r.cells[6] = z.KTANI;
    r.cells[7] = z.KTANKA;
    r.cells[8] = z.KIKAKU;
    r.cells[9] = z.MAKER;
    r.color = basFile::GetSyuColor(z.BUNRUI);
    return r;
}

DishTotals DishDoc::ShowTotal() {
    DishTotals t;
    const int n = DispCount();
    Money w, k, wp, kp;
    // The first sum, for n servings, gives the sub totals. In entry mode the weight text shows a
    // fixed 10 kg.
    basSub::SumLines(ZaiList, !Wcont, n, w, k, wp, kp);
    t.SubW = Entry ? WeightText(Money::fromInt(10000)) : WeightText(w);
    t.SubK = basSub::MoneyTextR(k, n);
    // A second sum, for one serving, gives the per-person weight; when n is 1 the first sum
    // already is that.
    if (n != 1) basSub::SumLines(ZaiList, !Wcont, 1, w, k, wp, kp);
    double per = 0;
    if (PersonWei != 0 && EditMode > 1)
        per = PersonWei;
    else if (!w.isZero())
        per = w.toDouble();
    if (per != 0) {
        // E.g. a per-serving weight of 200 g gives 50 servings.
        EntryQT = servingsOf10kg(per);
        t.Nbun = QString::number(EntryQT) + QStringLiteral("人分");
        t.Ntan = QStringLiteral("1人分 ") + WeightText(Money::fromDouble(per));
    } else {
        // With no weight, EntryQT falls back to the base count and Nbun and Ntan stay empty.
        EntryQT = gKijunNin;
    }
    t.N = EntryQT;
    return t;
}

QString DishDoc::QtyHeader() const {
    return Entry ? QStringLiteral("人数当分量") : QStringLiteral("１人当分量");
}

DishCellEdit DishDoc::SetQtyText(int i, const QString& t) {
    DishCellEdit e;
    if (!valid(i)) {
        e.accepted = false;
        return e;
    }
    ZaiInfo& z = ZaiList[i];
    const int c = DispCount();
    // Confirming the cell as shown keeps the stored amount (the shown text is
    // rounded, and may be in kg or grouped).
    const QString shown = basSub::ZaiQtyText(z, c, 0, 1);
    if (t == shown) {
        e.EditorText = shown;
        return e;
    }
    // The entered text is a total for c servings. The per-serving amount is that total divided by
    // c and rounded to hundredths; e.g. qty 1.5 with thousands set and c = 4 gives 1500 / 4 = 375.
    // WEI2 takes the entry's divisor.
    const basSub::QtyEntry q = basSub::ReadQtyEntry(t, z.TANI);
    if (!q.ok) {
        e.accepted = false;
        e.Message = q.Message;
        return e;
    }
    double v = q.qty;
    if (q.thousands) v *= 1000;
    const double wei = calc::IntHalfUp(v / c, 2);
    if (const QString r = basSub::QtyRangeError(wei); !r.isEmpty()) {
        e.accepted = false;
        e.Message = r;
        return e;
    }
    z.WEI = basSub::ToSingle(wei);
    z.WEI2 = q.divisor;
    e.EditorText = basSub::ZaiQtyText(z, c, 0, 1);
    DataModi = true;
    return e;
}

// ---------------------------------------------------------------- line commands

void DishDoc::AddZai(int zid) {
    ZaiInfo z = completed(zid);
    // A new line carries its master data, a zero amount and divisor 1.
    z.WEI = 0;
    z.WEI2 = 1;
    z.TEKAZU = 0;
    ZaiList.push_back(std::move(z));
    DataModi = true;
}

bool DishDoc::DelLine(int i) {
    if (!valid(i)) return false;
    ZaiList.erase(ZaiList.begin() + i);
    DataModi = true;
    return true;
}

bool DishDoc::SwapLine(int i) {
    // Swaps line i with the next one; the last line has no next one, so it is refused.
    if (i < 0 || i >= static_cast<int>(ZaiList.size()) - 1) return false;
    std::swap(ZaiList[i], ZaiList[i + 1]);
    DataModi = true;
    return true;
}

// Invalid indices are skipped. The clipboard is replaced only when at least one line was valid;
// otherwise it keeps its earlier lines.
bool DishDoc::Copy(const std::vector<int>& lines) {
    std::vector<ZaiClip> clip;
    for (int i : lines) {
        if (!valid(i)) continue;
        clip.push_back({ZaiList[i].ZID, ZaiList[i].WEI, ZaiList[i].WEI2});
    }
    if (clip.empty()) return false;
    gZaiClip = std::move(clip);
    return true;
}

void DishDoc::Paste() {
    if (gZaiClip.empty()) return;
    std::vector<ZaiInfo> add(gZaiClip.size());
    // The master data is refreshed for each ZID; the amounts come from the clipboard and TEKAZU is
    // reset to 0.
    for (size_t k = 0; k < gZaiClip.size(); ++k)
        add[k].ZID = gZaiClip[k].ZID;
    basFile::GetZMasterInfo(add, 0, 0);
    for (size_t k = 0; k < add.size(); ++k) {
        add[k].WEI = gZaiClip[k].WEI;
        add[k].WEI2 = gZaiClip[k].WEI2;
        add[k].TEKAZU = 0;
        ZaiList.push_back(std::move(add[k]));
    }
    DataModi = true;
}

void DishDoc::ScaleQty(Money x, Money y) {
    // Scales by x / y. A zero or negative y, or x equal to y, changes nothing, and a negative x
    // counts as zero. Lines with KTYPE 1 stay as they are.
    if (y <= Money() || x == y) return;
    if (x < Money()) x = Money();
    const double X = x.toDouble(), Y = y.toDouble();
    for (ZaiInfo& z : ZaiList) {
        if (z.KTYPE == 1) continue;
        // Per person, rounded up to hundredths, kept with divisor 1 (as the
        // recipe editor's rescaling stores it).
        const double v = basSub::ScaledPerPerson(z.WEI, z.WEI2, X, Y);
        const std::optional<Money> m = Money::fromDoubleChecked(v);
        // When the value does not fit Money, it is stored unrounded through ToSingle.
        z.WEI = m ? static_cast<float>(calc::CeilCy(*m, 2).toDouble()) : basSub::ToSingle(v);
        z.WEI2 = 1;
    }
}

int DishDoc::quantityPeople() const {
    const std::optional<double> v = basSub::ReadNumber(QninText);
    const std::optional<int> n = v ? basSub::Whole32(*v) : std::nullopt;
    // A text that is not a whole number, or one below 1, counts as 1 person.
    return (!n || *n < 1) ? 1 : *n;
}

QString DishDoc::AdjustWeight() {
    Money w, k, wp, kp;
    QString why;
    const std::optional<double> tv = basSub::ReadEntry(MWText, 0, kAdjWeightMax, &why, {QStringLiteral("g")});
    if (!tv) return why;
    basSub::SumLines(ZaiList, !Wcont, quantityPeople(), w, k, wp, kp);
    const Money t = Money::fromDouble(*tv);
    DataModi = true;
    // The lines are scaled by (t - wp) / (w - wp); e.g. t = 600, wp = 100 and w = 350 give 500 /
    // 250, doubling them. A target not above wp is refused with wp + 1 as the minimum, yet
    // DataModi is already set.
    if (t - wp > Money()) {
        ScaleQty(t - wp, w - wp);
        return QString();
    }
    return calc::CStr(wp + Money::fromInt(1)) + QStringLiteral("g 以上にしてください");
}

QString DishDoc::AdjustPrice() {
    Money w, k, wp, kp;
    QString why;
    const std::optional<Money> tv = basSub::ReadMoneyEntry(MMText, &why);
    // The refusal names the box's range, not the money type's.
    if (!tv && why != basSub::kNotNumberMsg) return basSub::RangeMsg(0, kAdjPriceMax);
    if (!tv) return why;
    if (*tv > Money::fromInt(kAdjPriceMax)) return basSub::RangeMsg(0, kAdjPriceMax);
    basSub::SumLines(ZaiList, !Wcont, quantityPeople(), w, k, wp, kp);
    const Money t = *tv;
    DataModi = true;
    // The same scaling as AdjustWeight, applied to the money sums: (t - kp) / (k - kp).
    if (t - kp > Money()) {
        ScaleQty(t - kp, k - kp);
        return QString();
    }
    return calc::CStr(kp + Money::fromInt(1)) + QStringLiteral("円以上にしてください");
}

void DishDoc::SetPicture(const QImage& img) {
    // Setting or clearing the picture drops PictureKept, so the next save stores this image.
    Picture = img;
    PictureKept.clear();
    DataModi = true;
}

void DishDoc::ClearPicture() {
    Picture = QImage();
    PictureKept.clear();
    DataModi = true;
}

// ---------------------------------------------------------------- members for the recipe editor

void DishDoc::SetListData(int zid, float wei, int wei2, int tekazu) {
    ZaiInfo z;
    z.ZID = zid;
    z.WEI = wei;
    // Values from the recipe editor are clamped to 16 bits; the master data follows later in
    // UpdateListData.
    z.WEI2 = clamp16(wei2);
    z.TEKAZU = clamp16(tekazu);
    ZaiList.push_back(std::move(z));
}

void DishDoc::UpdateListData() {
    if (EditMode == 2) {
        // E.g. PersonWei 150 and ShokuCnt 40 give 150 × 40 / 100 = 60, then 60 / 10 = 6 for Wpp,
        // and round(6) / 10 = 0.6 for Np.
        Wpp = static_cast<float>(calc::IntHalfUp(static_cast<double>(PersonWei) * ShokuCnt / 100, 0) / 10);
        Np = static_cast<float>(calc::IntHalfUp(static_cast<double>(Wpp), 0) / 10);
    }
    basFile::GetZMasterInfo(ZaiList, 0, 0);
    DataModi = SubModi;
}

void DishDoc::GetListData(int i, int& zid, float& wei, int& wei2, int& tekazu) const {
    // An invalid index leaves the outputs as the caller passed them.
    if (!valid(i)) return;
    const ZaiInfo& z = ZaiList[i];
    zid = z.ZID;
    wei = z.WEI;
    wei2 = z.WEI2;
    tekazu = z.TEKAZU;
}

void DishDoc::SetAWmode(int md) {
    const bool w = (md & 1) != 0;
    // Only a change of Wcont marks the dish modified; a change of Kosu does not.
    if (w != Wcont) DataModi = true;
    Wcont = w;
    Kosu = (md & 2) != 0;
}

// ---------------------------------------------------------------- printing

DishPrintValues DishDoc::PrintValues() const {
    Money w, k, wp, kp;
    basSub::SumLines(ZaiList, !Wcont, 1, w, k, wp, kp);
    return DishCalc::PrintValues(EntryQT, Entry, w, PersonWei, EditMode, Kosu, KRV3);
}

DishResult DishDoc::PrintCard(bool textsModified, const CardFn& card) {
    // The print values are taken before the temporary save changes anything.
    const DishPrintValues v = PrintValues();
    const int remembered = CurCode;
    const bool modified = textsModified || DataModi;
    // Declared before the temporary dish, so it is undone after it is gone.
    struct Restore {
        DishDoc& d;
        int id;
        bool modi;
        ~Restore() {
            d.CurCode = id;
            d.DataModi = modi;
        }
    } restore{*this, remembered, modified};
    TempDishGuard temp;
    CurCode = -1;
    // The copy is saved as a new, non-head-office dish that keeps NoText's number. When the guards
    // unwind, the copy goes and CurCode and DataModi are restored, DataModi to the combined
    // modified flag.
    const DishResult r = SaveDish(1, false);
    // After a database failure SaveDish puts CurCode back to -1, so nothing is held. After a
    // picture failure the committed rows are held and removed later.
    if (CurCode != -1) temp.hold(CurCode);
    // A card without the dish's picture would print a different dish.
    if (!r.ok()) return r;
    card(CurCode, v);
    return r;
}
