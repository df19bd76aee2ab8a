#pragma once
// The nine classification tables and their lookups.
#include <QString>
#include <QVector>
#include <cstdint>

using TblKind = int;

// Parallel arrays of one code table in display order (index 0 = first row).
struct CodeList {
    QVector<QString> names;
    QVector<int> ids;
    QVector<int> bun;
    QVector<int> colors;
    QVector<int> kama;
    QVector<int> flg; // the whole 32-bit KKIND2.FLG: editors change single bits
    int count() const { return names.size(); }
    void resize(int n);
};

namespace basFile {

QString GeTblName(TblKind kind);
// mode 1 gives KKIND2 names as "prefix:text".
void GetKindData(TblKind kind, int mode, CodeList& list);
// Rewrites the table to hold exactly the rows of the list, in its order
// (ID -1 adds a row). A row that was deleted elsewhere since the list was
// loaded is added again under its own ID. Runs in one transaction.
void SetKindData(TblKind kind, const CodeList& list);

QString GetKKind2Name(int kkindId);
int GetKKind2Kama(int kkindId);
uint8_t GetKKind2Flg(int kkindId);
QString GetKKind2Prfx(int kkindId);
QString GetZKindText(int zmasterId);
bool ExistZKind(int id);
bool ExistKKind(int id);
bool ExistSmbun(int smasterId);
void GetSeason(int id, QString& text, int& color);
void GetCuisine(int id, QString& text, int& color);

// RGB(r, g, b) as the system stores colours: red in the low byte.
constexpr int RGB(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

} // namespace basFile
