#pragma once
// File names from the exchange server and the places they may go.
#include <QString>

namespace NetFiles {

// The path of name inside folder when name is a bare name with the extension
// (".jpg", ".xls"; letter case ignored) and the joined path stays inside the
// folder; empty otherwise.
QString SafeJoin(const QString& folder, const QString& name, const QString& ext);

// Copies src over dst through a temporary file beside dst, so dst is either
// the old or the whole new file.
bool CopyReplace(const QString& src, const QString& dst);

// The name a file travels under until it is whole on the server: its
// extension replaced by "$$$" ("SZDB7.MDB" -> "SZDB7.$$$"), a name no one
// fetches.
QString TempName(const QString& name);

// Where the download keeps the pictures as the server names them, so that a
// picture whose copy has the listed size is not fetched again; they are
// placed under the local names the merge gives them.
QString ReceivedPicDir();

} // namespace NetFiles
