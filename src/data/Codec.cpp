#include "data/Codec.h"

#include <QTextCodec>

namespace Codec {
namespace {
QTextCodec* cp932() {
    static QTextCodec* c = QTextCodec::codecForName("CP932");
    if (!c) c = QTextCodec::codecForName("Windows-31J");
    return c;
}
} // namespace

QString fromCp932(const QByteArray& bytes) { return cp932()->toUnicode(bytes); }
QByteArray toCp932(const QString& text) { return cp932()->fromUnicode(text); }
bool canEncodeCp932(const QString& text) { return cp932()->canEncode(text); }
} // namespace Codec
