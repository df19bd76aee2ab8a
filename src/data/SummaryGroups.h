#pragma once
// The four summary groups (seasonings, sheets and cups, rice, miso soup and
// chopsticks) expanded to ingredient-class IDs, with their colours.
#include <QString>
#include <QVector>

using SyuGroup = int;

extern QVector<int> gSyuAgi, gSyuSheet, gSyuGohan, gSyuMiso;
extern int gAgiColor, gSheetColor, gGohanColor, gMisoColor;

namespace basFile {
QString GetSyuTblName(SyuGroup group);
void GetSyuList(SyuGroup group, QVector<int>& list);
void LoadSyuBun();
bool InList(int value, const QVector<int>& list);
int GetSyuColor(int zkindId);
bool IsAgi(int zkindId);
bool IsSheet(int zkindId);
bool IsGohan(int zkindId);
bool IsMiso(int zkindId);
} // namespace basFile
