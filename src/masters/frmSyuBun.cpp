/*
 * Edits one summary group: which food groups belong to it, and its colour. SetMode loads the
 * stored members into flags on groups_, and both lists are always rebuilt from those flags; moving
 * items only flips flags and sets changed_. 登録 writes the members and colour through
 * basSyuBun::Save and closes. Every other way out goes through closeEvent, which asks before
 * dropping changes.
 */
#include "masters/frmSyuBun.h"

#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowSetup.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>

namespace basSyuBun {

// Reads every DTV value of the group's own table, whose name comes from basFile::GetSyuTblName, in
// the order the query returns them.
QVector<int> LoadMembers(int group) {
    QVector<int> out;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT DTV FROM %1").arg(basFile::GetSyuTblName(group)));
    while (q.next())
        out << readLong(q.value(0));
    return out;
}

int LoadColor(int group) {
    // Starts from the window-text colour and keeps it when SYSITEM has no row for the group or its
    // SYSCOLOR is Null.
    int c = Schema::kColorWindowText;
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT SYSCOLOR FROM SYSITEM WHERE ID = ?"), {frmSyuBun::GetColorID(group)});
    if (q.next() && !q.value(0).isNull()) c = readLong(q.value(0));
    return c;
}

void Save(int group, const QVector<int>& members, int color) {
    const QString table = basFile::GetSyuTblName(group);
    TransGuard g;
    // The table is emptied and refilled rather than compared, so the stored members are exactly
    // the given list.
    Db::exec(QStringLiteral("DELETE FROM %1").arg(table));
    for (int id : members)
        DbRow(table).set("DTV", id).insert();
    const int colorId = frmSyuBun::GetColorID(group);
    // GetColorID gives 1 to 4 for groups 0 to 3 and 0 otherwise, so a group outside that range
    // stores its members but no colour.
    if (colorId > 0) {
        // Inserts the colour row only when the update touched no row; e.g. group 2 with no SYSITEM
        // row of ID 3 yet gets a new one.
        if (DbRow("SYSITEM").set("SYSCOLOR", color).update(QStringLiteral("ID = ?"), {colorId}) == 0)
            DbRow("SYSITEM").set("ID", colorId).set("SYSCOLOR", color).insert();
    }
    // Committed only after the member rows and the colour have all been written.
    g.commit();
}

} // namespace basSyuBun

using basSub::Px;

frmSyuBun::frmSyuBun(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSyuBun"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(basSub::DesignFont());
    resize(Px(5625 - 120), Px(3555 - 405));
    setMinimumSize(Px(3600), Px(2400));

    lblSrc_ = new QLabel(QStringLiteral("大分類一覧"), this);
    listSrc = new QListWidget(this);
    listSrc->setObjectName(QStringLiteral("listSrc"));
    cmdDown = new QPushButton(QStringLiteral("↓"), this);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    cmdUp = new QPushButton(QStringLiteral("↑"), this);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    lblBun_ = new QLabel(QStringLiteral("集計対象大分類"), this);
    listBun = new QListWidget(this);
    listBun->setObjectName(QStringLiteral("listBun"));
    for (QListWidget* l : {listSrc, listBun})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmdColor = new QPushButton(QStringLiteral("色設定"), this);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    cmdCancel = new QPushButton(QStringLiteral("取り消し"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk = new QPushButton(QStringLiteral("登録"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    for (QPushButton* b : {cmdDown, cmdUp, cmdColor, cmdCancel, cmdOk})
        b->setAutoDefault(false);

    connect(cmdDown, &QPushButton::clicked, this, [this] { moveSelected(listSrc, true); });
    connect(listSrc, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(listSrc, true); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { moveSelected(listBun, false); });
    connect(listBun, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(listBun, false); });
    connect(cmdColor, &QPushButton::clicked, this, &frmSyuBun::chooseColor);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdOk, &QPushButton::clicked, this, &frmSyuBun::save);

    basSub::SetFont(this);
    basSub::LoadWinPos(QStringLiteral("GRPSET"), this);

    // Every food group becomes an entry, and none is a member until SetMode marks it.
    CodeList l;
    basFile::GetKindData(1, 0, l);
    for (int i = 0; i < l.count(); ++i)
        groups_.push_back({l.names[i], l.ids[i], false});
}

frmSyuBun::~frmSyuBun() = default;

void frmSyuBun::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Lists take the room left of the button column, one above the other.
    const int m = Px(120), bw = Px(1575), right = width() - m - bw;
    const int listW = qMax(Px(900), right - 2 * m);
    const int arrowsH = Px(375);
    // The height left after the margins, the two captions and the arrow row, at least Px(600). The
    // lower list gets the odd pixel: e.g. 301 gives 150 above and 151 below.
    const int listsH = qMax(Px(600), height() - 4 * m - 2 * Px(255) - arrowsH);
    const int srcH = listsH / 2, bunH = listsH - srcH;
    int y = m / 2;
    lblSrc_->setGeometry(m, y, listW, Px(255));
    y += Px(255);
    listSrc->setGeometry(m, y, listW, srcH);
    y += srcH + m / 2;
    cmdDown->setGeometry(m + listW / 2 - Px(480), y, Px(420), arrowsH);
    cmdUp->setGeometry(m + listW / 2 + Px(60), y, Px(420), arrowsH);
    y += arrowsH + m / 2;
    lblBun_->setGeometry(m, y, listW, Px(255));
    y += Px(255);
    listBun->setGeometry(m, y, listW, bunH);
    const int x = width() - m - bw;
    cmdColor->setGeometry(x, Px(360), bw, Px(375));
    cmdOk->setGeometry(x, height() - m - Px(495), bw, Px(495));
    cmdCancel->setGeometry(x, height() - m - Px(495) - m - Px(375), bw, Px(375));
}

void frmSyuBun::SetMode(int md) {
    static const char* const captions[] = {"調味料とする大分類設定", "シート/カップとする大分類設定",
                                           "ご飯とする大分類設定", "味噌汁/割り箸とする大分類設定"};
    md_ = md;
    if (md >= 0 && md <= 3) setWindowTitle(QString::fromUtf8(captions[md]));
    // Flags are reset first, so a second SetMode keeps no members of the previous group.
    for (Entry& e : groups_)
        e.member = false;
    // Stored IDs with no entry in groups_ are not shown, and the next save leaves them out.
    for (int id : basSyuBun::LoadMembers(md)) {
        for (Entry& e : groups_) {
            if (e.id == id) {
                e.member = true;
                break;
            }
        }
    }
    color_ = basSyuBun::LoadColor(md);
    ShowLists();
    changed_ = false;
}

void frmSyuBun::ShowLists() {
    listSrc->clear();
    listBun->clear();
    for (int i = 0; i < groups_.size(); ++i) {
        auto* it = new QListWidgetItem(groups_[i].text);
        // The item keeps its index into groups_ for moveSelected. The lists follow groups_ order,
        // so an item moved back returns to its old place.
        it->setData(Qt::UserRole, i);
        (groups_[i].member ? listBun : listSrc)->addItem(it);
    }
}

void frmSyuBun::moveSelected(QListWidget* from, bool toMember) {
    const auto sel = from->selectedItems();
    for (QListWidgetItem* it : sel)
        groups_[it->data(Qt::UserRole).toInt()].member = toMember;
    if (!sel.isEmpty()) changed_ = true;
    ShowLists();
}

void frmSyuBun::chooseColor() {
    QColorDialog dlg(basSub::ToQColor(color_), this);
    dlg.setObjectName(QStringLiteral("CommonDialog1"));
    if (dlg.exec() != QDialog::Accepted) return;
    const QColor c = dlg.currentColor();
    color_ = basFile::RGB(c.red(), c.green(), c.blue());
}

void frmSyuBun::save() {
    QVector<int> members;
    for (const Entry& e : groups_)
        if (e.member) members << e.id;
    try {
        basSyuBun::Save(md_, members, color_);
    } catch (const DbError& e) {
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
        // After a failed save the window stays open, with the edits and changed_ as they were.
        return;
    }
    // Cleared before close(), so okToClose lets the window go without asking.
    changed_ = false;
    close();
}

bool frmSyuBun::okToClose() {
    if (!changed_) return true;
    return MsgBox::askYesNo(QStringLiteral("データが変更されています。破棄しますか？"),
                            QStringLiteral("破棄確認"), this);
}

void frmSyuBun::closeEvent(QCloseEvent* e) {
    if (!closing_ && !okToClose()) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog; closing_ makes that reject finish
    // directly instead of calling close() again.
    closing_ = true;
    basSub::SaveWinPos(QStringLiteral("GRPSET"), this);
    QDialog::closeEvent(e);
    closing_ = false;
}

// Escape and other rejects go through close(), so the discard question in closeEvent is asked; the
// flag lets the reject from inside closeEvent through.
void frmSyuBun::reject() {
    if (closing_) {
        QDialog::reject();
        return;
    }
    close();
}
