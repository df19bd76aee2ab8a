#pragma once
// File names from the exchange server and the places they may go.
#include <QByteArray>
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

// A picture or workbook whose own structure shows it is not whole: a JPEG
// (it begins FF D8) whose segments end before its end-of-image marker
// (stray bytes between segments are skipped, as decoders do); a zip (xlsx;
// PK 03 04) without its end record, or whose central directory, or an
// entry of it or the local header an entry names, lies outside the file; a
// compound file (xls; D0 CF 11 E0 A1 B1 1A E1) that does not hold whole
// every sector its header and FAT use. A file whose structure points outside
// itself is cut: every offset, length and sector number it gives is checked
// against its size before it is read. Bytes of any other kind, and none,
// tell nothing and are never called cut.
bool LooksCut(const QByteArray& bytes);
// The same of a file; one that cannot be read is not whole either.
bool FileLooksCut(const QString& path);

// The name a cut file the server will not delete is moved to, so that no
// store fetches it: "R32.jpg" -> "R32.jpg.cut" (neither a picture nor a
// workbook by its name).
QString CutName(const QString& name);

} // namespace NetFiles
