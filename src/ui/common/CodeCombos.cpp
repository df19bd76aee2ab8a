/*
 * Fills choosers from the code tables and provides a drop-down whose items show their colour. The
 * basFile fillers read a table's rows through GetKindData and add each row's name with its ID as
 * item data, while SetKindDrop reads the table directly, ordered by ODR. SetBunCombo starts from a
 * child row: it fills the child box with that row's siblings, then selects both the parent and the
 * child. xDrop keeps each item's colour beside its data and repaints the closed box whenever the
 * current index changes.
 */
#include "ui/common/CodeCombos.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/VbColor.h"

#include <QListWidget>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Item-data role for the raw colour value, kept beside the ID that sits in Qt::UserRole.
constexpr int kColorRole = Qt::UserRole + 1;

// Dark backgrounds (lightness below 128 of 255) get white text and the rest get black; a lightness
// of 100, for example, gives white.
QColor textOn(const QColor& bg) {
    return bg.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}
} // namespace

xDrop::xDrop(QWidget* parent) : QComboBox(parent) {
    // Every change of the current index repaints the closed box, including a change to -1.
    connect(this, &QComboBox::currentIndexChanged, this, &xDrop::showSelectedColour);
}

void xDrop::Clear() {
    clear();
}

void xDrop::AddItem(const QString& text, int itemData, int color) {
    addItem(text, itemData);
    const int i = count() - 1;
    // The colour is converted against the box's palette for display; the raw value is also stored
    // so that ItemColor can return it.
    const QColor bg = basSub::ToQColor(color, palette());
    setItemData(i, color, kColorRole);
    setItemData(i, bg, Qt::BackgroundRole);
    setItemData(i, textOn(bg), Qt::ForegroundRole);
    // Adding to an empty box selects the item; the control starts unselected.
    if (count() == 1) setCurrentIndex(-1);
}

void xDrop::setListIndex(int i) {
    // An index that is negative or past the end leaves nothing selected.
    setCurrentIndex(i >= 0 && i < count() ? i : -1);
}

int xDrop::ItemData(int i) const {
    return itemData(i, Qt::UserRole).toInt();
}
int xDrop::ItemColor(int i) const {
    return itemData(i, kColorRole).toInt();
}

bool xDrop::SelectByData(int value) {
    for (int i = 0; i < count(); ++i) {
        if (ItemData(i) == value) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The closed box shows the selected item's colour.
void xDrop::showSelectedColour() {
    // Each call starts from a default palette, so a box with nothing selected loses the previous
    // item's colours.
    QPalette pal = QPalette();
    const int i = currentIndex();
    if (i >= 0) {
        const QColor bg = basSub::ToQColor(ItemColor(i), pal);
        pal.setColor(QPalette::Button, bg);
        pal.setColor(QPalette::Base, bg);
        pal.setColor(QPalette::ButtonText, textOn(bg));
        pal.setColor(QPalette::Text, textOn(bg));
    }
    setPalette(pal);
}

namespace basFile {

void SetKindCombo(TblKind kind, QComboBox* combo) {
    CodeList list;
    GetKindData(kind, 0, list);
    combo->clear();
    for (int i = 0; i < list.count(); ++i)
        combo->addItem(list.names[i], list.ids[i]);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void SetSubKindCombo(TblKind kind, QComboBox* combo, int parentId) {
    CodeList list;
    GetKindData(kind, 0, list);
    combo->clear();
    for (int i = 0; i < list.count(); ++i)
        if (list.bun[i] == parentId) combo->addItem(list.names[i], list.ids[i]);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void SetBunCombo(QComboBox* parentCombo, TblKind /*parentKind*/, QComboBox* childCombo, TblKind childKind,
                 int childId) {
    CodeList list;
    GetKindData(childKind, 0, list);
    // When childId is unknown, both boxes are left as they were.
    const int row = list.ids.indexOf(childId);
    if (row < 0) return;
    // bun is the child's parent ID; the child box is refilled with that parent's children only.
    const int bun = list.bun[row];
    SetSubKindCombo(childKind, childCombo, bun);
    basSub::SetComboByData(parentCombo, bun);
    basSub::SetComboByData(childCombo, childId);
}

void SetKindList(TblKind kind, QListWidget* list) {
    CodeList codes;
    GetKindData(kind, 0, codes);
    list->clear();
    for (int i = 0; i < codes.count(); ++i) {
        auto* item = new QListWidgetItem(codes.names[i], list);
        item->setData(Qt::UserRole, codes.ids[i]);
    }
    list->setCurrentRow(-1);
    list->clearSelection();
}

void SetKindDrop(TblKind kind, xDrop* drop) {
    const QString table = GeTblName(kind); // from the fixed list of code tables
    drop->Clear();
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM %1 ORDER BY ODR").arg(table));
    const int colColor = q.record().indexOf(QStringLiteral("COLOR")); // only some tables carry a colour
    // In tables without a COLOR column, every item gets colour 0.
    while (q.next())
        drop->AddItem(readText(q.value("DTV")), readLong(q.value("ID")),
                      colColor >= 0 ? readLong(q.value(colColor)) : 0);
}

} // namespace basFile

namespace basSub {

void SetListByData(xDrop* drop, int value) {
    if (!drop) return;
    drop->ClearSelection();
    drop->SelectByData(value);
}

} // namespace basSub
