// A date box on a real X display, where the window system has a selection
// as well as a clipboard: the middle button pastes the selection.
#include "support/DateBoxWindow.h"
#include "support/XSession.h"

#include <QClipboard>
#include <QGuiApplication>

// Where the window system has a selection, the middle button pastes it
// through the same reading.
TEST_F(DateBox, TheMiddleButtonPastesTheSelectionThroughTheReading) {
    ASSERT_TRUE(XSession::unavailable().isEmpty()) << XSession::unavailable().toStdString();
    QClipboard* clip = QGuiApplication::clipboard();
    ASSERT_TRUE(clip->supportsSelection()) << "the X display has a selection";
    const struct {
        const char* selected;
        QDate want;
    } cases[] = {{"2027/1/5", QDate(2027, 1, 5)}, {"2026/2/30", QDate()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        box->setDate(kStart);
        clip->setText(QString::fromLatin1(c.selected), QClipboard::Selection);
        Beep::resetCount();
        QTest::mouseClick(window.windowHandle(), Qt::MiddleButton, Qt::NoModifier,
                          edit->mapTo(&window, QPoint(3, edit->height() / 2)));
        const QDate want = c.want.isValid() ? c.want : kStart;
        EXPECT_EQ(isoDay(box->date()), isoDay(want));
        EXPECT_EQ(edit->text().toStdString(), want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(Beep::count(), c.want.isValid() ? 0 : 1);
    }
}
