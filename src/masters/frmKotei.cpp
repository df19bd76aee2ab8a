/*
 * Edits the ordered list of fixed dishes for each recipe kind, stored in the KOTEI table, with a
 * tick marking the kind's rice dish. basKotei does the reading and writing: Load returns a kind's
 * dishes in ODR order with names taken from KMASTER, and Save replaces all of that kind's rows in
 * one transaction. The dialog keeps the list in List1, with each dish id in Qt::UserRole and the
 * rice flag as the check state. changed_ records unsaved edits, and applying_ counts changes made
 * by the code itself so that the combo and tick handlers ignore them. Only 登録 writes to the
 * database.
 */
#include "masters/frmKotei.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Schema.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/WindowSetup.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>

namespace basKotei {

QString DishName(int kid) {
    // Runs one query per dish, and Load calls it once for every row.
    return readText(Db::scalar(QStringLiteral("SELECT NAME FROM KMASTER WHERE ID = ?"), {kid}));
}

QVector<Item> Load(int rtype) {
    QVector<Item> out;
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT KID, KOME FROM KOTEI WHERE RTYPE = ? ORDER BY ODR"), {rtype});
    while (q.next()) {
        const int kid = readLong(q.value(0));
        // Any non-zero KOME value counts as the rice flag.
        out.push_back({kid, DishName(kid), basSub::NzZero(q.value(1)) != 0});
    }
    return out;
}

void Save(int rtype, const QVector<Item>& items) {
    // Deleting the kind's rows and inserting them again renumbers ODR from 0 in list order. commit
    // is reached only after every insert, so an insert that throws skips it and passes the DbError
    // to the caller.
    TransGuard g;
    Db::exec(QStringLiteral("DELETE FROM KOTEI WHERE RTYPE = ?"), {rtype});
    for (int i = 0; i < items.size(); ++i)
        DbRow(QStringLiteral("KOTEI"))
            .set("RTYPE", rtype)
            .set("KID", items[i].kid)
            .set("ODR", i)
            .set("KOME", items[i].kome ? 1 : 0)
            .insert();
    g.commit();
}

} // namespace basKotei

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

frmKotei::frmKotei(QWidget* parent) : GuardedDialog(QStringLiteral("KOTEILIST"), parent) {
    basSub::SetupDialog(this, QStringLiteral("frmKotei"), QStringLiteral("固定品目設定"),
                        QSize(Px(6150), Px(3315)));
    auto caption = [this](const QString& t, QRect r) {
        auto* l = new QLabel(t, this);
        l->setGeometry(r);
        return l;
    };
    caption(QStringLiteral("レシピ種別"), PxRect(120, 165, 1200, 270));
    comboRecipe = NewCtl<QComboBox>(this, "comboRecipe", PxRect(1320, 120, 2760, 345));
    caption(QStringLiteral("追加献立一覧"), PxRect(120, 600, 1380, 270));
    QLabel* note =
        caption(QStringLiteral("チェックの入ったものをご飯とします"), PxRect(1500, 630, 4530, 240));
    note->setFont(basSub::DesignFont(8.25));
    List1 = NewCtl<QListWidget>(this, "List1", PxRect(120, 900, 3960, 2280));
    cmdAdd = NewButton(this, "cmdAdd", QStringLiteral("追加"), PxRect(4260, 900, 1755, 375));
    cmdDel = NewButton(this, "cmdDel", QStringLiteral("削除"), PxRect(4260, 1320, 1755, 375));
    caption(QStringLiteral("順序"), PxRect(4260, 1800, 600, 270));
    cmdUp = NewButton(this, "cmdUp", QStringLiteral("↑"), PxRect(4860, 1740, 555, 375));
    cmdDown = NewButton(this, "cmdDown", QStringLiteral("↓"), PxRect(5460, 1740, 555, 375));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("取り消し"), PxRect(4260, 2340, 1755, 375));
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("登録"), PxRect(4260, 2805, 1755, 375));
    // Adding needs a registered select window, so the button is disabled when none is linked.
    cmdAdd->setEnabled(static_cast<bool>(WindowLinks::links().select));

    connect(comboRecipe, &QComboBox::currentIndexChanged, this, &frmKotei::onKindChosen);
    connect(List1, &QListWidget::itemChanged, this, &frmKotei::onTick);
    connect(cmdAdd, &QPushButton::clicked, this, &frmKotei::onAdd);
    connect(cmdDel, &QPushButton::clicked, this, &frmKotei::onDel);
    connect(cmdUp, &QPushButton::clicked, this, [this] {
        const int r = List1->currentRow();
        // No current row, or the top row, leaves the list as it is.
        if (r <= 0) return;
        SwapItem(r - 1);
        List1->setCurrentRow(r - 1);
    });
    connect(cmdDown, &QPushButton::clicked, this, [this] {
        const int r = List1->currentRow();
        // No current row, or the bottom row, leaves the list as it is.
        if (r < 0 || r >= List1->count() - 1) return;
        SwapItem(r);
        List1->setCurrentRow(r + 1);
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmKotei::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &frmKotei::onCancel);

    // Load: filling the kinds chooses the first, which loads its list.
    basFile::SetKindCombo(5, comboRecipe);
    basSub::SetFont(this);
    loadPlacement();
    // Reset after setup so that a freshly opened dialog counts as unmodified.
    changed_ = false;
}

frmKotei::~frmKotei() = default;

QVector<basKotei::Item> frmKotei::items() const {
    QVector<basKotei::Item> out;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* it = List1->item(i);
        // The name comes from the shown text, and the rice flag only from a full Checked state.
        out.push_back({it->data(Qt::UserRole).toInt(), it->text(), it->checkState() == Qt::Checked});
    }
    return out;
}

void frmKotei::appendRow(const basKotei::Item& item) {
    // Keeps onTick from treating the new row's check state as a user tick, which would clear other
    // ticks and mark the list changed during a load.
    ++applying_;
    auto* it = new QListWidgetItem(item.name);
    it->setData(Qt::UserRole, item.kid);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(item.kome ? Qt::Checked : Qt::Unchecked);
    List1->addItem(it);
    --applying_;
}

void frmKotei::onKindChosen(int index) {
    // Ignored while the code itself moves the combo, for example when it restores the previous
    // kind below.
    if (applying_ > 0) return;
    if (!confirmDiscard()) {
        // The list still holds the rows of its own kind: show that kind again,
        // so that they are never saved under another.
        ++applying_;
        comboRecipe->setCurrentIndex(listIndex_);
        --applying_;
        return;
    }
    LoadKotei();
    (void)index;
}

void frmKotei::LoadKotei() {
    const int index = comboRecipe->currentIndex();
    // With no kind chosen (an empty combo), the list and the kind it belongs to are left
    // untouched.
    if (index < 0) return;
    // listIndex_ and listKind_ record which kind the rows belong to. onOk saves under listKind_,
    // and a refused discard restores listIndex_.
    listIndex_ = index;
    listKind_ = comboRecipe->itemData(index).toInt();
    ++applying_;
    List1->clear();
    for (const basKotei::Item& item : basKotei::Load(listKind_))
        appendRow(item);
    --applying_;
    changed_ = false;
}

void frmKotei::onAdd() {
    const auto& open = WindowLinks::links().select;
    if (!open) return;
    int id = -1;
    {
        // SetMode(1, 0) asks for a dish. SelID is read inside the block, so the window is
        // destroyed before any message box opens; -1 means nothing was chosen.
        std::unique_ptr<WindowLinks::SelectWindow> w = open();
        w->SetMode(1, 0);
        w->exec();
        id = w->SelID();
    }
    if (id == -1) return;
    // The same dish id may appear only once per kind.
    for (int i = 0; i < List1->count(); ++i) {
        if (List1->item(i)->data(Qt::UserRole).toInt() == id) {
            MsgBox::show(QStringLiteral("すでに登録されています。"), QStringLiteral("登録エラー"),
                         QMessageBox::Ok, QMessageBox::Critical, this);
            return;
        }
    }
    // A newly added dish starts unticked.
    appendRow({id, basKotei::DishName(id), false});
    changed_ = true;
}

void frmKotei::onDel() {
    const int r = List1->currentRow();
    if (r < 0) return;
    delete List1->takeItem(r);
    changed_ = true;
}

// Swaps the contents of two rows instead of moving the items, so the current row stays put and the
// callers move it. applying_ keeps the swapped check states away from onTick, which would
// otherwise clear the tick that just moved.
void frmKotei::SwapItem(int r) {
    QListWidgetItem* a = List1->item(r);
    QListWidgetItem* b = List1->item(r + 1);
    if (!a || !b) return;
    ++applying_;
    const QString text = a->text();
    const QVariant kid = a->data(Qt::UserRole);
    const Qt::CheckState tick = a->checkState();
    a->setText(b->text());
    a->setData(Qt::UserRole, b->data(Qt::UserRole));
    a->setCheckState(b->checkState());
    b->setText(text);
    b->setData(Qt::UserRole, kid);
    b->setCheckState(tick);
    --applying_;
    changed_ = true;
}

void frmKotei::onTick(QListWidgetItem* it) {
    if (applying_ > 0) return;
    // One rice dish per kind: a new tick clears the others.
    if (it->checkState() == Qt::Checked) {
        ++applying_;
        for (int i = 0; i < List1->count(); ++i)
            if (List1->item(i) != it) List1->item(i)->setCheckState(Qt::Unchecked);
        --applying_;
    }
    changed_ = true;
}

void frmKotei::onOk() {
    // With no kind chosen nothing is saved, but the dialog still closes as saved. A DbError keeps
    // the dialog open with changed_ still set.
    if (comboRecipe->currentIndex() >= 0) {
        try {
            basKotei::Save(listKind_, items());
        } catch (const DbError& e) {
            MsgBox::error(e.message(), QStringLiteral("エラー"), this);
            return;
        }
    }
    changed_ = false;
    acceptSaved();
}
