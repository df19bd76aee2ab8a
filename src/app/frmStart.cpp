/*
 * Main start dialog: it lays out the artwork, the seal and four picture buttons, then, still
 * inside the constructor, applies the font, restores the window position and loads data while a
 * splash is shown. The settings button runs frmMent modally and then reapplies the font; the today
 * button runs frmToday and, when that hands back a date in its Tag, opens the two-week calendar at
 * it; the week button opens the calendar at its default half month; close accepts. done saves the
 * position under "STARTP", the same key the constructor loads.
 */
#include "app/frmStart.h"

#include "app/StartArt.h"
#include "app/frmMent.h"
#include "app/frmSplash.h"
#include "calendar/frmMenu2W.h"
#include "calendar/frmToday.h"
#include "data/Globals.h"
#include "data/MiseNo.h"
#include "data/SummaryGroups.h"
#include "ui/common/ButtonArt.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/WindowSetup.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// Design measures in pixels (15 twips = 1 px): 7845 x 5880 twips.
constexpr int kWidth = 523, kHeight = 392;
constexpr QSize kArtSize(338, 257); // 5070 x 3855 twips
constexpr QSize kSealSize(76, 76);

// Creates a button with a 32 px picture from ButtonArt and a face fitted to its caption.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, ButtonArt::Pic pic,
                        QRect geo) {
    auto* b = basSub::NewButton(parent, name, text, geo);
    b->setIcon(ButtonArt::icon(pic));
    b->setIconSize(QSize(32, 32));
    // The caption keeps a margin on the face whatever the screen font.
    ButtonArt::FitFace(b);
    return b;
}
} // namespace

frmStart::frmStart(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmStart"), QStringLiteral("ルパノ亭献立システム"),
                        QSize(kWidth, kHeight),
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(18, 22), kArtSize));
    Image1->setPixmap(StartArt::artwork(kArtSize));

    ImageHanko = new QLabel(this);
    ImageHanko->setObjectName(QStringLiteral("ImageHanko"));
    // The seal's top is 22 + 257 - 50 = 229, over the artwork's lowest 50 px, the same placement
    // relative to the art as on the splash.
    ImageHanko->setGeometry(QRect(QPoint(28, 22 + kArtSize.height() - 50), kSealSize));
    ImageHanko->setPixmap(StartArt::hanko(kSealSize));

    using ButtonPic = ButtonArt::Pic;
    cmdMent =
        makeButton(this, "cmdMent", QStringLiteral("各種設定"), ButtonPic::Settings, {372, 22, 136, 60});
    cmdToday =
        makeButton(this, "cmdToday", QStringLiteral("今日の献立"), ButtonPic::Today, {372, 92, 136, 60});
    cmdWeek =
        makeButton(this, "cmdWeek", QStringLiteral("2週間分の献立"), ButtonPic::Week, {372, 162, 136, 60});
    cmdEnd = makeButton(this, "cmdEnd", QStringLiteral("閉じる"), ButtonPic::End, {372, 316, 136, 56});
    connect(cmdToday, &QPushButton::clicked, this, &frmStart::openToday);
    // A lambda, because clicked's bool argument cannot be passed to OpenCalendar's QDate
    // parameter; the default invalid date opens today's half month.
    connect(cmdWeek, &QPushButton::clicked, this, [this] { OpenCalendar(); });
    connect(cmdEnd, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdMent, &QPushButton::clicked, this, [this] {
        {
            // The inner block destroys the settings window before the font is applied again.
            frmMent w(this);
            w.exec();
        }
        // A font chosen in the settings window shows at once.
        basSub::SetFont(this);
    });

    basSub::SetFont(this);
    basSub::LoadWinPos(QStringLiteral("STARTP"), this);
    basFile::LoadSyuBun();

    // No event loop runs yet, so repaint draws the splash at once; it stays up through the loads
    // below and is deleted before the start window is shown.
    auto* splash = new frmSplash(this);
    splash->show();
    splash->repaint();
    basMain::LoadMiseNo();
    basMain::SetTransFile();
    delete splash;
}

void frmStart::openToday() {
    QDate handed;
    {
        frmToday w(this);
        w.SetDate(Globals::today());
        w.exec();
        // The tag is read before the window is destroyed; an empty or non-ISO tag gives an invalid
        // date, and then no calendar opens.
        handed = QDate::fromString(w.Tag, Qt::ISODate);
    }
    // Today's view is gone before the calendar opens.
    if (handed.isValid()) OpenCalendar(handed);
}

void frmStart::OpenCalendar(const QDate& date) {
    frmMenu2W w(this);
    if (w.ScreenRefused()) {
        // The calendar has said why; the program ends through its normal shutdown.
        reject();
        return;
    }
    if (date.isValid())
        w.SetDate(date);
    else
        w.Init();
    w.exec();
}

void frmStart::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    basSub::PaintGrad(this, p);
}

void frmStart::done(int r) {
    // accept, reject and the close button all pass through done, so the position is saved however
    // the window closes.
    basSub::SaveWinPos(QStringLiteral("STARTP"), this);
    QDialog::done(r);
}
