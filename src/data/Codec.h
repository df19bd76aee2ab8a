#pragma once
// The Japanese ANSI code page (CP932) of the settings file, market-price CSV
// files and layout files. 0x5C stays a backslash (shown as the yen sign).
#include <QByteArray>
#include <QString>

namespace Codec {
QString fromCp932(const QByteArray& bytes);
QByteArray toCp932(const QString& text);
// True when every character of the text has a CP932 form.
bool canEncodeCp932(const QString& text);
} // namespace Codec
