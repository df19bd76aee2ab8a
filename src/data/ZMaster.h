#pragma once
// One row of the ingredient master (ZMASTER) as the ingredient editor reads
// and writes it, with its load, save and copy. Every value is bound; a value
// that does not fit its column is found by Check before anything is written.
#include "data/Money.h"
#include "data/Records.h"

#include <QDate>
#include <QString>
#include <optional>

struct ZMasterRow {
    QString NAME;
    QString PNAME;
    // Class and units as stored; nullopt keeps a Null.
    std::optional<int> BUNRUI;
    std::optional<int> TANI;
    std::optional<int> STANI;
    // Whole-number columns are carried as typed numbers; Check tells when one
    // does not fit its column (rounded halves to even on write).
    double HAKI = 0;
    double TBL = 0;
    double KAKAKUW = 0;
    double IRI = 0;
    double NAIYOU = 0;
    double SOURYOU = 0;
    int KTYPE = 0;
    QString KIKAKU;
    QString KTANKA;
    QString KTANI;
    QString MAKER;
    QString CODE;
    QString SCODE;
    Money TW;
    Money KAKAKU;
    Money SIKYOU;
    Money FUE;
    float BUDOM = 0;
    QDate SKDATE;    // invalid = Null
    int SHIIRE = -1; // -1: no supplier (Null is read as -1)
    bool NETP = false;
    EiyouValues eiyou{};
    int BCOLOR = 0;
    // Head-office values the editor keeps as loaded (0 and "" for a new row).
    Money HKAKAKU;
    Money HKTANKA;
    QString HKIKAKU;
    QString HMAKER;
    int HID2 = 0;
};

namespace basZMaster {

// A value that does not fit its column.
struct Problem {
    QString column;
    bool tooLong = false; // a text longer than the column
    int width = 0;        // the column's width for texts
    bool number = false;  // a number out of its column's range
    QString message;      // the row writer's refusal, naming the box
};

// The row of id; nullopt when there is none.
std::optional<ZMasterRow> Load(int id);
// The first value that cannot be stored, or nullopt.
std::optional<Problem> Check(const ZMasterRow& r);
// Overwrites row curCode, or adds a row when curCode is -1 or has no row.
// HID becomes Null. Returns the saved row's ID. Throws the row writer's
// DbError (nothing written) when Check finds a problem.
int Save(const ZMasterRow& r, int curCode);
// Adds a copy of row id (every column but ID; NAME with "[Copy]" appended,
// ODR one more than the source's). Returns the new ID, nullopt when the
// source is gone. Throws DbError when the new name does not fit.
std::optional<int> Copy(int id);

} // namespace basZMaster
