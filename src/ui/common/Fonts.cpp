#include "ui/common/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace Fonts {
namespace {
const struct {
    const char* from;
    const char* to;
} map[] = {
    {"FG丸ｺﾞｼｯｸ体Ca-M", "IPAPGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"ＭＳ 明朝", "IPAMincho"},        {"MS UI Gothic", "IPAPGothic"},
};
// Fonts only printed (the fixed dish card's), not offered for the screen.
const struct {
    const char* from;
    const char* to;
} printOnly[] = {
    {"HG丸ｺﾞｼｯｸM-PRO", "IPAPGothic"},
    {"Arial Black", "IPAPGothic"},
};
} // namespace

void installSubstitutions() {
    for (const auto& m : map)
        QFont::insertSubstitution(QString::fromUtf8(m.from), QString::fromUtf8(m.to));
    // Where the font itself is installed it is used as it is.
    const QStringList installed = QFontDatabase::families();
    for (const auto& m : printOnly)
        if (!installed.contains(QString::fromUtf8(m.from)))
            QFont::insertSubstitution(QString::fromUtf8(m.from), QString::fromUtf8(m.to));
}

QStringList screenFamilies() {
    const QStringList installed = QFontDatabase::families();
    QStringList out;
    for (const auto& m : map)
        if (installed.contains(QString::fromUtf8(m.to))) out << QString::fromUtf8(m.from);
    for (const QString& f : installed)
        if (!out.contains(f)) out << f;
    return out;
}
} // namespace Fonts
