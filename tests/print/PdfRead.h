/*
 * Runs poppler's command-line tools on a PDF file and turns their text output into values a test
 * can check: the words with their boxes and page index, one metadata field, or gtest expectations
 * on the font table. Each helper starts its own process through runTool and reads only its
 * standard output.
 */
#pragma once
// Reads a printed PDF back with poppler's tools.
#include "support/TestEnv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>

struct PdfWord {
    QString text;                  // NFKC
    double xMin, yMin, xMax, yMax; // points from the page's top-left corner
    int page;
};

// Waits at most TestEnv::kChildWaitMs and checks no exit status, so a missing tool or a slow run
// yields whatever output arrived, often an empty string, which callers see as no words or an empty
// field.
inline QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(TestEnv::kChildWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext -bbox writes its words as XML text.
inline QString unescapeXml(QString t) {
    // The replacements run in sequence with "&amp;" last, so "&amp;lt;" ends as the literal text
    // "&lt;" and is not turned into "<".
    t.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

inline QVector<PdfWord> pdfWords(const QString& pdf) {
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVector<PdfWord> out;
    // Starts at -1 so that the first "<page " line raises it to 0, which makes word pages
    // zero-based.
    int page = -1;
    // Matching is per line and takes the first <word> element on it; the attributes must appear in
    // exactly this order.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page "))) ++page;
        const auto m = word.match(line);
        if (m.hasMatch())
            out.append({unescapeXml(m.captured(5)).normalized(QString::NormalizationForm_KC),
                        m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble(), page});
    }
    return out;
}

inline QString pdfInfo(const QString& pdf, const QString& key) {
    for (const QString& line : runTool(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':'))) return line.mid(key.size() + 1).trimmed();
    return QString();
}

// Each font named is used, and every IPA font is embedded (a subset in
// Identity-H), so the paper looks as the preview does.
inline void expectIpaFontsEmbedded(const QString& pdf, const QStringList& names = {QStringLiteral("IPA")}) {
    const QString fonts = runTool(QStringLiteral("pdffonts"), {pdf});
    for (const QString& name : names)
        EXPECT_TRUE(fonts.contains(name)) << name.toStdString() << "\n" << fonts.toStdString();
    // In pdffonts output the encoding column is followed by the emb column, so "Identity-H" then
    // whitespace then "yes" means the IPA font is embedded with that encoding.
    static const QRegularExpression embedded(QStringLiteral("Identity-H\\s+yes"));
    for (const QString& line : fonts.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("IPA"))) {
            EXPECT_TRUE(line.contains(embedded)) << line.toStdString();
        }
    }
}
