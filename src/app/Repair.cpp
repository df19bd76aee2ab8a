/*
 * Repairs the dish tables and renames dish pictures, and saves JPEG pictures. Each table routine
 * first collects the rowids or IDs it will act on with a read-only query, closes that query, and
 * only then deletes or updates. Deletes run inside a TransGuard committed once at the end.
 * Progress goes to an optional label that is repainted at once, and JPEG saving goes through
 * QSaveFile so the original file is replaced only when the new one is complete.
 */
#include "app/Repair.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QSaveFile>
#include <QVector>

namespace basFile {

namespace {

// repaint draws the text immediately, so it shows during a long loop that does not return to the
// event loop.
void showProgress(QLabel* l, const QString& text) {
    if (!l) return;
    l->setText(text);
    l->repaint();
}

// A name from the database is used only as a plain name inside its folder.
bool isBareName(const QString& n) {
    // Rejects empty names, "." and "..", either path separator and NUL, so a joined path stays
    // directly inside the folder.
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") &&
           !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) && !n.contains(QChar(0));
}

} // namespace

void DelDupKMaster(QLabel* progress) {
    // Of each run of rows with the same ID the first stays. A row without ID
    // repeats nothing.
    QVector<qint64> repeats;
    {
        // Sorting by ID, then rowid, puts equal IDs next to each other with the lowest rowid
        // first, and that one is kept: rows (ID 5, rowid 3), (5, 8), (7, 2) delete only rowid 8.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT rowid, ID FROM KMASTER ORDER BY ID, rowid"));
        QVariant last;
        while (q.next()) {
            const QVariant id = q.value(1);
            // A null ID never matches, and as last it stops the following row from matching too.
            if (!id.isNull() && !last.isNull() && id.toLongLong() == last.toLongLong())
                repeats << q.value(0).toLongLong();
            last = id;
        }
    }
    {
        TransGuard g;
        for (qint64 r : repeats)
            Db::exec(QStringLiteral("DELETE FROM KMASTER WHERE rowid = ?"), {r});
        g.commit();
    }
    MsgBox::show(repeats.isEmpty() ? QStringLiteral("重複データはありません")
                                   : QStringLiteral("重複データが %1件ありました").arg(repeats.size()));

    // Dish ingredients whose dish is gone (a row without a dish key
    // belongs to no dish either).
    QVector<qint64> orphans;
    {
        // A null KID makes the EXISTS false, because = with null is never true, so such rows count
        // as orphans.
        QSqlQuery q = Db::exec(QStringLiteral(
            "SELECT z.rowid, z.KID, EXISTS(SELECT 1 FROM KMASTER k WHERE k.ID = z.KID) FROM KZMASTER z"));
        while (q.next()) {
            // The label shows every row's KID, kept rows included.
            showProgress(progress, q.value(1).toString());
            if (!q.value(2).toBool()) orphans << q.value(0).toLongLong();
        }
    }
    {
        TransGuard g;
        for (qint64 r : orphans)
            Db::exec(QStringLiteral("DELETE FROM KZMASTER WHERE rowid = ?"), {r});
        g.commit();
    }
    MsgBox::show(orphans.isEmpty()
                     ? QStringLiteral("無効献立材料データはありません")
                     : QStringLiteral("無効献立材料データが %1件ありました").arg(orphans.size()));
}

void DelOrphanDishora(QLabel* progress) {
    QVector<qint64> orphans;
    {
        QSqlQuery q = Db::exec(QStringLiteral(
            "SELECT d.ID, EXISTS(SELECT 1 FROM KMASTER k WHERE k.ID = d.KID) FROM DISHORA d ORDER BY d.ID"));
        while (q.next()) {
            if (!q.value(1).toBool()) {
                orphans << q.value(0).toLongLong();
                showProgress(progress, q.value(0).toString());
            }
        }
    }
    {
        TransGuard g;
        for (int i = 0; i < orphans.size(); ++i) {
            Db::exec(QStringLiteral("DELETE FROM DISHORA WHERE ID = ?"), {orphans[i]});
            // The event loop turns at i = 0, 200, 400 and so on, while the transaction is still
            // open.
            if (i % 200 == 0) QCoreApplication::processEvents();
        }
        g.commit();
    }
    showProgress(progress, QString());
}

void RenameKPic(QLabel* progress) {
    if (progress) progress->setVisible(true);
    struct Row {
        qint64 rowid;
        QString name;
    };
    QVector<Row> rows;
    {
        // All rows are read first; files are then renamed and rows updated one at a time, with no
        // enclosing transaction.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT rowid, PIC2 FROM KMASTER"));
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), readText(q.value(1))});
    }
    const QDir dir(gKpicDir);
    for (const Row& r : rows) {
        const QString& name = r.name;
        // Only a leading uppercase L is replaced: "L0012.jpg" becomes "K0012.jpg".
        if (name.startsWith(QLatin1Char('L')) && isBareName(name)) {
            const QString renamed = QLatin1Char('K') + name.mid(1);
            const QString from = dir.filePath(name);
            const QString to = dir.filePath(renamed);
            bool moved = false;
            bool skip = false;
            // When there is no L file, skip stays false and the row is still updated to the K
            // name.
            if (QFileInfo(from).isFile()) {
                // An existing "K" file is not overwritten; the row then keeps
                // naming the "L" file that is still there.
                if (QFileInfo::exists(to) || !QFile::rename(from, to))
                    skip = true;
                else
                    moved = true;
            }
            if (!skip) {
                try {
                    // All three picture columns get the new name, whatever PIC and PIC3 held
                    // before.
                    DbRow("KMASTER")
                        .set("PIC", renamed)
                        .set("PIC2", renamed)
                        .set("PIC3", renamed)
                        .update(QStringLiteral("rowid = ?"), {r.rowid});
                } catch (...) {
                    // A failed update moves the file back so file and row agree again, and the
                    // exception is rethrown.
                    if (moved) QFile::rename(to, from);
                    throw;
                }
            }
        }
        showProgress(progress, name);
    }
    showProgress(progress, QString());
    if (progress) progress->setVisible(false);
}

bool RecompressJpeg(const QString& path, int quality, bool* loadFailed) {
    // Reset first, so false on return with this false means the save failed, not the load.
    if (loadFailed) *loadFailed = false;
    QImageReader reader(path);
    QImage img = reader.read();
    if (img.isNull()) {
        if (loadFailed) *loadFailed = true;
        return false;
    }
    return SaveJpegOver(img, path, quality);
}

bool SaveJpegOver(const QImage& picture, const QString& path, int quality) {
    // The conversion writes pictures with alpha or a palette as plain 24-bit colour.
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QImageWriter w(&out, "jpg");
    w.setQuality(quality);
    if (!w.write(img)) {
        // Discards the temporary file and leaves the original untouched.
        out.cancelWriting();
        return false;
    }
    // True only when the temporary file has replaced the original.
    return out.commit();
}

} // namespace basFile
