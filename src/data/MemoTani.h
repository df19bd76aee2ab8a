#pragma once
// Calendar message, unit cache and the folders beside the program.
namespace basFile {
void LoadMemo();
void SaveMemo();
void LoadTani();
void MakePicDir();
void MakeSubDBDir();
} // namespace basFile
