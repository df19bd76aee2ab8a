#include "recipe/frmKikakuInp.h"

#include "ui/common/clsEtext.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int px(int twips) {
    return twips / 15;
}

QLineEdit* box(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(px(l), px(t), px(w), px(h));
    return e;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h,
              Qt::Alignment align) {
    auto* lb = new QLabel(text, parent);
    lb->setObjectName(name);
    QFont f = lb->font();
    f.setPointSizeF(9);
    lb->setFont(f);
    lb->setAlignment(align | Qt::AlignVCenter);
    lb->setGeometry(px(l), px(t), px(w), px(h));
    return lb;
}
} // namespace

frmKikakuInp::frmKikakuInp(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmKikakuInp"));
    setWindowTitle(QStringLiteral("規格入力"));
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(11.25);
    setFont(f);
    setFixedSize(px(7170), px(1710));

    label(this, QStringLiteral("Label1_23"), QStringLiteral("単位"), 120, 120, 615, 195, Qt::AlignHCenter);
    label(this, QStringLiteral("Label1_24"), QStringLiteral("価格"), 840, 120, 1155, 195, Qt::AlignHCenter);
    label(this, QStringLiteral("Label1_25"), QStringLiteral("規格"), 2100, 120, 2535, 195, Qt::AlignHCenter);
    label(this, QStringLiteral("Label1_26"), QStringLiteral("メーカー"), 4800, 120, 2055, 195,
          Qt::AlignHCenter);

    txtKtani = box(this, "txtKtani", 60, 360, 675, 330);
    txtKtanka = box(this, "txtKtanka", 840, 360, 1155, 330);
    txtKtanka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtKikaku = box(this, "txtKikaku", 2040, 360, 2655, 330);
    txtKmaker = box(this, "txtKmaker", 4800, 360, 2055, 330);

    lblHB = label(this, QStringLiteral("lblHB"), QStringLiteral("本部→"), 120, 840, 795, 195, Qt::AlignLeft);
    txtHKtanka = box(this, "txtHKtanka", 840, 780, 1155, 330);
    txtHKtanka->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtHKikaku = box(this, "txtHKikaku", 2040, 780, 2655, 330);
    txtHKmaker = box(this, "txtHKmaker", 4800, 780, 2055, 330);
    for (QLineEdit* e : {txtHKtanka, txtHKikaku, txtHKmaker})
        e->setReadOnly(true);

    cmdOk = new QPushButton(QStringLiteral("決定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(px(4380), px(1260), px(1155), px(375));
    cmdOk->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(5700), px(1260), px(1155), px(375));
    cmdCancel->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        Tag = QStringLiteral("1");
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Tag = QStringLiteral("0");
        hide();
    });

    // Load: plain-text edit boxes, head-office row shown, unit shown only.
    etexts_ = std::make_unique<clsExtTexts>();
    for (QLineEdit* e : {txtKikaku, txtKtanka, txtKtani, txtKmaker})
        etexts_->Add(e, 0);
    etexts_->ClrModiFlag();
    for (QWidget* w : std::initializer_list<QWidget*>{lblHB, txtHKtanka, txtHKikaku, txtHKmaker})
        w->setVisible(true);
    txtKtani->setReadOnly(true);
}

frmKikakuInp::~frmKikakuInp() = default;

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
void frmKikakuInp::setTtl(const QString& name) {
    setWindowTitle(QStringLiteral("規格入力 [%1]").arg(name));
}

void frmKikakuInp::closeEvent(QCloseEvent* e) {
    e->ignore();
}
