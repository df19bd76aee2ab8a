// Test entry: offscreen widgets, a private config folder, and one QApplication
// for every test program (widget tests need it; plain tests do not mind).
#include "support/TestEnv.h"
#include "support/XSession.h"
#include "ui/common/Translations.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef DISHORA_TEST_XSERVER
    // This program's windows live on a private X display with a window
    // manager; listing its tests needs none.
    XSession x;
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    if (!listing) {
        if (x.start())
            XSession::setUnavailable(QString());
        else
            XSession::setUnavailable(x.why());
    }
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv::isolateUserConfig();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Translations::installQtJapanese();
    QStandardPaths::setTestModeEnabled(true);
    TestEnv::installFatalThrow();
    return RUN_ALL_TESTS();
}
