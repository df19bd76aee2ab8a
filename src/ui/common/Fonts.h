#pragma once
// The Japanese font names of the original screens do not exist here; they are
// mapped once to the IPA fonts so that text keeps its look and stays
// extractable from printed PDF files.
namespace Fonts {
void installSubstitutions();
}
