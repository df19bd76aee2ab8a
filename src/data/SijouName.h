#pragma once
// Names of markets from the market code table "市況市場コード表.csv" in the
// program folder (CP932; items separated by commas or line ends, read in
// pairs of code and name; a name may stand in double quotes).
#include <QString>

namespace basFile {
// The name of the market with that code; "" when the table is missing or
// does not hold the code.
QString GetSijouName(int code);
} // namespace basFile
