// Writes a fresh database of the current layout to the path given.
#include "data/Db.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdb PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // An existing file is refused, so the tool never writes over a database.
    if (QFile::exists(path)) {
        std::fprintf(stderr, "mkdb: %s exists; not overwritten\n", argv[1]);
        return 1;
    }
    try {
        {
            // The inner scope drops this handle before the "mkdb" connection is closed, so no copy
            // of it is still held then.
            QSqlDatabase db = Db::createFile(QStringLiteral("mkdb"), path);
            Schema::createCurrent(db);
        }
        Db::closeConn(QStringLiteral("mkdb"));
    } catch (const DbError& e) {
        std::fprintf(stderr, "mkdb: %s\n", e.message().toLocal8Bit().constData());
        // A partly written file is removed, so a rerun is not refused by the check above.
        QFile::remove(path);
        return 1;
    }
    return 0;
}
