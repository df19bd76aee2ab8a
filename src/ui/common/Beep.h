#pragma once
// The one beep of the program. Tests silence it and count the beeps.
namespace Beep {

void beep();
// While silenced no sound is made; beeps are counted either way.
void setSilent(bool silent);
int count();
void resetCount();

} // namespace Beep
