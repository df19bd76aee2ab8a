#include "ui/common/frmGenka.h"

#include "calc/NumFormat.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "ui/common/CostGrid.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

constexpr int kEditColor = 0x00E0FFE0; // light green
const int kEditRows[] = {3, 5, 8, 15};

__int128 floorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QString canonFue(Money v) {
    return Format(v, QStringLiteral("0.0"));
}
QString canonWei(Money v) {
    return Format(v, QStringLiteral("0")) + QStringLiteral("g");
}
QString canonTan(Money v) {
    return QStringLiteral("\\") + Format(v, QStringLiteral("0.00"));
}

} // namespace

namespace basGenka {

void CalcTargetRate(GenkaRec& rec) {
    // No set price, or a tax rate of -100% or below: no ratio, the stored target stays.
    const double tax = 1 + gZeiRate;
    if (rec.URI.isZero() || !(tax > 0)) return;
    const double net = rec.URI.toDouble() / tax;
    if (!(net > 0)) return;
    // A sum beyond the money range gives no ratio either.
    std::optional<Money> parts = calc::AddChecked(rec.FUKU, rec.KOME);
    if (parts) parts = calc::AddChecked(*parts, rec.AGI);
    if (!parts) return;
    const double x = parts->toDouble() / net;
    if (auto m = Money::fromDoubleChecked(calc::IntHalfUp(x, 3))) rec.TGENKA = *m;
}

bool CalcRiceCost(Money fue, Money wei, Money tan, Money& kome) {
    // Exact decimal arithmetic: s = Int(fue x 1000 x 100 / wei) / 100 and
    // rice = Int(tan x 100 / s) / 100, both cut toward minus infinity.
    // A serving weight or servings per kilogram of 0 or below: no rice cost.
    if (wei <= Money()) return false;
    const __int128 sCents = floorDiv((__int128)fue.raw() * 100000, wei.raw());
    if (sCents <= 0) return false;
    const __int128 cents = floorDiv(tan.raw(), sCents);
    const __int128 raw = cents * 100;
    if (raw > INT64_MAX || raw < -INT64_MAX) return false;
    kome = Money::fromRaw(static_cast<int64_t>(raw));
    return true;
}

} // namespace basGenka

frmGenka::frmGenka(QWidget* parent) : PlacedDialog(QStringLiteral("GENKA"), parent) {
    setObjectName(QStringLiteral("frmGenka"));
    setWindowTitle(QStringLiteral("参考原価設定"));
    setWindowFlags(basSub::kFixedDialog);
    setFixedSize(Px(5610), Px(3825));

    VSFlexGrid1 = NewCtl<Grid>(this, "VSFlexGrid1", PxRect(120, 120, 3030, 3585));
    VSFlexGrid1->setCols(2);
    VSFlexGrid1->setRows(2);
    VSFlexGrid1->setFixedRows(1);
    VSFlexGrid1->setFixedCols(1);
    VSFlexGrid1->setColWidthTwips(0, 1500);
    VSFlexGrid1->setColWidthTwips(1, 1455);
    VSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("参考価格"));
    VSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Shape1 = NewCtl<QFrame>(this, "Shape1", PxRect(3270, 120, 2220, 2220));
    Shape1->setStyleSheet(QStringLiteral("#Shape1 { border: 2px solid #0000FF; }"));

    const char* captions[] = {"ごはんのKg単価", "ごはん盛付量", "米炊き増え率"};
    QLineEdit** boxes[] = {&txtGHTK, &txtGHMO, &txtGHFU};
    const char* boxNames[] = {"txtGHTK", "txtGHMO", "txtGHFU"};
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(PxRect(3390, 240 + i * 690, 1980, 255));
        QLineEdit* b = NewCtl<QLineEdit>(this, boxNames[i], PxRect(3510, 510 + i * 690, 1740, 330));
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b->installEventFilter(this);
        *boxes[i] = b;
    }

    cmdOk = NewButton(this, "cmdOk", QStringLiteral("登録"), PxRect(3510, 2700, 1740, 420));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("取消"), PxRect(3510, 3240, 1740, 420));
    // 登録 hands back no value a box refuses: the box says why and keeps the focus.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        for (QLineEdit* box : {txtGHTK, txtGHMO, txtGHFU}) {
            QString why;
            if (!reading(box, &why)) {
                refuse(box, why);
                return;
            }
        }
        Tag = QStringLiteral("1");
        hide();
    });
    basSub::HideWithTag(cmdCancel, this, Tag, QStringLiteral("0"));
    // 取消 hands nothing back, so a value it leaves behind is not checked.
    Etext::SetCausesValidation(cmdCancel, false);
    // A typed cost is read whole (yen signs, "円" and grouping commas taken);
    // anything else is refused and the cell goes on editing.
    connect(VSFlexGrid1, &Grid::validateEdit, this, [this](int row, int col, QString* t, bool* cancel) {
        if (col != 1 || *t == VSFlexGrid1->TextMatrix(row, col)) return;
        QString why;
        const std::optional<Money> m = basSub::ReadMoneyEntry(*t, &why);
        if (!m) {
            MsgBox::show(why, QStringLiteral("エラー"), QMessageBox::Ok, QMessageBox::Information, this);
            *cancel = true;
            return;
        }
        *t = m->toString(); // the cost column reads it back as it stands
    });
    connect(VSFlexGrid1, &Grid::afterEdit, this, &frmGenka::afterEdit);

    // Load.
    basFile::InitGenkaGrid(*VSFlexGrid1);
    VSFlexGrid1->setColAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    VSFlexGrid1->setColAlignment(1, Qt::AlignRight | Qt::AlignVCenter, 1);
    for (int r : kEditRows) {
        VSFlexGrid1->setCellBackColor(r, 1, kEditColor);
        VSFlexGrid1->setCellEditable(r, 1, true);
    }
    VSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("目標価格"));
    basSub::SetFont(this);
    // The grid widens column 0 to its widest caption ("目標容器・包装費");
    // column 1 gives up as much, so that the grid keeps its design width.
    VSFlexGrid1->fitColumns();
    const int grow = VSFlexGrid1->columnWidth(0) - basSub::Px(1500);
    if (grow > 0) VSFlexGrid1->setColWidthTwips(1, (basSub::Px(1455) - grow) * 15);
    loadPlacement();
}

// The number a rice box's text holds, read whole, from 0 to the money range:
// the price per kilogram with its yen sign or "円", the serving weight with
// "g", the increase rate bare (full-width digits and grouping commas taken).
std::optional<Money> frmGenka::typedValue(const QLineEdit* box, const QString& text, QString* why) const {
    if (box == txtGHTK) return basSub::ReadMoneyEntry(text, why);
    constexpr double top = static_cast<double>(Money::kMaxRaw / Money::kScale);
    const QStringList units = box == txtGHMO ? QStringList{QStringLiteral("g")} : QStringList{};
    const std::optional<double> v = basSub::ReadEntry(text, 0, top, why, units);
    if (!v) return std::nullopt;
    const std::optional<Money> m = Money::fromDoubleChecked(*v);
    if (!m && why) *why = basSub::RangeMsg(0, top);
    return m;
}

// A rice box shows its value rounded; the exact value written into it is
// kept beside the text and read back while the text is unchanged.
std::optional<Money> frmGenka::reading(const QLineEdit* box, QString* why) const {
    const QVariant exact = box->property("exactValue");
    if (exact.isValid() && box->property("exactText").toString() == box->text()) return exact.value<Money>();
    return typedValue(box, box->text(), why);
}

// A text the box refuses leaves the value it had.
Money frmGenka::boxValue(const QLineEdit* box) const {
    if (const std::optional<Money> v = reading(box, nullptr)) return *v;
    const QVariant exact = box->property("exactValue");
    return exact.isValid() ? exact.value<Money>() : Money();
}

void frmGenka::refuse(QLineEdit* box, const QString& why) {
    checking_ = true;
    Etext::ShowRefusal(box, why);
    checking_ = false;
}

void frmGenka::setBox(QLineEdit* box, Money v, const QString& canonical) {
    box->setText(v.toString());
    box->setText(canonical);
    box->setProperty("exactValue", QVariant::fromValue(v));
    box->setProperty("exactText", canonical);
}

Money frmGenka::KMFUE() const {
    return boxValue(txtGHFU);
}
Money frmGenka::KMTAN() const {
    return boxValue(txtGHTK);
}
Money frmGenka::KMWEI() const {
    return boxValue(txtGHMO);
}

void frmGenka::setKMFUE(Money v) {
    setBox(txtGHFU, v, canonFue(v));
}
void frmGenka::setKMTAN(Money v) {
    setBox(txtGHTK, v, canonTan(v));
}
void frmGenka::setKMWEI(Money v) {
    setBox(txtGHMO, v, canonWei(v));
}

void frmGenka::CalcGHTK() {
    GenkaRec r;
    basFile::GetGenkaCol(*VSFlexGrid1, r, 1);
    r.Shoku = 1;
    basGenka::CalcRiceCost(KMFUE(), KMWEI(), KMTAN(), r.KOME);
    basGenka::CalcTargetRate(r);
    basFile::SetGenkaCol(*VSFlexGrid1, r, 1, 1);
}

void frmGenka::afterEdit(int row, int col) {
    if (col != 1) return;
    GenkaRec r;
    basFile::GetGenkaCol(*VSFlexGrid1, r, 1);
    r.Shoku = 1;
    if (row == 3 || row == 5 || row == 15) basGenka::CalcTargetRate(r);
    int next = row;
    switch (row) {
    case 3:
        next = 5;
        break;
    case 5:
        next = 8;
        break;
    case 8:
        next = 15;
        break;
    case 15:
        next = 16;
        break;
    default:
        break;
    }
    basFile::SetGenkaCol(*VSFlexGrid1, r, 1, 1);
    VSFlexGrid1->setRowCol(next, 1);
}

void frmGenka::validate(QLineEdit* box) {
    QString why;
    const std::optional<Money> v = reading(box, &why);
    if (!v) {
        refuse(box, why);
        return;
    }
    const QString canonical = box == txtGHFU ? canonFue(*v) : box == txtGHMO ? canonWei(*v) : canonTan(*v);
    // A typed value is what the box then shows, as the user sees it.
    if (box->property("exactText").toString() != box->text()) {
        box->setProperty("exactValue", QVariant::fromValue(typedValue(box, canonical, nullptr).value_or(*v)));
        box->setProperty("exactText", canonical);
    }
    box->setText(canonical);
    CalcGHTK();
}

bool frmGenka::eventFilter(QObject* o, QEvent* e) {
    QLineEdit* box = qobject_cast<QLineEdit*>(o);
    if (box && (box == txtGHTK || box == txtGHMO || box == txtGHFU)) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                validate(box);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && !checking_) {
            if (reading(box, nullptr)) {
                validate(box);
            } else {
                // Refused once the focus has moved on to another control
                // of the window; not on a move to 取消, which hands
                // nothing back.
                Etext::CheckWhenFocusLeft(this, static_cast<QFocusEvent*>(e), box, [this, box] {
                    QString why;
                    if (checking_ || reading(box, &why)) return;
                    refuse(box, why);
                });
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void frmGenka::reject() {
    Tag = QStringLiteral("0");
    hide();
}

void frmGenka::closeEvent(QCloseEvent* e) {
    // The close box acts as "取消" and keeps the window for its opener.
    if (isVisible()) {
        Tag = QStringLiteral("0");
        hide();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
