#pragma once
// One statement prepared once and run many times with new bound values:
// the loaders that run one query per line use it.
#include "data/Db.h"

#include <QSqlError>
#include <QSqlQuery>

class PreparedQuery {
  public:
    PreparedQuery(const QSqlDatabase& db, const QString& sql) : q_(db), sql_(sql) {
        q_.setForwardOnly(true);
        if (!q_.prepare(sql)) throw Db::statementError(q_.lastError(), sql);
    }
    explicit PreparedQuery(const QString& sql) : PreparedQuery(Db::conn(), sql) {}

    QSqlQuery& run(const QVariantList& binds) {
        q_.finish();
        for (int i = 0; i < binds.size(); ++i)
            q_.bindValue(i, binds[i]);
        if (!q_.exec()) throw Db::statementError(q_.lastError(), sql_);
        return q_;
    }
    QSqlQuery& query() { return q_; }

  private:
    QSqlQuery q_;
    QString sql_;
};
