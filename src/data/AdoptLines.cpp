/*
 * Holds the two shared lists the header declares; both start empty.
 */
#include "data/AdoptLines.h"

std::vector<AdoptLine> gAdoptLines;
std::vector<ZaiClip> gZaiClip;
