#pragma once
// The head office's transfer database "SUBDB.MDB" (gSubDBPath): the chosen
// recipes moved to their destination dates with their dish groups, lines,
// dishes, dish ingredients and ingredients (and every always-published
// ingredient), whole copies of the code and small settings tables, every row
// carrying its head-office identifier in HID. Head-office prices and grade
// texts travel only in the H columns; suppliers never travel.
#include "data/Money.h"
#include "exchange/core/ExCommon.h"

#include <QDate>
#include <QPair>
#include <QVector>

namespace Exchange {

// One transfer item: the recipes of a kind on SrcDate go out dated DstDate.
struct TransItem {
    int KIND = 0;
    QDate SrcDate;
    QDate DstDate;
};

struct BuildOutput {
    // "PIC2,NAME" of every sent dish with a picture, in the order copied.
    QStringList dishPics;
    // Picture names of the sent recipes (bare names only).
    QStringList recipePics;
    // Arrangement-instruction workbooks that exist: local path, name on the
    // server (the kind's short name and the destination date).
    QVector<QPair<QString, QString>> workbooks;
};

// Checks the items (no two of one kind share a source date or a destination
// date) and builds the file. Progress shows "転送データの準備中". A failure
// leaves neither "SUBDB.MDB" nor "$$TEMP$$.MDB" behind.
Result BuildTransfer(const QVector<TransItem>& items, BuildOutput& out, const Progress& progress = {});

// m × amount with m the shortest decimal text of the multiplier (1.1, not
// 1.10000002), rounded to four decimals, halves to even.
Money MulShortest(Money amount, float multiplier);
} // namespace Exchange
