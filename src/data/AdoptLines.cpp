#include "data/AdoptLines.h"

std::vector<AdoptLine> gAdoptLines;
