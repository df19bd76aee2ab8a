#pragma once
// The Japanese font names of the original screens do not exist here; they are
// mapped once to the IPA fonts so that text keeps its look and stays
// extractable from printed PDF files.
#include <QStringList>

namespace Fonts {
void installSubstitutions();
// The fonts a user can choose for the screen: the original Japanese names
// that are mapped to an installed font here, then the installed families.
QStringList screenFamilies();
} // namespace Fonts
