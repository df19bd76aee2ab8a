#pragma once
// A program folder with the small fixture, a screen the calendar accepts,
// today fixed inside the fixture's recipes, no window links, scripted boxes.
#include "data/Db.h"
#include "data/Globals.h"
#include "support/Files.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <gtest/gtest.h>

struct CalEnv : ::testing::Test {
    ProgDir pd;
    QVector<int> kinds;
    explicit CalEnv(ProgDir::Db db = ProgDir::Db::Fixture) : pd(db) {}
    void SetUp() override {
        QDir().mkpath(gRpicDir);
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize(1280, 1024));
        Globals::setToday(QDate(2026, 1, 20)); // half month 16 to 31 January, all 14 days have recipes
        MsgBox::startScript();
        MsgBox::clearShown();
        kinds = TestEnv::recipeKinds();
    }
    void TearDown() override {
        WindowLinks::links() = {};
        basSub::SetScreenSizeForTest(QSize());
        Globals::setToday(QDate());
    }
    static int recipeOn(int kind, const QDate& d) {
        return Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID"),
                          {kind, d.toString(Qt::ISODate)})
            .toInt();
    }
    static int addNumbered(int kind, int spno, const QString& name) {
        Db::exec(QStringLiteral("INSERT INTO RECIPE (KIND, SPNO, NAME, PIC) VALUES (?, ?, ?, '')"),
                 {kind, spno, name});
        return static_cast<int>(Db::lastInsertId());
    }
    // A JPEG whose left half is red and right half blue.
    static void writeJpeg(const QString& path, QSize size = QSize(64, 32)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        QPainter p(&img);
        p.fillRect(QRect(size.width() / 2, 0, size.width() / 2, size.height()), Qt::blue);
        p.end();
        ASSERT_TRUE(img.save(path, "JPG", 90));
    }
};
