#pragma once
// The settings file "dishora.ini" beside the program.
namespace basMain {
void ReadIni();
void WriteIni();
} // namespace basMain
