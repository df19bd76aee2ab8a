/*
 * Builds a fixed-size dialog for the grade data of one ingredient line. The top row holds four
 * boxes (unit, price text, grade, maker), and the row below shows the head office's price, grade
 * and maker, read-only, for comparison. Callers fill both rows through the set accessors, may name
 * the item in the title with setTtl, show the dialog, check Tag and read the four own values back.
 * The constructor registers the four own boxes with a clsExtTexts wrapper, caps each one's length,
 * and then clears the wrapper's modified flag.
 */
#include "recipe/frmKikakuInp.h"

#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/clsEtext.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using basSub::PxRect;

// Creates a line edit at a design rectangle given in twips, converted by PxRect.
QLineEdit* box(QWidget* parent, const char* name, int l, int t, int w, int h) {
    return basSub::NewCtl<QLineEdit>(parent, name, PxRect(l, t, w, h));
}

// Creates a caption label at a twip rectangle with a fixed 9 pt font, whatever size the dialog's
// font has.
QLabel* label(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h,
              Qt::Alignment align) {
    auto* lb = new QLabel(text, parent);
    lb->setObjectName(QString::fromLatin1(name));
    QFont f = lb->font();
    f.setPointSizeF(9);
    lb->setFont(f);
    // Vertical centring is always added, so callers pass only the horizontal part of the
    // alignment.
    lb->setAlignment(align | Qt::AlignVCenter);
    lb->setGeometry(PxRect(l, t, w, h));
    return lb;
}
} // namespace

frmKikakuInp::frmKikakuInp(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmKikakuInp"));
    setWindowTitle(QStringLiteral("規格入力"));
    setFont(basSub::DesignFont());
    setFixedSize(basSub::Px(7170), basSub::Px(1710));

    label(this, "Label1_23", QStringLiteral("単位"), 120, 120, 615, 195, Qt::AlignHCenter);
    label(this, "Label1_24", QStringLiteral("価格"), 840, 120, 1155, 195, Qt::AlignHCenter);
    label(this, "Label1_25", QStringLiteral("規格"), 2100, 120, 2535, 195, Qt::AlignHCenter);
    label(this, "Label1_26", QStringLiteral("メーカー"), 4800, 120, 2055, 195, Qt::AlignHCenter);

    txtKtani = box(this, "txtKtani", 60, 360, 675, 330);
    txtKtanka = box(this, "txtKtanka", 840, 360, 1155, 330);
    // Prices read right-aligned, like the head-office price below them.
    txtKtanka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtKikaku = box(this, "txtKikaku", 2040, 360, 2655, 330);
    txtKmaker = box(this, "txtKmaker", 4800, 360, 2055, 330);

    lblHB = label(this, "lblHB", QStringLiteral("本部→"), 120, 840, 795, 195, Qt::AlignLeft);
    txtHKtanka = box(this, "txtHKtanka", 840, 780, 1155, 330);
    txtHKtanka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtHKikaku = box(this, "txtHKikaku", 2040, 780, 2655, 330);
    txtHKmaker = box(this, "txtHKmaker", 4800, 780, 2055, 330);
    // The head-office row is display only: the caller fills it through setHZrt, setHZrk and
    // setHZmk, and no getter returns it.
    for (QLineEdit* e : {txtHKtanka, txtHKikaku, txtHKmaker})
        e->setReadOnly(true);

    cmdOk = basSub::NewButton(this, "cmdOk", QStringLiteral("決定"), PxRect(4380, 1260, 1155, 375));
    cmdCancel = basSub::NewButton(this, "cmdCancel", QStringLiteral("取消"), PxRect(5700, 1260, 1155, 375));
    // The button handed "1" stands for 決定 and the one handed "0" for 取消; the opener tells the two
    // apart by Tag.
    basSub::HideWithTag(cmdOk, this, Tag, QStringLiteral("1"));
    basSub::HideWithTag(cmdCancel, this, Tag, QStringLiteral("0"));

    // Load: plain-text edit boxes, head-office row shown, unit shown only.
    etexts_ = std::make_unique<clsExtTexts>();
    // Each own box is paired with a column name of the ZAIRYOU table: SetMaxLen takes the box's
    // length limit from that column, e.g. txtKikaku from KIKAKU.
    const std::pair<QLineEdit*, const char*> widths[] = {
        {txtKikaku, "KIKAKU"}, {txtKtanka, "KTANKA"}, {txtKtani, "KTANI"}, {txtKmaker, "MAKER"}};
    for (const auto& [e, col] : widths) {
        // The boxes are registered in the order of this table, not in the order of the row on
        // screen.
        etexts_->Add(e, 0);
        basSub::SetMaxLen(e, QStringLiteral("ZAIRYOU"), QString::fromLatin1(col));
    }
    // Cleared after registration, so setting up the boxes does not count as an edit.
    etexts_->ClrModiFlag();
    // The head-office row is shown explicitly, even though the widgets were just created.
    for (QWidget* w : std::initializer_list<QWidget*>{lblHB, txtHKtanka, txtHKikaku, txtHKmaker})
        w->setVisible(true);
    // The unit can be put in by setZrn and read back by Zrn, but it cannot be typed.
    txtKtani->setReadOnly(true);
}

// Defined here, where clsExtTexts is a complete type, so that the unique_ptr can delete it.
frmKikakuInp::~frmKikakuInp() = default;

// The getters return the box text as it stands, with no parsing; an empty box gives an empty
// string.
QString frmKikakuInp::Zrk() const {
    return txtKikaku->text();
}
void frmKikakuInp::setZrk(const QString& t) {
    txtKikaku->setText(t);
}
QString frmKikakuInp::Zrt() const {
    return txtKtanka->text();
}
void frmKikakuInp::setZrt(const QString& t) {
    txtKtanka->setText(t);
}
QString frmKikakuInp::Zrn() const {
    return txtKtani->text();
}
void frmKikakuInp::setZrn(const QString& t) {
    txtKtani->setText(t);
}
QString frmKikakuInp::Zmk() const {
    return txtKmaker->text();
}
void frmKikakuInp::setZmk(const QString& t) {
    txtKmaker->setText(t);
}
void frmKikakuInp::setHZrk(const QString& t) {
    txtHKikaku->setText(t);
}
void frmKikakuInp::setHZrt(const QString& t) {
    txtHKtanka->setText(t);
}
void frmKikakuInp::setHZmk(const QString& t) {
    txtHKmaker->setText(t);
}
// Replaces the whole title each time, so only the last name shows; e.g. "X" gives "規格入力 [X]".
void frmKikakuInp::setTtl(const QString& name) {
    setWindowTitle(QStringLiteral("規格入力 [%1]").arg(name));
}

// Ignoring the event keeps the dialog open until 決定 or 取消 sets Tag.
void frmKikakuInp::closeEvent(QCloseEvent* e) {
    e->ignore();
}
