/*
 * Gives each report test a program folder built on the fixture database, with SetUp loading the
 * unit and summary tables, picking two recipe kinds and the gram unit, and starting the scripted
 * message box and desktop opener that TearDown stops. The add helpers insert rows straight into
 * SMASTER, ZMASTER, RECIPE, DISHORA and ZAIRYOU and return the new IDs, so a test can build data
 * of known values before it runs a report. Templates are installed only by tests that call
 * installTemplates.
 */
#pragma once
// A program folder with the small fixture, the unit cache and the shipped
// templates, and helpers that add recipes, ingredients and suppliers of
// known values on days the fixture does not use (2012).
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"
#include "ui/common/DesktopOpen.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

// One ingredient line for addRecipe. Lines with the same grp share one dish row, whose CNT comes
// from the first line of that group. An empty tmqts is stored as NULL.
struct LineSpec {
    int zid = 0;
    double kakaku = 0;
    QVariant qt = 10;
    QVariant qt2 = 1;
    int cnt = 1;
    int grp = 1;
    QString tmqts{};
    int stock = 1;
};

class ReportsWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed 5% tax rate keeps report totals predictable.
        gZeiRate = 0.05;
        basFile::LoadTani();
        basFile::LoadSyuBun();
        kind = TestEnv::recipeKinds().value(0);
        kind2 = TestEnv::recipeKinds().value(1);
        // ID of the unit row whose DTV is 'g:kg'. addIngredient uses it as TANI.
        gram = Db::scalar(QStringLiteral("SELECT ID FROM TKIND WHERE DTV = 'g:kg'")).toInt();
        MsgBox::startScript();
        DesktopOpen::startScript();
    }
    void TearDown() override {
        DesktopOpen::stopScript();
        MsgBox::stopScript();
    }

    // The shipped templates, written by the project's generator.
    void installTemplates() {
        // The tool path is taken relative to the test binary's folder. It gets the program folder
        // as its argument and must exit with code 0.
        const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/mktemplates"));
        ASSERT_EQ(QProcess::execute(tool, {prog.path()}), 0);
    }
    int addSupplier(const QString& name) {
        Db::exec(QStringLiteral("INSERT INTO SMASTER (NAME, ODR) VALUES (?, 0)"), {name});
        return int(Db::lastInsertId());
    }
    int addIngredient(const QString& pname, int supplier, int bunrui = 0, int iri = 0) {
        Db::exec(QStringLiteral("INSERT INTO ZMASTER (NAME, PNAME, SHIIRE, BUNRUI, TANI, TW, HAKI, BUDOM, IRI, KTYPE, "
                                "CAL, PROT) VALUES (?, ?, ?, ?, ?, 1, 0, 1, ?, 0, 100, 10)"),
                 {pname, pname, supplier, bunrui, gram, iri});
        return int(Db::lastInsertId());
    }
    // Dish rows are made in the order groups first appear, and ODR counts from 0 over all lines.
    // Lines with groups 1, 1, 2 give dish rows 1 and 2 and ODR values 0, 1 and 2.
    int addRecipe(int k, const QDate& day, const QVariant& qt, const QVariant& qt2, double urine,
                  const QVector<LineSpec>& lines) {
        Db::exec(QStringLiteral("INSERT INTO RECIPE (KIND, DATE, QT, QT2, URINE, NAME) VALUES (?, ?, ?, ?, ?, 'r')"),
                 {k, day.toString(Qt::ISODate), qt, qt2, urine});
        const int rid = int(Db::lastInsertId());
        QVector<int> groups;
        int odr = 0;
        for (const LineSpec& l : lines) {
            if (!groups.contains(l.grp)) {
                groups << l.grp;
                Db::exec(QStringLiteral("INSERT INTO DISHORA (RID, KID, RPTR, CNT) VALUES (?, 0, ?, ?)"),
                         {rid, l.grp, l.cnt});
            }
            Db::exec(QStringLiteral("INSERT INTO ZAIRYOU (RID, KID, ZID, RGRP, KAKAKU, QT, QT2, STOCK, TMQTS, ODR) "
                                    "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {rid, l.zid, l.grp, l.kakaku, l.qt, l.qt2, l.stock,
                      l.tmqts.isEmpty() ? QVariant() : QVariant(l.tmqts), odr++});
        }
        return rid;
    }

    // Each test gets its own program folder with the fixture database, built before SetUp runs.
    ProgDir prog{ProgDir::Db::Fixture};
    int kind = 0, kind2 = 0, gram = 0;
};
