#pragma once
// The transfer items of the head-office upload, without the window: what
// its buttons and its date picker do to them, the lines it shows and the
// checks before a run.
#include "exchange/core/TransferBuild.h"

#include <QDate>
#include <QString>
#include <QVector>

class NetTransItems {
  public:
    static constexpr int kMax = 500;
    // 追加 adds only below this count.
    static constexpr int kAddLimit = 499;

    const QVector<Exchange::TransItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // A new item of the kind from today to two weeks later; false at the limit.
    bool Add(int kind, const QDate& today);
    // Removes the item at its position in the list.
    void Del(int index);
    // Appends {kind, dt, one calendar month later (the month's last day when
    // it has no such day)}; false when the list is full.
    bool SetNdt(int kind, const QDate& dt);
    void Clear() { items_.clear(); }
    void SetSrc(int index, const QDate& d);
    void SetDst(int index, const QDate& d);
    // Destination dates of all items in order: from the picked date on,
    // consecutive days leaving out Sundays (the first keeps the picked date).
    void Renumber(const QDate& first);

    // The positions of the kind's items and their lines, in item order.
    QVector<int> Positions(int kind) const;
    QString LineText(int index) const;
    // "yyyy/mm/dd(aaa)" with the Japanese weekday, whatever the locale.
    static QString GetDateText(const QDate& d);

    // Two items of one kind with the same destination (or source) date.
    bool ChkDstDate() const;
    bool ChkSrcDate() const;

  private:
    QVector<Exchange::TransItem> items_;
};
