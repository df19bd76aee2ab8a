#include "data/IniFile.h"

#include "data/Codec.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace basMain {

namespace {

// Longest line read, in bytes; every value of the file fits many times over.
constexpr int kMaxIniLine = 1024;
// Most read of the file in all: room to step over overlong lines, yet a
// huge or endless file (a device, a damaged file) costs little.
constexpr qint64 kMaxIniRead = 8 * 1024 * 1024;

enum class Kind { Text, Pass, Int, Float, Rate };

struct Line {
    Kind kind;
    const char* key; // name in the secret store (passwords only)
    QString* text = nullptr;
    int* i32 = nullptr;
    float* f32 = nullptr;
};

// Lines 2 to 23 in file order; line 1 is the notice.
QVector<Line> lines() {
    return {
        {Kind::Text, nullptr, &gFontName},
        {Kind::Rate, nullptr},
        {Kind::Text, nullptr, &gShikyouHost},
        {Kind::Text, nullptr, &gShikyouID},
        {Kind::Pass, "ShikyouPass", &gShikyouPass},
        {Kind::Int, nullptr, nullptr, &gKSelMode},
        {Kind::Int, nullptr, nullptr, &gKijunWei},
        {Kind::Int, nullptr, nullptr, &gKijunNin},
        {Kind::Int, nullptr, nullptr, &gShijoCode},
        {Kind::Text, nullptr, &gNetHost},
        {Kind::Text, nullptr, &gNetID},
        {Kind::Pass, "NetPass", &gNetPass},
        {Kind::Float, nullptr, nullptr, nullptr, &gPriceMpl},
        {Kind::Int, nullptr, nullptr, &gKamaSize},
        {Kind::Text, nullptr, &gTestHost},
        {Kind::Text, nullptr, &gTestID},
        {Kind::Pass, "TestPass", &gTestPass},
        {Kind::Int, nullptr, nullptr, &gPassiveMode},
        {Kind::Text, nullptr, &gSqlServer},
        {Kind::Text, nullptr, &gSqlUser},
        {Kind::Pass, "SqlPass", &gSqlPass},
        {Kind::Text, nullptr, &gSqlDBName},
    };
}

// A plain decimal number with blanks around it, or nothing.
std::optional<double> number(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString s = t.trimmed();
    if (!re.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<int> int32(const QString& t) {
    const auto d = number(t);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d); // halves to even, as the conversion to a whole number does
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(r);
}

std::optional<float> float32(const QString& t) {
    const auto d = number(t);
    if (!d || std::fabs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*d);
}

// A number is written with one blank in front unless it is negative.
QString numText(const QString& digits) {
    return digits.startsWith('-') ? digits : ' ' + digits;
}

// A line break inside a value would shift every later line.
QString oneLine(const QString& s) {
    QString r = s;
    r.replace(QLatin1String("\r\n"), QLatin1String(" "));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

} // namespace

QString IniPath() {
    return QDir(gProgDir).filePath(kIniName);
}

void ReadIni() {
    gKijunWei = 10000;
    gKijunNin = 200;
    gShijoCode = 0;
    gKamaSize = 200;
    gPriceMpl = 1;
    gSqlServer.clear();
    gSqlUser.clear();
    gSqlPass.clear();
    gSqlDBName = QStringLiteral("VEXODB");

    const QMap<QString, QString> secrets = SecretStore::load(gProgDir);
    const auto ls = lines();
    for (const Line& l : ls)
        if (l.kind == Kind::Pass && secrets.contains(QString::fromLatin1(l.key)))
            *l.text = secrets.value(QString::fromLatin1(l.key));

    QFile f(IniPath());
    if (!f.open(QIODevice::ReadOnly)) return;
    // Only the 23 lines are read, from a bounded head of the file. Lines
    // split on the raw bytes, as no CP932 trail byte is a CR or LF.
    const int nLines = static_cast<int>(ls.size()) + 1;
    const QByteArray head = f.read(kMaxIniRead);
    QStringList rows;
    QList<bool> skip; // an overlong line keeps its default; the lines after it count
    for (qsizetype i = 0, start = 0; i <= head.size() && rows.size() < nLines; ++i) {
        if (i < head.size() && head[i] != '\r' && head[i] != '\n') continue;
        // The break after the last line ends that line; it does not start another.
        if (i == head.size() && start == i) break;
        // A line cut off by the bound is overlong too.
        const bool overlong = i - start > kMaxIniLine || (i == head.size() && head.size() == kMaxIniRead);
        rows << (overlong ? QString() : Codec::fromCp932(head.mid(start, i - start)));
        skip << overlong;
        if (i + 1 < head.size() && head[i] == '\r' && head[i + 1] == '\n') ++i;
        start = i + 1;
    }

    for (int n = 0; n < ls.size(); ++n) {
        const int row = n + 1; // row 0 is the notice, skipped whatever it says
        if (row >= rows.size()) break;
        if (skip[row]) continue;
        const QString& v = rows[row];
        const Line& l = ls[n];
        switch (l.kind) {
        case Kind::Text:
            *l.text = v;
            break;
        case Kind::Pass:
            // A password still in an older file wins; the next write moves it to the store.
            if (!v.isEmpty()) *l.text = v;
            break;
        case Kind::Int:
            if (const auto x = int32(v)) *l.i32 = *x;
            break;
        case Kind::Float:
            if (const auto x = float32(v)) *l.f32 = *x;
            break;
        case Kind::Rate:
            if (const auto m = Money::parse(v)) gZeiRate = m->toDouble();
            break;
        }
    }
}

bool WriteIni(QString* error) {
    const auto ls = lines();
    QMap<QString, QString> secrets;
    QByteArray out = Codec::toCp932(kIniNotice) + "\r\n";
    for (const Line& l : ls) {
        QString v;
        switch (l.kind) {
        case Kind::Text:
            v = oneLine(*l.text);
            // Written as "?", it would come back as another setting.
            if (!Codec::canEncodeCp932(v)) {
                if (error)
                    *error = QStringLiteral("設定ファイルに保存できない文字を含む設定があります。\n%1\n"
                                            "設定ファイルは書き換えませんでした。")
                                 .arg(v);
                return false;
            }
            break;
        case Kind::Pass:
            secrets.insert(QString::fromLatin1(l.key), *l.text);
            break;
        case Kind::Int:
            v = numText(QString::number(*l.i32));
            break;
        case Kind::Float: {
            // The shortest text that reads back as the same single.
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, *l.f32);
            v = numText(QString::fromLatin1(buf, static_cast<int>(r.ptr - buf)));
            break;
        }
        case Kind::Rate:
            v = numText(Money::fromDouble(gZeiRate).toString());
            break;
        }
        out += Codec::toCp932(v) + "\r\n";
    }

    // Passwords first: an older file's passwords are only dropped from it
    // once the store holds them.
    if (!SecretStore::save(gProgDir, secrets)) {
        if (error)
            *error = QStringLiteral("パスワードを保存できません。\n%1\n設定ファイルは書き換えませんでした。")
                         .arg(SecretStore::filePath());
        return false;
    }
    QSaveFile f(IniPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("設定ファイルを書き込めません。\n%1\n%2").arg(IniPath(), f.errorString());
        return false;
    }
    return true;
}

} // namespace basMain
