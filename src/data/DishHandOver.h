#pragma once
// What the dish editor is given for one dish group of a recipe, in its
// calling order, and what it hands back after 採用. Texts "" and amounts 0
// mean "the dish master's value applies".
#include <QString>
#include <vector>

// One line as the dish editor takes and returns it.
struct DishEditLine {
    int ZID = 0;
    float WEI = 0;
    int WEI2 = 0;
    int TEKAZU = 0;
};

struct DishHandOver {
    // Given only.
    float PersonWei = 0; // SetMode(2, PersonWei): the group's serving weight
    QString PrnStr;      // heading of the printed dish card
    int ShokuCnt = 0;    // the recipe's servings
    int KRV3 = 0;        // pieces per serving
    // Given and returned.
    int CurCode = -1; // the dish; -1 back = not in the dish master
    int AWmode = 0;   // dish flags: 1 調味料を含む, 2 個数指定
    std::vector<DishEditLine> Lines;
    QString MakeText, DekiText, KumiText, AdvText, Shikomi, Toujitsu;
    float Wpp = 0;
    float Np = 0;
};
