#pragma once

namespace basMain {

// Fills the window links with the program's windows. Called once at start-up.
void FillWindowLinks();

} // namespace basMain
