#include "data/Codec.h"

#include <QTextCodec>

namespace Codec {
namespace {
QTextCodec* cp932() {
    static QTextCodec* c = QTextCodec::codecForName("CP932");
    if (!c) c = QTextCodec::codecForName("Windows-31J");
    return c;
}

// Characters that Linux input methods and other programs give in their JIS
// or Latin-1 form, while CP932 holds only the full-width form. Windows writes
// them as these; without the mapping they would become "?".
QString toCp932Forms(const QString& text) {
    QString s = text;
    for (QChar& c : s) {
        switch (c.unicode()) {
        case 0x301C:
            c = QChar(0xFF5E);
            break; // wave dash -> ～
        case 0x2016:
            c = QChar(0x2225);
            break; // double vertical line -> ∥
        case 0x2212:
            c = QChar(0xFF0D);
            break; // minus sign -> －
        case 0x2014:
            c = QChar(0x2015);
            break; // em dash -> ―
        case 0x00A2:
            c = QChar(0xFFE0);
            break; // ¢ -> ￠
        case 0x00A3:
            c = QChar(0xFFE1);
            break; // £ -> ￡
        case 0x00AC:
            c = QChar(0xFFE2);
            break; // ¬ -> ￢
        case 0x00A6:
            c = QChar(0xFFE4);
            break; // ¦ -> ￤
        default:
            break;
        }
    }
    return s;
}
} // namespace

QString fromCp932(const QByteArray& bytes) {
    return cp932()->toUnicode(bytes);
}
QByteArray toCp932(const QString& text) {
    return cp932()->fromUnicode(toCp932Forms(text));
}
bool canEncodeCp932(const QString& text) {
    return cp932()->canEncode(toCp932Forms(text));
}
} // namespace Codec
