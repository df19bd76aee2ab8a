#include "ui/common/frmInput.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Twips of the design to pixels.
int px(int twips) {
    return (twips + 7) / 15;
}
} // namespace

frmInput::frmInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(11.25);
    setFont(f);
    setFixedSize(px(6045), px(1605));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px(180), px(120), px(4335), px(735));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(px(180), px(1020), px(4335), px(375));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(px(4680), px(120), px(1215), px(375));
    OKButton->setAutoDefault(false);

    CancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(px(4680), px(600), px(1215), px(375));
    CancelButton->setAutoDefault(false);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        Tag = QStringLiteral("1");
        hide();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { hide(); });
}

// Escape works as the cancel button.
void frmInput::reject() {
    hide();
}

// The close box gives the opener the cancel outcome.
void frmInput::closeEvent(QCloseEvent* e) {
    Tag = QStringLiteral("0");
    e->accept();
}
