#pragma once
// A window holding a date box on 2026/12/14 and a text box beside it, shown
// and active, with the beep silenced and counted.
#include "ui/common/Beep.h"
#include "ui/common/DateBox.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <string>

inline std::string isoDay(const QDate& d) {
    return d.toString(Qt::ISODate).toStdString();
}

struct DateBox : ::testing::Test {
    void SetUp() override {
        auto* lay = new QVBoxLayout(&window);
        box = new basSub::DateBox(&window);
        other = new QLineEdit(&window);
        lay->addWidget(box);
        lay->addWidget(other);
        box->setDate(kStart);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(edit, nullptr);
        Beep::setSilent(true);
        Beep::resetCount();
    }
    void TearDown() override { Beep::setSilent(false); }

    // The box focused by a click into its text.
    void clickIn() {
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), box);
    }

    const QDate kStart{2026, 12, 14};
    QWidget window;
    QDateEdit* box = nullptr;
    QLineEdit* other = nullptr;
    QLineEdit* edit = nullptr;
};
