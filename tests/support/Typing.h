#pragma once
// Text typed the ways a user types it: a key whose text is one whole
// character, as the keyboard layer sends it, and a commit of the input
// method (Japanese, full-width forms, characters outside the basic plane),
// which QTest::keyClicks cannot send.
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

inline void keyText(QWidget* w, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
}

inline void imeCommit(QWidget* w, const QString& text) {
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(w, &ev);
}
