#include "masters/frmDishoraSub.h"

#include "data/Fields.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

namespace {

const QString kPlaceKey = QStringLiteral("DISMASTER2");

// A caption written downwards, one character a line.
QString vertical(const QString& s) {
    QString v;
    for (const QChar c : s)
        v += QString(c) + QLatin1Char('\n');
    return v;
}

QString numberText(float v) {
    return QString::number(static_cast<double>(v));
}

// The batch amount in kg and its trays: no negative amounts, and no more
// than the single-precision columns keep to the tenth.
constexpr double kWppMax = 99999;
constexpr double kNpMax = 99999;

// The amount typed into one of the two boxes, read whole; "kg" may follow
// the batch amount, as the caption beside it reads.
std::optional<double> readAmount(const QString& t, double hi, const QStringList& suffixes, QString* why) {
    return basSub::ReadEntry(t, 0, hi, why, suffixes);
}

// The refusal names the box and its range.
QString refusal(const QString& box, const QString& t, double hi, const QStringList& suffixes) {
    QString why;
    if (readAmount(t, hi, suffixes, &why)) return QString();
    const QString range = QStringLiteral("(0 ～ %1)").arg(QString::number(hi, 'f', 0));
    if (why == basSub::kNotNumberMsg)
        return QStringLiteral("%1には数値を入力してください。%2").arg(box, range);
    return QStringLiteral("%1の値が範囲を超えています。%2").arg(box, range);
}

const QString kWppName = QStringLiteral("分量(kg)");
const QString kNpName = QStringLiteral("パット");
const QStringList kWppSuffix{QStringLiteral("kg")};

} // namespace

frmDishoraSub::frmDishoraSub(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmDishoraSub"), QStringLiteral("献立2"),
                        QSize(Px(12570), Px(8520)));
    const char* caps[4] = {"作り方", "出来上り", "アドバイス", "組み合せ"};
    const QRect capRects[4] = {PxRect(120, 240, 375, 1095), PxRect(120, 3960, 375, 975),
                               PxRect(120, 6240, 375, 1215), PxRect(5760, 6240, 375, 1215)};
    for (int k = 0; k < 4; ++k) {
        txtLabel[k] = NewCtl<QLabel>(this, "txtLabel", capRects[k], vertical(QString::fromUtf8(caps[k])));
        txtLabel[k]->setProperty("Index", k);
        txtLabel[k]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    txtMake = NewCtl<QPlainTextEdit>(this, "txtMake", PxRect(480, 120, 6975, 3615));
    LEAD1 = NewCtl<PictureHolder>(this, "LEAD1", PxRect(7800, 120, 4575, 3615));
    cmdPic = NewButton(this, "cmdPic", QStringLiteral("画像取込"), PxRect(9600, 3960, 1335, 375));
    cmdPicDel = NewButton(this, "cmdPicDel", QStringLiteral("画像消去"), PxRect(11040, 3960, 1335, 375));
    txtDeki = NewCtl<QPlainTextEdit>(this, "txtDeki", PxRect(480, 3960, 6975, 2175));
    Label1[0] = NewCtl<QLabel>(this, "Label1", PxRect(8040, 4620, 615, 255), QStringLiteral("分量"));
    txtWpp = NewCtl<QLineEdit>(this, "txtWpp", PxRect(8640, 4560, 735, 330));
    Label1[1] = NewCtl<QLabel>(this, "Label1", PxRect(9360, 4620, 615, 375), QStringLiteral("kg ("));
    txtNp = NewCtl<QLineEdit>(this, "txtNp", PxRect(9840, 4560, 735, 330));
    Label1[2] = NewCtl<QLabel>(this, "Label1", PxRect(10560, 4620, 855, 255), QStringLiteral("パット)"));
    for (int k = 0; k < 3; ++k)
        Label1[k]->setProperty("Index", k);
    for (QLineEdit* t : {txtWpp, txtNp})
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtAdv = NewCtl<QPlainTextEdit>(this, "txtAdv", PxRect(480, 6240, 4935, 2175));
    txtKumi = NewCtl<QPlainTextEdit>(this, "txtKumi", PxRect(6120, 6240, 4695, 2175));
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("取消"), PxRect(11160, 7200, 1095, 495));
    cmdClose = NewButton(this, "cmdClose", QStringLiteral("決定"), PxRect(11160, 7800, 1095, 495));

    ext_ = std::make_unique<clsExtTexts>();
    for (QPlainTextEdit* t : {txtMake, txtDeki, txtAdv, txtKumi})
        ext_->Add(t, 1);
    // The two amounts keep their text as typed (mode 0) and are checked as
    // numbers of their own range.
    ext_->Add(txtWpp, 0)->Checker = [](const QString& t) {
        return refusal(kWppName, t, kWppMax, kWppSuffix);
    };
    ext_->Add(txtNp, 0)->Checker = [](const QString& t) { return refusal(kNpName, t, kNpMax, {}); };
    basSub::SetFont(this);
    // The captions keep their design heights: the type shrinks until every
    // character shows.
    for (QLabel* l : txtLabel) {
        QFont f = l->font();
        const int lines = static_cast<int>(l->text().count(QLatin1Char('\n')));
        while (f.pointSizeF() > 6 && QFontMetrics(f).lineSpacing() * lines > l->height())
            f.setPointSizeF(f.pointSizeF() - 0.5);
        l->setFont(f);
    }
    basSub::LoadWinPos(kPlaceKey, this);

    connect(cmdClose, &QPushButton::clicked, this, [this] { hidePage(); });
    // 取消 takes nothing back, so an amount it leaves behind is not checked.
    Etext::SetCausesValidation(cmdCancel, false);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        ClrModiFlag();
        done(QDialog::Accepted);
    });
    connect(cmdPic, &QPushButton::clicked, this, [this] {
        // The holder keeps its picture unless a file really loaded.
        if (LEAD1->importPicture(this, QStringLiteral("画像読み込み")) == PictureHolder::Import::Loaded) picModi_ = true;
    });
    connect(cmdPicDel, &QPushButton::clicked, this, [this] {
        LEAD1->clear();
        picModi_ = true;
    });
}

frmDishoraSub::~frmDishoraSub() = default;

QString frmDishoraSub::Make() const {
    return txtMake->toPlainText();
}
void frmDishoraSub::setMake(const QString& s) {
    txtMake->setPlainText(s);
}
QString frmDishoraSub::Kumi() const {
    return txtKumi->toPlainText();
}
void frmDishoraSub::setKumi(const QString& s) {
    txtKumi->setPlainText(s);
}
QString frmDishoraSub::Adv() const {
    return txtAdv->toPlainText();
}
void frmDishoraSub::setAdv(const QString& s) {
    txtAdv->setPlainText(s);
}
QString frmDishoraSub::Deki() const {
    return txtDeki->toPlainText();
}
void frmDishoraSub::setDeki(const QString& s) {
    txtDeki->setPlainText(s);
}
// The amounts as typed; a text the boxes refuse gives the amount handed in.
float frmDishoraSub::Wpp() const {
    const std::optional<double> v = readAmount(txtWpp->text(), kWppMax, kWppSuffix, nullptr);
    return v ? static_cast<float>(*v) : wpp_;
}
void frmDishoraSub::setWpp(float v) {
    wpp_ = v;
    txtWpp->setText(numberText(v));
}
float frmDishoraSub::Np() const {
    const std::optional<double> v = readAmount(txtNp->text(), kNpMax, {}, nullptr);
    return v ? static_cast<float>(*v) : np_;
}
void frmDishoraSub::setNp(float v) {
    np_ = v;
    txtNp->setText(numberText(v));
}
QImage frmDishoraSub::BMP() const {
    return LEAD1->image();
}
void frmDishoraSub::setBMP(const QImage& img) {
    LEAD1->setImage(img);
}

bool frmDishoraSub::ModiFlag() const {
    return picModi_ || ext_->ModiFlag();
}

void frmDishoraSub::ClrModiFlag() {
    ext_->ClrModiFlag();
    picModi_ = false;
}

// 決定, 取消 and the close box only hide the page. 決定 and the close box
// hand the amounts back: one the page refuses keeps the page open with the
// focus in its box.
void frmDishoraSub::hidePage() {
    if (!ext_->CheckAll()) return;
    done(QDialog::Accepted);
}

void frmDishoraSub::reject() {
    hidePage();
}

void frmDishoraSub::done(int r) {
    basSub::SaveWinPos(kPlaceKey, this);
    QDialog::done(r);
}
