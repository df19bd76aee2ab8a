// Writes a sample program folder to try the program on: a database with the
// sample kitchen of SampleTable (bento kinds and their targets, ingredients
// with nutrients, prices, grades and makers, dishes with their methods),
// about two months of recipes around a day (today unless given) and a few
// special orders, plate pictures in Rpic for the recipes of the weeks around
// that day, and the settings file with the sample's tax rate. A folder that
// already holds a database is left as it is.
#include "SampleWriter.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/Schema.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A plate with a meal on a wooden table; colours vary with the recipe.
QImage platePicture(int seed) {
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(150, 105, 65));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(125, 85, 50), 3));
    for (int y = 20; y < 480; y += 46)
        p.drawLine(0, y + (seed % 7), 640, y + 12 - (seed % 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(92, 62, 470, 380));
    p.setBrush(QColor(250, 250, 245));
    p.drawEllipse(QRectF(80, 50, 470, 380));
    p.setBrush(QColor(232, 232, 225));
    p.drawEllipse(QRectF(120, 82, 390, 316));
    // Rice, a main dish and two side dishes.
    p.setBrush(QColor(255, 255, 250));
    p.drawEllipse(QRectF(150, 120, 150, 120));
    const QColor mains[] = {QColor(170, 90, 40), QColor(200, 60, 40), QColor(210, 160, 60),
                            QColor(120, 70, 50)};
    p.setBrush(mains[seed % 4]);
    p.drawEllipse(QRectF(310, 120, 170, 140));
    const QColor sides[] = {QColor(60, 150, 60), QColor(240, 200, 60), QColor(230, 120, 40),
                            QColor(90, 170, 110), QColor(200, 80, 120)};
    p.setBrush(sides[seed % 5]);
    p.drawEllipse(QRectF(170, 260, 120, 100));
    p.setBrush(sides[(seed + 2) % 5]);
    p.drawEllipse(QRectF(320, 280, 130, 90));
    p.end();
    return img;
}

// Pictures for the recipes from a week before the day to a week after it;
// the other recipes name none. Returns the number of pictures written.
int writePictures(const QString& rpic, const QDate& day) {
    const QString from = day.addDays(-7).toString(Qt::ISODate), to = day.addDays(7).toString(Qt::ISODate);
    TransGuard g;
    Db::exec(QStringLiteral("UPDATE RECIPE SET PIC = '' WHERE DATE IS NULL OR DATE < ? OR DATE > ?"),
             {from, to});
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, PIC FROM RECIPE WHERE PIC <> '' ORDER BY ID"));
    int n = 0;
    while (q.next()) {
        const QString path = QDir(rpic).filePath(q.value(1).toString());
        if (QFileInfo::exists(path)) continue; // never overwritten
        if (!platePicture(q.value(0).toInt()).save(path, "JPG", 85))
            throw DbError(QStringLiteral("画像を書き込めません: %1").arg(path));
        ++n;
    }
    q.finish();
    g.commit();
    return n;
}

// The sample's settings file, as the program writes it, with the sample's
// tax rate; the other settings are the program's defaults. A file already
// there is kept. The program keeps passwords in the user's own store: the
// writer is pointed at a throw-away one, so that making a sample never
// touches the user's settings.
bool writeSettings(const QString& folder, QString* error) {
    if (QFileInfo::exists(QDir(folder).filePath(basMain::kIniName))) return true;
    QTemporaryDir store;
    if (!store.isValid()) {
        *error = store.errorString();
        return false;
    }
    const QByteArray userStore = qgetenv("XDG_CONFIG_HOME");
    const bool hadStore = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(store.path()));
    gProgDir = QDir(folder).absolutePath();
    gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"); // the program's default screen font
    basMain::ReadIni();
    gZeiRate = SampleWriter::kTaxRate;
    const bool ok = basMain::WriteIni(error);
    if (hadStore)
        qputenv("XDG_CONFIG_HOME", userStore);
    else
        qunsetenv("XDG_CONFIG_HOME");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Pictures are drawn without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: mksample FOLDER [YYYY-MM-DD]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QDate day =
        argc == 3 ? QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate) : QDate::currentDate();
    if (!day.isValid()) {
        std::fprintf(stderr, "mksample: not a date: %s\n", argv[2]);
        return 2;
    }
    const QString db = folder.filePath(QStringLiteral("RECIPE.MDB"));
    if (QFileInfo::exists(db)) {
        std::printf("mksample: %s exists; the sample folder is kept as it is\n",
                    db.toLocal8Bit().constData());
        return 0;
    }
    const QString rpic = folder.filePath(QStringLiteral("Rpic"));
    if (!QDir().mkpath(rpic)) {
        std::fprintf(stderr, "mksample: cannot make %s\n", rpic.toLocal8Bit().constData());
        return 1;
    }
    // Written under another name and renamed at the end, so that a broken
    // run never leaves a half sample that later runs would keep.
    const QString part = folder.filePath(QStringLiteral("RECIPE.MDB.part"));
    QFile::remove(part);
    int pictures = 0;
    try {
        // The shared connection, as the program's own loaders price the lines.
        Schema::createCurrent(Db::createFile(Db::kSharedName, part));
        // Nine weeks from the Monday about a month before the day.
        const QDate start = day.addDays(-31);
        SampleWriter::write(start.addDays(1 - start.dayOfWeek()), 9 * 7);
        pictures = writePictures(rpic, day);
        Db::closeShared();
        QString error;
        if (!writeSettings(folder.path(), &error)) throw DbError(error);
    } catch (const DbError& e) {
        Db::closeShared();
        QFile::remove(part);
        std::fprintf(stderr, "mksample: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    if (!QFile::rename(part, db)) {
        QFile::remove(part);
        std::fprintf(stderr, "mksample: cannot write %s\n", db.toLocal8Bit().constData());
        return 1;
    }
    std::printf("mksample: sample data written to %s (%d pictures)\n",
                folder.absolutePath().toLocal8Bit().constData(), pictures);
    return 0;
}
