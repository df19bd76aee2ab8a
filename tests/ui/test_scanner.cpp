// Scanning through SANE with its test backend ("test"), configured in a
// temporary folder of this test program.
#include "ui/common/Scanner.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// SANE reads the folder list once per process: every test here shares one
// folder and changes only the test backend's options, which it reads at
// each start.
QString saneConfigDir() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        writeText(dir.filePath("dll.conf"), "test\n");
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
    }
    return dir.path();
}

void testOptions(const QByteArray& opts) {
    writeText(saneConfigDir() + "/test.conf", opts + "resolution 50.0\nbr_x 80.0\nbr_y 100.0\n");
}

bool haveTestBackend() {
    saneConfigDir();
    for (const Scanner::Device& d : Scanner::saneDevices().devices)
        if (d.name == QStringLiteral("test:0")) return true;
    return false;
}

} // namespace

TEST(Scanner, OneFrameFromTheTestBackend) {
    testOptions("mode Gray\ndepth 8\n");
    if (!haveTestBackend()) GTEST_SKIP() << "the SANE test backend (libsane-test.so) is not installed";
    struct Case {
        const char* opts;
        QImage::Format format;
    } cases[] = {
        {"mode Gray\ndepth 8\ntest-picture \"Grid\"\n", QImage::Format_Grayscale8},
        {"mode Color\ndepth 8\nthree-pass false\ntest-picture \"Color pattern\"\n", QImage::Format_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opts);
        testOptions(c.opts);
        const Scanner::Scan s = Scanner::saneAcquire(QStringLiteral("test:0"));
        ASSERT_TRUE(s.ok()) << s.error.toStdString();
        EXPECT_EQ(s.image.format(), c.format);
        // 80 x 100 mm at 50 dpi.
        EXPECT_EQ(s.image.size(), QSize(157, 196));
        // A pattern, not an empty buffer: more than one colour.
        QSet<QRgb> colours;
        for (int y = 0; y < s.image.height(); y += 7)
            for (int x = 0; x < s.image.width(); x += 7)
                colours.insert(s.image.pixel(x, y));
        EXPECT_GT(colours.size(), 1);
    }
    // No name: the first device.
    testOptions("mode Gray\ndepth 8\n");
    EXPECT_TRUE(Scanner::saneAcquire(QString()).ok());
}

TEST(Scanner, FailuresGiveTheirReason) {
    testOptions("mode Gray\ndepth 8\n");
    if (!haveTestBackend()) GTEST_SKIP() << "the SANE test backend (libsane-test.so) is not installed";
    const Scanner::Scan unknown = Scanner::saneAcquire(QStringLiteral("test:9"));
    EXPECT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.image.isNull());
    EXPECT_FALSE(unknown.error.isEmpty());
    // 16-bit samples are not read.
    testOptions("mode Gray\ndepth 16\n");
    const Scanner::Scan deep = Scanner::saneAcquire(QStringLiteral("test:0"));
    EXPECT_TRUE(deep.image.isNull());
    EXPECT_TRUE(deep.error.startsWith(QStringLiteral("対応していない画像形式です")))
        << deep.error.toStdString();
}

// Without any backend there is no scanner. SANE keeps the folder of its first
// start, so this runs in a fresh process of its own.
TEST(Scanner, NoDevicesMeansNoScanner) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            QFile f(dir.filePath("dll.conf"));
            if (!f.open(QIODevice::WriteOnly)) std::_Exit(2);
            f.close();
            qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
            const Scanner::DeviceList l = Scanner::saneDevices();
            const Scanner::Scan s = Scanner::saneAcquire(QString());
            const bool ok = l.error.isEmpty() && l.devices.isEmpty() && s.image.isNull() &&
                            s.error == QStringLiteral("スキャナが見つかりません");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
