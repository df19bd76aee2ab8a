/*
 * Sets up the exchange tests' data and files. The constructor sets the store-side transfer
 * globals, then adds an ingredient priced 300, a dish that uses 50 of it with the picture K7.jpg,
 * and a kind-A recipe of that dish on kSrc. prepareUpload adds kind B's recipe and writes the
 * pictures and the kSrc workbooks. publishTo builds kind A's transfer from kSrc to kDst and copies
 * its output, the pictures and the kDst workbooks into a folder.
 */
#include "support/NetScene.h"

#include "data/Db.h"
#include "data/Globals.h"
#include "exchange/core/TransferBuild.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>

using namespace ExFix;

NetScene::NetScene(const QString& picName) : recipePicName(picName) {
    gMiseNo = 7;
    gTransFile = QStringLiteral("SZDB7.MDB");
    gTransPath = QDir(gSubDBDir).filePath(gTransFile);
    w.useHo();
    z1 = AddZai(Zai("人参").Price(Money::fromInt(300)));
    d1 = AddDish("肉じゃが", {{z1, 50}}, "K7.jpg");
    r1 = AddRecipe(w.codes.kindA, kSrc, {d1}, recipePicName);
    // Kind B's NAME2 becomes the character that begins the second workbook's name in prepareUpload
    // and publishTo.
    Db::exec(QStringLiteral("UPDATE RKIND SET NAME2 = '和' WHERE ID = ?"), {w.codes.kindB});
    w.useStore();
}

void NetScene::prepareUpload() {
    w.useHo();
    AddRecipe(w.codes.kindB, kSrc, {d1}, "");
    writeFile(QDir(gRpicDir).filePath(recipePicName), recipePic);
    writeFile(QDir(gKpicDir).filePath("K7.jpg"), dishPic);
    writeFile(QDir(gProgDir).filePath("A260302.xls"), "book A");
    writeFile(QDir(gProgDir).filePath(QStringLiteral("和260302.xls")), "book 和");
}

QByteArray NetScene::publishTo(const QString& folder) {
    const QDir to(folder);
    w.useHo();
    Exchange::BuildOutput bo;
    EXPECT_TRUE(Exchange::BuildTransfer({{w.codes.kindA, kSrc, kDst}}, bo).ok());
    const QByteArray published = readFile(gSubDBPath);
    EXPECT_FALSE(published.isEmpty());
    writeFile(to.filePath("SUBDB.MDB"), published);
    // The build's output is moved into the folder rather than left at gSubDBPath.
    QFile::remove(gSubDBPath);
    writeFile(to.filePath(recipePicName), recipePic);
    writeFile(to.filePath("K7.jpg"), dishPic);
    writeFile(to.filePath("A260406.xls"), "book A");
    writeFile(to.filePath(QStringLiteral("和260406.xls")), "book 和");
    w.useStore();
    return published;
}
