// Test entry: offscreen widgets, a private config folder, and one QApplication
// for every test program (widget tests need it; plain tests do not mind).
#include "support/TestEnv.h"
#include "ui/common/Translations.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv::isolateUserConfig();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Translations::installQtJapanese();
    QStandardPaths::setTestModeEnabled(true);
    TestEnv::installFatalThrow();
    return RUN_ALL_TESTS();
}
