#pragma once
// In-memory records of ingredients, recipe lines and dish rows. Plain values:
// copying a record copies every field. Loaded texts are never null (a Null
// column reads as ""), loaded numbers never null (a Null column reads as 0).
#include "data/Money.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Order of the 17 nutrients per 100 g: the order of the ZMASTER columns read,
// of every nutrient array and of every nutrient column shown.
namespace Eiyou {
enum Index : int {
    CAL = 0,
    PROT,
    OIL,
    HC,
    Na,
    Ka,
    Ca,
    P,
    Fe,
    VA,
    VD,
    VB1,
    VB2,
    VC,
    COL,
    Fb,
    NaCl,
};
} // namespace Eiyou
using EiyouIndex = Eiyou::Index;
inline constexpr int kEiyouCount = 17;
// ZMASTER column names in EiyouIndex order.
inline constexpr std::array<const char*, kEiyouCount> kEiyouColumns = {
    "CAL", "PROT", "OIL", "HC",  "Na", "Ka",  "Ca", "P",   "Fe",
    "VA",  "VD",   "VB1", "VB2", "VC", "COL", "Fb", "NaCl"};
// One ingredient's stored nutrient values; nullopt = no value (shown blank,
// counted as 0).
using EiyouValues = std::array<std::optional<double>, kEiyouCount>;
// Nutrient totals (always a number).
using EiyouTotals = std::array<double, kEiyouCount>;

// One ingredient: master data from ZMASTER and, on a dish or a recipe line,
// its amount per person, the divisor of that amount and its handling count.
struct ZaiInfo {
    int ZID = 0;      // ZMASTER.ID
    QString NAME;     // ingredient name
    QString PNAME;    // print name
    QString KIKAKU;   // grade text
    QString KTANKA;   // price text of the grade
    QString KTANI;    // unit text of the grade
    QString MAKER;    // maker
    float WEI = 0;    // amount per person in the ingredient's unit
    short WEI2 = 0;   // divisor of WEI; 1 = none
    short HAKI = 0;   // waste rate in per cent
    short TANI = 0;   // unit code (TKIND id)
    Money TW;         // grams per unit
    Money KAKAKU;     // unit price
    Money KAKAKUW;    // reference amount of price kind 2
    Money TGSKYU;     // market price
    int SHIIRE = 0;   // supplier id (SMASTER), 0 = none
    short KTYPE = 0;  // price kind: 0 per kg/l, 1 per piece, 2 per KAKAKUW units
    short TEKAZU = 0; // handling count of the dish's ingredient line
    short STANI = 0;  // order unit code (TKIND id)
    int IRI = 0;      // count per order unit
    int BUNRUI = 0;   // ingredient class (ZKIND id)
    int NAIYOU = 0;   // content amount
    int SOURYOU = 0;  // total amount
    float FUE = 0;    // increase factor
    float BUDOM = 1;  // yield factor; never 0 once loaded
    int HID = 0;      // head-office id; 0 = a local row
    Money HKTANKA;    // head-office grade price
    QString HKIKAKU;  // head-office grade text
    QString HMAKER;   // head-office maker
};

// One ingredient line of a recipe with the data of the dish it belongs to.
// The lines of one dish group are contiguous and share KID and RGRP.
struct RecipeLine {
    int KID = 0;       // dish id (KMASTER)
    int ID = 0;        // ZAIRYOU row id
    int RGRP = 0;      // dish group number; 0 = none (older files)
    int STOCK = 0;     // 1 = ordered; any other value = not ordered
    QString SHIKOMI;   // dish master's preparation text
    QString TOUJITSU;  // dish master's same-day text
    Money KAKAKU;      // price stored with the line
    QString NAME;      // dish name
    QString PNAME;     // dish print name
    ZaiInfo Zai;       // the line's ingredient
    QString SiireName; // supplier name of Zai.SHIIRE
    int TEKAZU = 0;    // handling count of the line
    int KBunrui = 0;   // dish class (KKIND id)
    Money GrpWei;      // weight of the group's lines
    Money GrpWeiP;     // weight of the group's per-piece lines
    Money GrpGenka;    // cost of the group's lines
    Money GrpGenkaP;   // cost of the group's per-piece lines
    Money SUMWF;       // serving weight of the group; 0 = not set
    QString TMQTS;     // typed order quantity; "" = computed
    int CNT = 0;       // pieces per serving of the group
    QString SZNAME;    // group's name on the work sheet; "" = dish PNAME
    QString SKSJ;      // preparation instruction
    QString BASYO;     // storage mark, room temperature
    QString BASYOI;    // storage mark, frozen
    QString BASYOC;    // storage mark, refrigerated
    QString YOUKI;     // further work-sheet text
    QString SHIYOU;    // used-amount text; "" = computed
    QString SKM;       // preparation text of the line
    QString ZAIKO;     // stock count text
    int InfoFlg = 0;   // 1: dish has a method text; 2: its picture exists
    int FLG = 0;       // 1: contains seasonings; 2: count specified
    QString MAKE;      // own method text; "" = the master's
    QString DEKI;      // own finish text
    QString KUMI;      // own combination text
    QString ADVI;      // own advice text
    float KWPP = 0;    // own amount in kg; 0 = the master's
    float KNP = 0;     // own number of trays; 0 = the master's
    QString ShikomiR;  // own preparation text; "" = SHIKOMI applies
    QString ToujitsuR; // own same-day text; "" = TOUJITSU applies
    Money HKAKAKU;     // head-office price of the line
    uint8_t KFLG = 0;  // flags of the dish's main class (KKIND2.FLG)
};

// One DISHORA row: what a recipe changes about one of its dish groups.
struct DishoraRow {
    int ID = 0;
    int RID = 0;  // recipe
    int KID = 0;  // dish
    int RPTR = 0; // group number (RGRP)
    QString SZNAME;
    Money SUMWF;
    QString MAKE;
    QString DEKI;
    QString KUMI;
    QString ADVI;
    float KWPP = 0;
    int KNP = 0; // stored as a whole number
    int CNT = 0;
    int FLG = 0;
    QString SHIKOMI;  // RecipeLine::ShikomiR
    QString TOUJITSU; // RecipeLine::ToujitsuR
};

using ZaiInfoList = std::vector<ZaiInfo>;
using RecipeLines = std::vector<RecipeLine>;
