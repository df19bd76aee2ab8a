#include "ui/common/frmInput.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

using basSub::NewButton;
using basSub::NewCtl;
using basSub::PxRect;

frmInput::frmInput(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmInput"), QStringLiteral("ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ"),
                        QSize(basSub::Px(6045), basSub::Px(1605)));

    Label1 = NewCtl<QLabel>(this, "Label1", PxRect(180, 120, 4335, 735));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);

    Text1 = NewCtl<QLineEdit>(this, "Text1", PxRect(180, 1020, 4335, 375));

    OKButton = NewButton(this, "OKButton", QStringLiteral("OK"), PxRect(4680, 120, 1215, 375));
    CancelButton = NewButton(this, "CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), PxRect(4680, 600, 1215, 375));

    // Enter confirms, as in every small input box; a focused button takes
    // Enter itself, so Tab to ｷｬﾝｾﾙ and Enter cancels.
    for (QPushButton* b : {OKButton, CancelButton})
        b->setAutoDefault(true);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        const QString why = Check ? Check(Text1->text()) : QString();
        if (!why.isEmpty()) {
            MsgBox::show(why, Etext::kRangeTitle, QMessageBox::Ok, QMessageBox::Warning, this);
            Text1->setFocus(Qt::OtherFocusReason);
            Text1->selectAll();
            return;
        }
        Tag = QStringLiteral("1");
        hide();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { hide(); });
}

// The box opens with its preset selected, so what is typed replaces it.
void frmInput::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll();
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
