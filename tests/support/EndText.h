#pragma once
// Reading what the exchange windows said: the message boxes' texts, and the
// names under each heading of an end message.
#include "ui/common/MsgBox.h"

#include <QMap>
#include <QString>
#include <QStringList>

inline QStringList shownTexts() {
    QStringList out;
    for (const MsgBox::Shown& s : MsgBox::shownBoxes())
        out << s.text;
    return out;
}

// The names under each heading of an end message ("...:"), sorted: the
// server lists files in an order of its own.
inline QMap<QString, QStringList> groupsOf(const QString& text) {
    QMap<QString, QStringList> out;
    QString heading;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char(':'))) {
            heading = line;
            out[heading];
        } else if (!heading.isEmpty() && !line.isEmpty()) {
            out[heading] << line;
        }
    }
    for (QStringList& names : out)
        names.sort();
    return out;
}
