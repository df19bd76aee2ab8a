#pragma once
// Every value a query gives, as one text: rows and values joined by "|",
// for before/after comparisons of what is stored.
#include "data/Db.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

inline QString storedRows(const QString& sql, const QVariantList& args = {}) {
    QSqlQuery q = Db::exec(sql, args);
    QStringList out;
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i).toString();
    return out.join(QLatin1Char('|'));
}
