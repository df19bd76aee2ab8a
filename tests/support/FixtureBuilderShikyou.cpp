/*
 * Writes a market-price delivery of CP932 CSV files for tests. Each market gets an ORIGIN and a
 * MODIFY folder, and each folder gets `files` numbered files of `lines` quotations. One counter,
 * n, drives every generated value. It runs on across markets, folders and files rather than
 * restarting, so each file continues the cycle of items, dates, origins and prices where the
 * previous one stopped.
 */
#include "support/FixtureBuilder.h"

#include "data/Codec.h"

#include <QDir>
#include <QFile>
#include <QStringList>

void FixtureBuilder::writeShikyouDelivery(const QString& shikyouDir,
                                          const QVector<std::pair<QString, int>>& markets, int files, int lines,
                                          const QVector<int>& itemCodes) {
    const QDir root(QDir(shikyouDir).filePath(QStringLiteral("SEIKA-SHIJYO")));
    const QStringList origins = {QStringLiteral("産地千葉"), QStringLiteral("北海道"), QStringLiteral("熊本"),
                                 QStringLiteral("長野県")};
    int n = 0;
    for (const auto& [name, code] : markets) {
        for (const QString& part : {QStringLiteral("ORIGIN"), QStringLiteral("MODIFY")}) {
            const QString folder = root.filePath(name + QLatin1Char('/') + part);
            // mkpath creates SEIKA-SHIJYO, the market folder and the part folder in one call, and
            // succeeds if they already exist.
            QDir().mkpath(folder);
            for (int f = 0; f < files; ++f) {
                QString text = QStringLiteral("日付,市場コード,市場名,品目コード\r\n見出し2\r\n");
                for (int l = 0; l < lines; ++l, ++n) {
                    // With no item codes, items cycle through 1000..1499. Otherwise the given
                    // codes are taken in turn: with three codes, n = 5 picks itemCodes[2].
                    const int item = itemCodes.isEmpty() ? 1000 + n % 500 : itemCodes[n % itemCodes.size()];
                    // Days stay within 1..28, so every month built from 1 + n % 12 gives a valid
                    // date such as 20260305.
                    const int day = 1 + n % 28;
                    // High prices range over 800..3199, for example 800 + (10 * 37) % 2400 = 1170
                    // at n = 10. The two lower prices are high - 100 and high - 300, so they stay
                    // positive.
                    const int high = 800 + (n * 37) % 2400;
                    // Every twentieth quotation without a high price, every
                    // fiftieth without a quantity.
                    const QString takane = n % 20 == 7 ? QStringLiteral("0") : QString::number(high);
                    const QString ryou = n % 50 == 11 ? QString() : QString::number(1 + n % 10);
                    text += QStringLiteral("2026%1%2,%3,%4中央卸売,%5,,,,,,%6,,%7,%8,%9,%10,秀,%11,品目%12\r\n")
                                .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                .arg(day, 2, 10, QLatin1Char('0'))
                                .arg(code)
                                .arg(name)
                                .arg(item)
                                .arg(origins[n % origins.size()])
                                .arg(takane)
                                .arg(high - 100)
                                .arg(high - 300)
                                .arg(ryou)
                                .arg(n % 2 ? QStringLiteral("L") : QStringLiteral("2L"))
                                .arg(item);
                }
                // Files are named 01.csv, 02.csv and so on. A file that cannot be opened is
                // skipped without notice.
                QFile out(QDir(folder).filePath(QStringLiteral("%1.csv").arg(f + 1, 2, 10, QLatin1Char('0'))));
                if (out.open(QIODevice::WriteOnly)) out.write(Codec::toCp932(text));
            }
        }
    }
}
