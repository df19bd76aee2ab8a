#include "ui/common/Fonts.h"

#include <QFont>
#include <QString>

namespace Fonts {
void installSubstitutions() {
    const struct {
        const char* from;
        const char* to;
    } map[] = {
        {"FG丸ｺﾞｼｯｸ体Ca-M", "IPAPGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},      {"ＭＳ 明朝", "IPAMincho"},        {"MS UI Gothic", "IPAPGothic"},
    };
    for (const auto& m : map) QFont::insertSubstitution(QString::fromUtf8(m.from), QString::fromUtf8(m.to));
}
} // namespace Fonts
