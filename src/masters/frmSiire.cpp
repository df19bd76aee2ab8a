/*
 * Edits one supplier row of SMASTER together with its class links in SMBUN. The basSiire functions
 * do the database work: reading a row and its classes, checking a candidate's name and lengths,
 * and writing row and links in one transaction. The dialog builds its text boxes and a checkable
 * class list, fills them through setCurCode or setBunrui, and on either save button runs
 * CheckInput, then SaveSiire, then acceptSaved. The applying_ counter is raised while the code
 * itself sets checks, so that only the user's own ticks set listChanged_.
 */
#include "masters/frmSiire.h"

#include "data/Captions.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "data/ZaiLoaders.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>

namespace basSiire {

std::optional<SiireRow> Load(int id) {
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT NAME, TEL, FAX, ADR, TANTOU FROM SMASTER WHERE ID = ?"), {id});
    // No row with this ID gives nullopt; LoadSiire then keeps curCode_ at -1.
    if (!q.next()) return std::nullopt;
    return SiireRow{readText(q.value(0)), readText(q.value(1)), readText(q.value(2)), readText(q.value(3)),
                    readText(q.value(4))};
}

QVector<int> Links(int id) {
    QVector<int> out;
    // Rows with a null BUN are skipped, so every value returned is a real class ID.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT BUN FROM SMBUN WHERE SID = ? AND BUN IS NOT NULL"), {id});
    while (q.next())
        out << readLong(q.value(0));
    return out;
}

// exceptId lets an edited supplier keep its own name; a new one passes -1, so every row whose ID
// is not -1 is compared.
bool NameTaken(const QString& name, int exceptId) {
    return Db::exec(QStringLiteral("SELECT 1 FROM SMASTER WHERE NAME = ? AND ID <> ? LIMIT 1"),
                    {name, exceptId})
        .next();
}

namespace {
// One column order shared by TooLong and Save, so the length check and the write cover the same
// five fields.
std::vector<std::pair<const char*, QString>> columns(const SiireRow& r) {
    return {{"NAME", r.NAME}, {"TEL", r.TEL}, {"FAX", r.FAX}, {"ADR", r.ADR}, {"TANTOU", r.TANTOU}};
}
} // namespace

// Returns the first column in columns() order whose text exceeds its schema width, and sets width
// to that limit. For example, a 60-character TEL against a width of 20 returns "TEL" with width
// 20. Only Text columns are measured, and width is left untouched when everything fits.
std::optional<QString> TooLong(const SiireRow& r, int& width) {
    const TableDef* t = Schema::table(QStringLiteral("SMASTER"));
    for (const auto& [name, text] : columns(r)) {
        const ColDef* c = t->col(QString::fromLatin1(name));
        if (c->type == ColType::Text && text.size() > c->width) {
            width = c->width;
            return QString::fromLatin1(name);
        }
    }
    return std::nullopt;
}

// With curCode -1, or when the update matches no row, a new row is inserted and its ID is used.
// The class links are then replaced wholesale: the old SMBUN rows are deleted and one is inserted
// per group. All of this runs under one TransGuard, which commits only after the last insert.
int Save(const SiireRow& r, int curCode, const QVector<int>& groups) {
    DbRow row(QStringLiteral("SMASTER"));
    for (const auto& [name, text] : columns(r))
        row.set(QString::fromLatin1(name), text);
    TransGuard g;
    int id = curCode;
    if (curCode == -1 || row.update(QStringLiteral("ID = ?"), {curCode}) == 0)
        id = static_cast<int>(row.insert());
    Db::exec(QStringLiteral("DELETE FROM SMBUN WHERE SID = ?"), {id});
    for (int bun : groups)
        DbRow(QStringLiteral("SMBUN")).set("SID", id).set("BUN", bun).insert();
    g.commit();
    return id;
}

} // namespace basSiire

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {
const QString kInputErr = QStringLiteral("入力エラー");
} // namespace

frmSiire::frmSiire(QWidget* parent) : GuardedDialog(QStringLiteral("SMASTER"), parent) {
    basSub::SetupDialog(this, QStringLiteral("frmSiire"), QStringLiteral("仕入先"),
                        QSize(Px(9810), Px(3555)));

    // Each entry holds the object name, caption, member to set, width in twips and IME setting.
    // Rows start at y 240 and step by 480, so txtFax, the third, lands at 1200.
    const std::tuple<const char*, const char*, QLineEdit**, int, int> boxes[] = {
        {"txtName", "仕入先名", &txtName, 4335, 1},
        {"txtTel", "電話", &txtTel, 2415, 0},
        {"txtFax", "FAX", &txtFax, 2415, 0},
        {"txtAdr", "住所", &txtAdr, 4335, 1},
        {"txtTantou", "担当者", &txtTantou, 2415, 1}};
    int y = 240;
    for (const auto& [name, caption, member, w, ime] : boxes) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setGeometry(PxRect(120, y + 30, 1020, 270));
        *member = NewCtl<QLineEdit>(this, name, PxRect(1200, y, w, 345));
        basSub::SetIme(*member, ime);
        y += 480;
    }
    auto* lblKind = new QLabel(QStringLiteral("分類"), this);
    lblKind->setGeometry(PxRect(5760, 150, 900, 270));
    cmdSelAll = NewButton(this, "cmdSelAll", QStringLiteral("全選択"), PxRect(6960, 90, 1200, 345));
    lstKind = NewCtl<QListWidget>(this, "lstKind", PxRect(5760, 480, 2400, 2910));
    cmdAddNew = NewButton(this, "cmdAddNew", QStringLiteral("新規登録"), PxRect(8400, 120, 1275, 615));
    cmdRegist = NewButton(this, "cmdRegist", QStringLiteral("上書登録"), PxRect(8400, 840, 1275, 615));
    cmdRegist->setEnabled(false);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("閉じる"), PxRect(8400, 3015, 1275, 375));
    QWidget* order[] = {txtName,   txtTel,  txtFax,    txtAdr,    txtTantou,
                        cmdSelAll, lstKind, cmdAddNew, cmdRegist, cmdCancel};
    // Chains the tab order pairwise along the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Load.
    ++applying_;
    texts_ = std::make_unique<clsExtTexts>();
    const std::pair<QLineEdit*, const char*> widths[] = {
        {txtName, "NAME"}, {txtTel, "TEL"}, {txtFax, "FAX"}, {txtAdr, "ADR"}, {txtTantou, "TANTOU"}};
    for (const auto& [box, col] : widths) {
        texts_->Add(box, 0);
        basSub::SetMaxLen(box, QStringLiteral("SMASTER"), QString::fromLatin1(col));
    }
    // Each class item keeps its class ID as UserRole data; setAllChecks, LoadSiire and
    // checkedGroups all match on it.
    basFile::SetKindList(1, lstKind);
    for (int i = 0; i < lstKind->count(); ++i) {
        QListWidgetItem* it = lstKind->item(i);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    --applying_;
    // Clearing after the fill makes the dialog start unmodified.
    texts_->ClrModiFlag();
    listChanged_ = false;
    basSub::SetFont(this);
    loadPlacement();

    connect(lstKind, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (applying_ == 0) listChanged_ = true;
    });
    connect(cmdSelAll, &QPushButton::clicked, this, [this] {
        const int cur = lstKind->currentRow();
        setAllChecks(true);
        lstKind->setCurrentRow(cur);
    });
    connect(cmdAddNew, &QPushButton::clicked, this, [this] {
        // New registration also refuses an existing name and always passes -1, so a row is always
        // inserted.
        if (CheckInput(true) && SaveSiire(-1)) {
            acceptSaved();
        }
    });
    connect(cmdRegist, &QPushButton::clicked, this, [this] {
        // Overwrite targets curCode_. If nothing was loaded this is -1, and Save inserts instead.
        if (CheckInput(false) && SaveSiire(curCode_)) {
            acceptSaved();
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmSiire::onCancel);
}

frmSiire::~frmSiire() = default;

void frmSiire::setAllChecks(bool on, int onlyId) {
    for (int i = 0; i < lstKind->count(); ++i) {
        QListWidgetItem* it = lstKind->item(i);
        // With onlyId -1 every item is set to on; otherwise only the item with that ID is ticked,
        // all others are cleared, and on is ignored.
        const bool tick = onlyId == -1 ? on : it->data(Qt::UserRole).toInt() == onlyId;
        it->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

// Presets the class of a new supplier without counting as a user change.
void frmSiire::setBunrui(int classId) {
    ++applying_;
    setAllChecks(false, classId);
    --applying_;
}

void frmSiire::setCurCode(int id) {
    // Overwrite is enabled even if the load then finds no row.
    cmdRegist->setEnabled(true);
    LoadSiire(id);
}

void frmSiire::LoadSiire(int id) {
    // Reset first, so a missing ID leaves curCode_ at -1 with no ticks, while the boxes keep their
    // previous text.
    curCode_ = -1;
    ++applying_;
    if (const auto r = basSiire::Load(id)) {
        txtName->setText(r->NAME);
        txtTel->setText(r->TEL);
        txtFax->setText(r->FAX);
        txtAdr->setText(r->ADR);
        txtTantou->setText(r->TANTOU);
        curCode_ = id;
    }
    setAllChecks(false);
    if (curCode_ != -1) {
        const QVector<int> links = basSiire::Links(curCode_);
        for (int i = 0; i < lstKind->count(); ++i)
            if (links.contains(lstKind->item(i)->data(Qt::UserRole).toInt()))
                lstKind->item(i)->setCheckState(Qt::Checked);
    }
    --applying_;
    texts_->ClrModiFlag();
    listChanged_ = false;
}

bool frmSiire::isModified() const {
    // True once a text box or a class tick has changed since the last load or save.
    return listChanged_ || texts_->ModiFlag();
}

QVector<int> frmSiire::checkedGroups() const {
    QVector<int> out;
    for (int i = 0; i < lstKind->count(); ++i)
        if (lstKind->item(i)->checkState() == Qt::Checked)
            out << lstKind->item(i)->data(Qt::UserRole).toInt();
    return out;
}

bool frmSiire::CheckInput(bool addNew) {
    auto refuse = [this](const QString& text) {
        MsgBox::show(text, kInputErr, QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    };
    // The checks run in order: empty name, column lengths, then an existing name, but only for a
    // new record. Each failure shows its message and returns false.
    if (txtName->text().isEmpty()) return refuse(QStringLiteral("仕入先を入力してください。"));
    const basSiire::SiireRow r{txtName->text(), txtTel->text(), txtFax->text(), txtAdr->text(),
                               txtTantou->text()};
    int width = 0;
    if (const auto col = basSiire::TooLong(r, width)) {
        const QString cap = Captions::of(QStringLiteral("SMASTER"), *col);
        return refuse(QStringLiteral("%1は%2文字以内で入力してください。").arg(cap).arg(width));
    }
    if (addNew && basFile::ExistSMasterName(txtName->text()))
        return refuse(QStringLiteral("同じ名前のデータがすでに登録されています。"));
    return true;
}

bool frmSiire::SaveSiire(int target) {
    const basSiire::SiireRow r{txtName->text(), txtTel->text(), txtFax->text(), txtAdr->text(),
                               txtTantou->text()};
    // Another supplier of the same name: nothing is written and the window
    // stays open with what was typed.
    if (basSiire::NameTaken(r.NAME, target)) {
        MsgBox::show(QStringLiteral("同名の仕入れ先が存在します"), QStringLiteral("重複エラー"),
                     QMessageBox::Ok, QMessageBox::NoIcon, this);
        return false;
    }
    try {
        // curCode_ takes the ID actually written; this is a fresh ID if the old row no longer
        // matched.
        curCode_ = basSiire::Save(r, target, checkedGroups());
    } catch (const DbError& e) {
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
        return false;
    }
    texts_->ClrModiFlag();
    listChanged_ = false;
    return true;
}

void frmSiire::discarded() {
    // Forgets the loaded record, so a later overwrite would insert.
    curCode_ = -1;
}
