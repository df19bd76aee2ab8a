#pragma once
// The store's upload file "SZDB<n>.MDB" (gTransFile in SubDB, gTransPath):
// the store's prices, grade texts and suppliers of every ingredient that a
// line of an existing recipe uses, and the store's supplier names. Made
// anew at every store download from the database before the merge.
#include "exchange/core/ExCommon.h"

namespace Exchange {

inline const QString kNoWorkFile = QStringLiteral("作業ファイルが作成できません");

// Builds the file at gTransPath. Refused ("作業ファイルが作成できません") when
// the previous file cannot be removed; a failure leaves no file behind.
Result MakeSZDB();

} // namespace Exchange
