#pragma once
// What both dish recipe cards read of one dish: its dish-master row and its
// ingredient lines completed from the ingredient master.
#include "data/Records.h"

#include <QString>
#include <vector>

namespace DishCard {

struct Dish {
    bool found = false;
    QString PNAME, MAKE, DEKI, ADV, PIC2;
    float WPP = 0, NPR = 0;
    int KNO = 0, BUNRUI = 0, SEASON = 0, CUIS = 0;
};

Dish LoadDish(int id);
// The dish's lines in display order (at most as many as counted first), with
// ZID, WEI, WEI2 and the rest from the ingredient master.
std::vector<ZaiInfo> LoadLines(int id);
// prefix & "-" & the number, padded on the left with blanks to 5 characters.
QString NumberText(const QString& prefix, int number);
// The picture file of a dish, "" when the name is no bare name of a file in
// the dish picture folder.
QString PicturePath(const QString& pic2);

} // namespace DishCard
