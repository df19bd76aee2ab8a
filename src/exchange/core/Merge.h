#pragma once
// Merge of a received transfer database into the store's shared database.
// The head office's code tables replace the store's; recipes, dishes and
// ingredients are matched to their local copies through HID and overwritten
// or added; a received recipe's dish rows and lines, and a received dish's
// ingredient list, replace the local ones. Then received ingredients and
// dishes that repeat a name and class are folded into the kept row, a kind
// and day keeps one recipe, every line without a price (the received ones
// and any other) is priced from the store's ingredients and the store's kind
// renaming is applied. All of it runs in one transaction: a refused or failed
// merge leaves the store's database as it was. The purge of old head-office
// data follows the commit.
#include "exchange/core/ExCommon.h"

#include <QDate>
#include <QPair>
#include <QVector>
#include <functional>

namespace Exchange {

struct MergeOutput {
    // Pictures to place: the name on the server and the local name the
    // merged row now carries ("RH<head-office ID>.jpg", "KH<ID>[b|c].jpg"),
    // which no picture of the store's own rows can have.
    QVector<QPair<QString, QString>> recipePics;
    QVector<QPair<QString, QString>> dishPics;
    QDate firstDate; // earliest received recipe date (today without one)
    QDate cutoff;    // three months before it: the purge's cutoff
};

struct MergeOptions {
    bool purge = true; // run the purge after the commit
    // Called once the merge has committed, before the purge.
    std::function<void(const MergeOutput&)> committed;
};

// Merges the file at path (normally gSubDBPath) for the store gMiseNo.
// Progress: "データの格納中", "重複データの確認中", "価格の再計算中". Refused
// with a message when the file is not a sound transfer database (damaged,
// triggers or views, a table or column missing, a picture name that is not
// a bare ".jpg" name); Failed when a database step fails.
Result MergeReceived(const QString& path, MergeOutput& out, const Progress& progress = {},
                     const MergeOptions& options = {});

// The names the store later opens the head office's files under, read from
// the received database at path before its merge: the pictures its rows
// name (placed from the received copies of those names), and the kinds'
// short names that begin the workbooks' names ("和" of "和260406.xls").
// Empty where the file cannot be read.
struct ReceivedNames {
    QStringList pictures;
    QStringList kinds;
};
ReceivedNames NamesToOpen(const QString& path);

} // namespace Exchange
