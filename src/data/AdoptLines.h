#pragma once
// Lines handed from the dish editor's 採用 to the next dish added to a recipe:
// a one-time hand-over. The count of pending lines (gAdoptCnt) is the size of
// the list; whoever consumes them empties it.
#include <QString>
#include <vector>

struct AdoptLine {
    int ZID = 0;
    short TEKAZU = 0;
    float WEI = 0;
    short WEI2 = 0;
    QString KIKAKU;
    QString KTANKA;
    QString KTANI;
    QString MAKER;
};

extern std::vector<AdoptLine> gAdoptLines;

// The dish editor's copy buffer: the lines of the last コピー in any dish
// editor, kept until the next コピー or the end of the program; 貼付 reads it
// without emptying it.
struct ZaiClip {
    int ZID = 0;
    float WEI = 0;
    short WEI2 = 0;
};

extern std::vector<ZaiClip> gZaiClip;
