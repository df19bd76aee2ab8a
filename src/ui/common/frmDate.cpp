#include "ui/common/frmDate.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QPushButton>

namespace {
int px(int twips) {
    return (twips + 7) / 15;
}
} // namespace

frmDate::frmDate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDate"));
    setWindowTitle(QStringLiteral("日付入力"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(11.25);
    setFont(f);
    setFixedSize(px(4785), px(3255));

    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Japanese month and weekday names, in a size that fits the designed box.
    MonthView1->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    MonthView1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    QFont calFont = MonthView1->font();
    calFont.setPointSizeF(9);
    MonthView1->setFont(calFont);
    MonthView1->setGeometry(px(420), px(180), px(2700), px(2670));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(px(3420), px(180), px(1215), px(375));
    OKButton->setAutoDefault(false);

    CancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(px(3420), px(660), px(1215), px(375));
    CancelButton->setAutoDefault(false);
    QFont small = CancelButton->font();
    small.setPointSizeF(9);
    CancelButton->setFont(small);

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
    MonthView1->setSelectedDate(d);
    MonthView1->setCurrentPage(d.year(), d.month());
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
