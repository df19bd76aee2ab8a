#pragma once
// Market prices: the CSV files of the market-price server loaded into SKIDX,
// and every ingredient's market price, its date and its Tokyo price set from
// them. No widgets: the download window is only the progress target.
#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace basFile {

// Where the import and the update report what they are doing; each call
// shows its line at once (without running the event loop).
class ShikyouProgress {
  public:
    virtual ~ShikyouProgress() = default;
    virtual void DispMsg(const QString& text) = 0;
    virtual void DispMsg2(const QString& text) = 0;
};

// One quotation as a CSV line gives it.
struct ShikyouRow {
    QDate date;
    int scode = 0; // market
    QString sijou;
    int code = 0; // market item
    QString sanchi, takane, nakane;
    Money kakaku;
    float ryou = 0;
    std::optional<float> tanka, ttanka;
    QString toukyu, kaikyu, syousai;
};

// The row of one line after the two headings; nullopt for a line that is not
// used: fewer than 14 fields, no price above 0 in fields 11 to 13, a field 0
// that is not eight digits of a date, a field 3 that is not a whole number,
// or a number that does not fit its column.
std::optional<ShikyouRow> ParseShikyouLine(const QString& line);
// Lines of a file's text; CR LF, a lone CR and a lone LF each end a line.
QStringList SplitShikyouLines(const QString& text);

struct ShikyouResult {
    bool ok = true;        // false: the database refused; nothing was changed
    QString error;         // the database's reason when !ok
    QStringList unreadable; // files that could not be opened (passed over)
    int rows = 0;          // quotations added, or ingredients updated
};

// Appends the quotations of one file to SKIDX, in one transaction.
ShikyouResult ReadShikyouCsv(const QString& path);
// Empties SKIDX and loads every "*.csv" of ORIGIN, then MODIFY, of every
// market folder of "SEIKA-SHIJYO" in gShikyouDir, all in name order and in
// one transaction. Without any market folder SKIDX keeps its rows.
ShikyouResult ReadShikyou(ShikyouProgress& progress);
// Sets SKDATE, SIKYOU and TGSKYU of every ingredient whose market item code
// has quotations, in one transaction; the others keep theirs.
ShikyouResult UpdateShikyou(ShikyouProgress& progress);
// One quotation as the market-price view shows it.
struct ShikyouQuote {
    QDate date;
    QString sijou, sanchi, takane, nakane;
    Money kakaku;
    float ryou = 0;
    QString toukyu, kaikyu, syousai;
};

// The view's five rows for an ingredient: the cheapest and the dearest by
// unit price over all markets, then the first of Osaka, Tokyo and the local
// market (quotations without a unit price first, ties to the earlier date).
struct ShikyouView {
    bool found = false; // the ingredient exists
    bool local = false; // a local market is set: row 5 is labelled
    std::optional<ShikyouQuote> rows[5];
};
ShikyouView LoadShikyouView(int zid);

// The part of a path after its last "/" (all of it without one).
QString GetLastPath(const QString& path);

} // namespace basFile
