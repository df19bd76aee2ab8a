#pragma once
// Ingredient records from the ingredient master (ZMASTER) and a dish's
// ingredient lines (KZMASTER); name tests and supplier names.
#include "data/Records.h"

#include <QString>
#include <QVector>
#include <optional>

namespace basFile {

// Fills every record from its ZMASTER row. specSw 0 also fills KIKAKU, KTANKA,
// KTANI and MAKER; hoSw 0 also fills HID, HKTANKA, HKIKAKU and HMAKER.
// ZID, WEI, WEI2 and TEKAZU are never touched. A deleted ingredient (or ZID 0)
// gets placeholder values whatever the switches say.
void GetZMasterInfo(std::vector<ZaiInfo>& recs, int specSw, int hoSw);
// WEI, WEI2 and TEKAZU of every record from the dish's line of its ZID.
void GetKZMasterWei(int kid, std::vector<ZaiInfo>& recs);
// Ingredient ids of the dish's lines in display order.
void GetKZMasterList(int kid, QVector<int>& ids, int& count);

QString GetZMasterKikaku(int zid);
QString GetZMasterMaker(int zid);
QString GetZMasterKtanka(int zid);
QString GetZMasterKtani(int zid);

// ID of the first ingredient of that name; nullopt when none.
std::optional<int> GetZMasterID(const QString& name);
bool ExistKMasterName(const QString& name);
bool ExistSMasterName(const QString& name);
QString GetSMasterName(int sid);
QString GetSMasterName2(int sid);

} // namespace basFile
