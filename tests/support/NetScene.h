#pragma once
// The head office and store no. 7 of the exchange window tests (the upload
// and the store download), on one program folder (ExchangeWorld): one
// recipe of kind A on kSrc with a picture, its dish with the picture
// K7.jpg, and kind B's short name "和" (a workbook of a Japanese name).
#include "support/ExchangeFixture.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class NetScene {
  public:
    static inline const QDate kSrc{2026, 3, 2};
    static inline const QDate kDst{2026, 4, 6};

    // The store's settings (gMiseNo 7, its upload file SZDB7.MDB) and the
    // head office's rows; the store's database is left open.
    explicit NetScene(const QString& recipePicName = QStringLiteral("R1.jpg"));

    // The head office's side of an upload of kinds A and B from kSrc: kind
    // B's recipe of the dish, the two pictures and the workbooks of kSrc on
    // disk ("A260302.xls", "和260302.xls"). The head office's database is
    // left open.
    void prepareUpload();
    // What the head office published for kind A (kSrc -> kDst), written
    // into folder: SUBDB.MDB, the two pictures and the workbooks
    // "A260406.xls" and "和260406.xls". Returns SUBDB.MDB's bytes; the
    // store's database is left open.
    QByteArray publishTo(const QString& folder);

    ExchangeWorld w;
    int z1 = 0, d1 = 0, r1 = 0;
    QString recipePicName;
    QByteArray recipePic = QByteArray(100000, 'R'), dishPic = QByteArray(90000, 'K');
};
