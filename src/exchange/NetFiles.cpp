#include "exchange/NetFiles.h"

#include "data/Globals.h"
#include "exchange/core/ExCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace NetFiles {

QString SafeJoin(const QString& folder, const QString& name, const QString& ext) {
    if (!Exchange::IsBareName(name, {ext})) return QString();
    const QString canon = QFileInfo(folder).canonicalFilePath();
    if (canon.isEmpty()) return QString();
    const QString path = QDir(canon).filePath(name);
    // The joined path's folder must be the folder itself.
    if (QFileInfo(path).absolutePath() != canon) return QString();
    return path;
}

bool CopyReplace(const QString& src, const QString& dst) {
    const QFileInfo d(dst);
    const QString temp = d.dir().filePath(QStringLiteral(".") + d.fileName() + QStringLiteral(".part"));
    QFile::remove(temp);
    if (!QFile::copy(src, temp)) return false;
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(dst).toStdString(), ec);
    if (ec) QFile::remove(temp);
    return !ec;
}

QString TempName(const QString& name) {
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    const bool ext = dot > name.lastIndexOf(QLatin1Char('/')) + 1;
    return (ext ? name.left(dot) : name) + QStringLiteral(".$$$");
}

QString ReceivedPicDir() {
    return QDir(gSubDBDir).filePath(QStringLiteral("recv"));
}

} // namespace NetFiles
