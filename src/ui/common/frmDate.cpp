#include "ui/common/frmDate.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QPushButton>

using basSub::NewButton;
using basSub::PxRect;

frmDate::frmDate(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmDate"), QStringLiteral("日付入力"),
                        QSize(basSub::Px(4785), basSub::Px(3255)));

    const QRect design = PxRect(420, 180, 2700, 2670);
    MonthView1 = basSub::NewMonthView(this, "MonthView1", design);
    // At least the size the month view needs, so the Saturday column does
    // not touch its edge.
    MonthView1->setGeometry(QRect(design.topLeft(), design.size().expandedTo(MonthView1->minimumSizeHint())));

    OKButton = NewButton(this, "OKButton", QStringLiteral("OK"), PxRect(3420, 180, 1215, 375));
    CancelButton = NewButton(this, "CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), PxRect(3420, 660, 1215, 375));
    QFont small = CancelButton->font();
    small.setPointSizeF(9);
    CancelButton->setFont(small);

    // Enter confirms (in the month view it accepts the day shown); a focused
    // button takes Enter itself.
    for (QPushButton* b : {OKButton, CancelButton})
        b->setAutoDefault(true);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &frmDate::ok);
    connect(CancelButton, &QPushButton::clicked, this, &frmDate::cancel);
    // A double-click on a day (or Enter) accepts that day.
    connect(MonthView1, &QCalendarWidget::activated, this, [this](const QDate& d) {
        MonthView1->setSelectedDate(d);
        ok();
    });
}

QDate frmDate::dt() const {
    return MonthView1->selectedDate();
}

void frmDate::setDt(const QDate& d) {
    basSub::ShowDay(MonthView1, d);
}

void frmDate::ok() {
    Tag = QStringLiteral("1");
    hide();
}

void frmDate::cancel() {
    Tag = QStringLiteral("0");
    hide();
}

void frmDate::reject() {
    cancel();
}

// The close box cancels and only hides, so the opener can still read Tag.
void frmDate::closeEvent(QCloseEvent* e) {
    e->ignore();
    cancel();
}
