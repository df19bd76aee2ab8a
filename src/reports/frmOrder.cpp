/*
 * Runs the order-sheet dialog. The two date boxes and the ticked recipe kinds decide which
 * suppliers LoadShiire lists, and any change of a date or a kind tick rebuilds that list, keeping
 * ticks by supplier id. 出力 (cmdExec_Click) loads the ordered lines for the ticked kinds and
 * suppliers over start_ to end_, writes them through Order::WriteBook into a new private file and
 * hands that file over, or discards it and reports the error. The "使用日も出力" tick is read from the
 * settings on construction and saved by done on every close. SetDt blocks the signals while it
 * fills the boxes, so the list is built once.
 */
#include "reports/frmOrder.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/RecipeKinds.h"
#include "reports/HandOver.h"
#include "reports/OrderSheet.h"
#include "ui/common/DateBox.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Registry.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {
// Settings section and key under which chkShiyou's state is stored as "1" or "0".
const QString kSection = QStringLiteral("ODR");
const QString kKey = QStringLiteral("SIYOUBI");

// Each item keeps its id in Qt::UserRole, where tickedIds reads it back, so list texts need not be
// unique; it starts unchecked.
void addChecked(QListWidget* list, const QString& text, int id) {
    auto* it = new QListWidgetItem(text, list);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    it->setData(Qt::UserRole, id);
}

// Ids of the checked items, in list order.
QVector<int> tickedIds(const QListWidget* list) {
    QVector<int> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) ids << list->item(i)->data(Qt::UserRole).toInt();
    return ids;
}
} // namespace

frmOrder::frmOrder(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmOrder"), QStringLiteral("発注表作成 [Excel]"),
                        QSize(Px(6720), Px(6960)));
    const QString captions[4] = {QStringLiteral("日付範囲"), QStringLiteral("～"), QStringLiteral("レシピ種別"),
                                 QStringLiteral("仕入先")};
    const QRect places[4] = {PxRect(300, 240, 1155, 255), PxRect(3240, 240, 315, 255), PxRect(300, 840, 1155, 255),
                             PxRect(240, 2640, 1155, 255)};
    QLabel* labels[4] = {};
    for (int i = 0; i < 4; ++i) {
        labels[i] = NewCtl<QLabel>(this, "Label1", places[i], captions[i]);
        labels[i]->setProperty("Index", i);
    }
    for (int i = 0; i < 2; ++i) {
        DTPicker1[i] = NewCtl<basSub::DateBox>(this, "DTPicker1", PxRect(i == 0 ? 1500 : 3540, 240, 1695, 315));
        DTPicker1[i]->setProperty("Index", i);
        // Either box's date change rebuilds the supplier list for the new range.
        connect(DTPicker1[i], &QDateEdit::dateChanged, this, [this] { LoadShiire(); });
    }
    lstKind = NewCtl<QListWidget>(this, "lstKind", PxRect(1500, 780, 3495, 1590));
    lstShiire = NewCtl<QListWidget>(this, "lstShiire", PxRect(1500, 2640, 3495, 2355));
    cmdSSelectAll = NewButton(this, "cmdSSelectAll", QStringLiteral("全選択"), PxRect(360, 3180, 975, 285));
    auto* fra = NewCtl<QGroupBox>(this, "fraOutForm", PxRect(240, 5220, 4815, 735), QStringLiteral("出力様式"));
    for (int i = 0; i < 2; ++i) {
        auto* o = NewCtl<QRadioButton>(fra, "optOutForm", PxRect(i == 0 ? 600 : 2640, 360, 1215, 225),
                                       i == 0 ? QStringLiteral("小") : QStringLiteral("大"));
        o->setProperty("Index", i);
        optOutForm << o;
    }
    // The "小" form is the default.
    optOutForm[0]->setChecked(true);
    chkShiyou = NewCtl<QCheckBox>(this, "chkShiyou", PxRect(240, 6060, 3375, 315), QStringLiteral("使用日も出力"));
    lblProg = NewCtl<QLabel>(this, "lblProg", PxRect(240, 6420, 4815, 375));
    lblProg->setAlignment(Qt::AlignCenter);
    lblProg->setAutoFillBackground(true);
    QPalette pal = lblProg->palette();
    pal.setColor(QPalette::Window, QColor(192, 255, 192));
    lblProg->setPalette(pal);
    lblProg->hide();
    cmdExec = NewButton(this, "cmdExec", QStringLiteral("出力"), PxRect(5280, 4680, 1275, 795));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("閉じる"), PxRect(5280, 5760, 1275, 435));

    // itemChanged fires on each tick or untick of a kind; the constructor fills lstKind under a
    // blocker so it does not fire then.
    connect(lstKind, &QListWidget::itemChanged, this, [this] { LoadShiire(); });
    connect(cmdSSelectAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lstShiire->count(); ++i)
            lstShiire->item(i)->setCheckState(Qt::Checked);
    });
    OneClick::DoubleIsOne(cmdExec);
    connect(cmdExec, &QPushButton::clicked, this, [this] { cmdExec_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    basSub::SetFont(this);
    // Runs after SetFont, so the size hints measure the screen font.
    fitDateBoxes(labels[1]);
    {
        // Without this blocker every added kind would fire itemChanged and rebuild the supplier
        // list; the first build comes from SetDt.
        const QSignalBlocker b(lstKind);
        QVector<int> ids;
        QVector<QString> names;
        basFile::GetRKindList(ids, names);
        for (int i = 0; i < ids.size(); ++i)
            addChecked(lstKind, names[i], ids[i]);
        // Parallel lists that GetKindName2 reads by matching index.
        basFile::GetRKindName2List(kindIds_, kindNames2_);
    }
    chkShiyou->setChecked(basSub::Val(basSub::GetSetting(kSection, kKey)) != 0);
}

// The whole date shows in the screen font: the boxes widen past their design
// width where the font needs it, and "～" and the second box move along.
void frmOrder::fitDateBoxes(QLabel* tilde) {
    // Both boxes take the larger hint so they stay the same width; when the design width already
    // suffices nothing moves, so the boxes never shrink.
    const int need = std::max(DTPicker1[0]->sizeHint().width(), DTPicker1[1]->sizeHint().width());
    if (need <= DTPicker1[0]->width()) return;
    for (QDateEdit* b : DTPicker1)
        b->resize(need, b->height());
    tilde->move(DTPicker1[0]->geometry().right() + 1 + Px(45), tilde->y());
    DTPicker1[1]->move(tilde->x() + Px(300), DTPicker1[1]->y());
}

// QDialog::reject also ends in done, so the tick is saved on Escape as well as on 閉じる.
void frmOrder::done(int r) {
    basSub::SaveSetting(kSection, kKey, chkShiyou->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::done(r);
}

void frmOrder::SetDt(const QDate& dt, int md, int kd) {
    {
        // One rebuild of the supplier list after all is set.
        const QSignalBlocker b0(DTPicker1[0]), b1(DTPicker1[1]), bk(lstKind);
        start_ = dt;
        DTPicker1[0]->setDate(dt);
        // md 0 gives a week from dt, e.g. 3/19 to 3/25; otherwise the single day dt.
        DTPicker1[1]->setDate(md != 0 ? dt : dt.addDays(6));
        if (md != 0)
            for (int i = 0; i < lstKind->count(); ++i)
                if (lstKind->item(i)->data(Qt::UserRole).toInt() == kd) lstKind->item(i)->setCheckState(Qt::Checked);
    }
    // Runs after the blockers are released, as the single rebuild.
    LoadShiire();
}

QString frmOrder::GetKindName2(int kind) const {
    const int i = kindIds_.indexOf(kind);
    // value(i) gives an empty string if kindNames2_ is shorter than kindIds_.
    return i < 0 ? QString() : kindNames2_.value(i);
}

QVector<int> frmOrder::TickedKinds() const {
    return tickedIds(lstKind);
}

void frmOrder::LoadShiire() {
    // The list is rebuilt at once (a failure's message box is modal), so no
    // input reaches the window meanwhile: it stays enabled, and the focus, the
    // cursor and the section of a date box stay where the user is.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // start_ and end_ are taken here and later used by cmdExec_Click, so the output covers the
    // range the supplier list was built for.
    start_ = DTPicker1[0]->date();
    end_ = DTPicker1[1]->date();
    // Ticks are kept by id across the rebuild; a supplier no longer listed loses its tick.
    const QVector<int> keep = tickedIds(lstShiire);
    lstShiire->clear();
    try {
        for (const Order::Supplier& s : Order::LoadShiire(TickedKinds(), start_, end_)) {
            addChecked(lstShiire, s.name, s.id);
            if (keep.contains(s.id)) lstShiire->item(lstShiire->count() - 1)->setCheckState(Qt::Checked);
        }
    } catch (const DbError& e) {
        // On an error the list keeps whatever suppliers were added before the throw.
        MsgBox::error(e.message(), QStringLiteral("エラー"), this);
    }
    // NoUpdate makes row 0 current without selecting it.
    if (lstShiire->count() > 0) lstShiire->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QApplication::restoreOverrideCursor();
}

void frmOrder::setProg(const QString& text) {
    Reports::ShowProgress(lblProg, text);
}

void frmOrder::idle() {
    Reports::EndProgress(lblProg);
}

void frmOrder::cmdExec_Click() {
    // The period is the days the boxes took: a date typed and refused stops here.
    if (!DTPicker1[0]->Accepted() || !DTPicker1[1]->Accepted()) return;
    const QVector<int> kinds = TickedKinds();
    // With no kind ticked nothing happens and no message is shown.
    if (kinds.isEmpty()) return;
    // The run lets the event loop turn once below: 出力 stays shut till it ends.
    const OneClick::RunGuard run(cmdExec);
    // Refused while a run on this button is still going.
    if (run.refused()) return;
    const bool useDates = chkShiyou->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setProg(QStringLiteral("集計中です"));
    // Lets the progress label paint before the database work starts.
    QApplication::processEvents();

    QVector<OrderLine> lines;
    QString err;
    try {
        lines = Order::LoadLines(kinds, tickedIds(lstShiire), start_, end_);
    } catch (const DbError& e) {
        err = e.message();
    }
    // No lines and no error: the run ends quietly, with no file and no message.
    if (err.isEmpty() && lines.isEmpty()) {
        idle();
        return;
    }
    QString path;
    if (err.isEmpty()) {
        // Any option other than index 1 gives form 0.
        const int form = basSub::GetOptIndex(optOutForm) == 1 ? 1 : 0;
        setProg(QStringLiteral("Excelと通信中です"));
        // A failure to make the path is reported through err, which skips the writing.
        path = Reports::NewPrivatePath(Reports::kOrderFile, &err);
        if (err.isEmpty()) {
            // The two callbacks give WriteBook a kind's short name and show each sheet name in the
            // progress label.
            err = Order::WriteBook(
                Order::TemplatePath(form, useDates), path, lines, form, useDates,
                [this](int kind) { return GetKindName2(kind); },
                [this](const QString& name) { setProg(QStringLiteral("Excelと通信中です[") + name + QStringLiteral("]")); });
        }
    }
    idle();
    if (!err.isEmpty()) {
        // Reached for an error from loading, from the path or from writing; the file is discarded
        // in each case.
        Reports::Discard(path);
        MsgBox::error(QStringLiteral("発注表を作成できませんでした。\n") + err, QStringLiteral("エラー"), this);
        return;
    }
    // Reached only when every step left err empty.
    Reports::HandOver(path, this);
}
