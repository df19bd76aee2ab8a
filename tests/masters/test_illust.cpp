// The illustration tool: its Tag protocol, the clipboard and the scanner (a
// fake backend in front of SANE), and the dish editor's イラスト編集.
#include "DishDocWorld.h"
#include "masters/frmDishora.h"
#include "masters/frmIllust.h"
#include "support/Modal.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/Scanner.h"
#include "ui/common/WindowLinks.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMimeData>
#include <QPushButton>

namespace {

QImage filled(QSize s, QColor c) {
    QImage img(s, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A scanner that hands out a picture or fails, and remembers what it was asked.
struct FakeScanner {
    QStringList asked;
    QString error;
    QImage picture = filled(QSize(30, 20), Qt::yellow);
    FakeScanner() {
        Scanner::setChosenDevice(QString());
        Scanner::setBackend(
            {[] {
                 return Scanner::DeviceList{
                     {{"fake:0", "Acme Flat (flatbed)"}, {"fake:1", "Acme Sheet (sheetfed)"}}, {}};
             },
             [this](const QString& d) {
                 asked << d;
                 return error.isEmpty() ? Scanner::Scan{picture, {}} : Scanner::Scan{{}, error};
             }});
    }
    ~FakeScanner() {
        Scanner::setBackend({});
        Scanner::setChosenDevice(QString());
    }
};

struct Script {
    Script() {
        WindowLinks::links() = {};
        MsgBox::startScript();
    }
    ~Script() { MsgBox::stopScript(); }
};

} // namespace

// What the opener finds after each way of leaving the tool.
TEST(frmIllust, TagAndPictureForEachWayOut) {
    Script script;
    const QImage mine = filled(QSize(40, 30), Qt::red);
    const QImage clip = filled(QSize(16, 12), Qt::blue);
    struct Case {
        const char* way;
        std::function<void(frmIllust&)> act;
        const char* tag;
        QImage picture;
    } cases[] = {
        {"取り消し", [](frmIllust& t) { t.cmdCancel->click(); }, "0", QImage()},
        {"close box", [](frmIllust& t) { t.close(); }, "0", QImage()},
        {"Esc", [](frmIllust& t) { t.reject(); }, "0", QImage()},
        {"登録", [](frmIllust& t) { t.cmdOk->click(); }, "1", mine},
        {"クリア, 登録",
         [](frmIllust& t) {
             t.cmdClear->click();
             t.cmdOk->click();
         },
         "1", QImage()},
        {"クリップボード, 登録",
         [&clip](frmIllust& t) {
             QGuiApplication::clipboard()->setImage(clip);
             t.cmdClip->click();
             t.cmdOk->click();
         },
         "1", clip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        frmIllust t;
        t.LEAD1->setImage(mine);
        onModal<frmIllust>([&c](frmIllust* d) { c.act(*d); });
        t.exec();
        EXPECT_FALSE(t.isVisible());
        EXPECT_EQ(t.Tag, QString::fromUtf8(c.tag));
        EXPECT_EQ(t.LEAD1->image().convertToFormat(QImage::Format_RGB32),
                  c.picture.isNull() ? QImage() : c.picture.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST(frmIllust, ClipboardWithoutPicture) {
    Script script;
    frmIllust t;
    const QImage mine = filled(QSize(40, 30), Qt::red);
    t.LEAD1->setImage(mine);
    QGuiApplication::clipboard()->setText(QStringLiteral("文字だけ"));
    ASSERT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    t.cmdClip->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    const MsgBox::Shown& b = MsgBox::shownBoxes()[0];
    EXPECT_EQ(b.text, QStringLiteral("有効なデータがありません"));
    EXPECT_EQ(b.title, QStringLiteral("エラー"));
    EXPECT_EQ(b.icon, QMessageBox::Critical);
    EXPECT_EQ(b.buttons, QMessageBox::Ok);
    EXPECT_EQ(t.LEAD1->image(), mine);
}

TEST(frmIllust, ScannerChoiceScanAndFailure) {
    Script script;
    FakeScanner scanner;
    frmIllust t;
    const QImage mine = filled(QSize(40, 30), Qt::red);
    t.LEAD1->setImage(mine);

    // A failing scan keeps the picture and says why.
    scanner.error = QStringLiteral("Device busy");
    t.cmdScan->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    const MsgBox::Shown& b = MsgBox::shownBoxes()[0];
    EXPECT_EQ(b.text, QStringLiteral("読み込めませんでした。\nDevice busy"));
    EXPECT_EQ(b.title, QStringLiteral("読み込みエラー"));
    EXPECT_EQ(b.icon, QMessageBox::Critical);
    EXPECT_EQ(t.LEAD1->image(), mine);

    // Before any choice the first device is used.
    scanner.error.clear();
    t.cmdScan->click();
    EXPECT_EQ(t.LEAD1->image(), scanner.picture);

    // The choice holds for later scans, also of a later tool.
    onModal<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("スキャナ選択"));
        auto* combo = d->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        d->setTextValue(combo->itemText(1));
        d->accept();
    });
    t.cmdScanSelect->click();
    frmIllust later;
    later.cmdScan->click();
    // Cancelling the choice keeps the last one.
    onModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
    later.cmdScanSelect->click();
    later.cmdScan->click();
    EXPECT_EQ(scanner.asked, (QStringList{QString(), QString(), "fake:1", "fake:1"}));
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
}

// イラスト編集 of the dish editor: a copy of the dish's picture goes in; what
// comes back with 登録 becomes the dish's one picture.
TEST(frmIllust, OpenedFromTheDishEditor) {
    DishDocWorld W;
    Script script;
    const int id = W.dish("和え物", W.clsB1, 1, {{W.zMeat, 40, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    ASSERT_TRUE(w.cmdImg->isVisible());
    ASSERT_TRUE(w.cmdImg->isEnabled());
    ASSERT_EQ(w.doc().Picture, QImage());

    // Empty dish picture; 取り消し keeps it empty and unmodified.
    onModal<frmIllust>([](frmIllust* t) {
        EXPECT_FALSE(t->LEAD1->hasPicture());
        QGuiApplication::clipboard()->setImage(filled(QSize(8, 8), Qt::green));
        t->cmdClip->click();
        t->cmdCancel->click();
    });
    w.cmdImg->click();
    EXPECT_TRUE(w.doc().Picture.isNull());
    EXPECT_FALSE(w.Modified());

    // A pasted picture with 登録: every holder shows it and the dish is modified.
    const QImage pasted = filled(QSize(24, 18), Qt::green);
    onModal<frmIllust>([&pasted](frmIllust* t) {
        QGuiApplication::clipboard()->setImage(pasted);
        t->cmdClip->click();
        t->cmdOk->click();
    });
    w.cmdImg->click();
    const QImage got = w.doc().Picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(got, pasted);
    for (PictureHolder* h : {w.LEAD1, w.LEAD2, w.LEAD3})
        EXPECT_EQ(h->image().convertToFormat(QImage::Format_RGB32), pasted) << h->objectName().toStdString();
    EXPECT_TRUE(w.Modified());

    // Saved, the picture is the dish's file.
    w.cmdOk->click();
    ASSERT_EQ(w.CloseMode(), 2);
    const QString pic = Db::scalar("SELECT PIC2 FROM KMASTER WHERE ID = ?", {id}).toString();
    EXPECT_EQ(QImage(QDir(gKpicDir).filePath(pic)).size(), pasted.size());

    // 登録 without action hands the picture back unchanged: nothing modified.
    frmDishora again;
    again.setCurCode(id);
    again.SetMode(0, 0);
    again.show();
    const QImage stored = again.doc().Picture;
    ASSERT_FALSE(stored.isNull());
    onModal<frmIllust>([&stored](frmIllust* t) {
        EXPECT_EQ(t->LEAD1->image(), stored);
        t->cmdOk->click();
    });
    again.cmdImg->click();
    EXPECT_EQ(again.doc().Picture, stored);
    EXPECT_FALSE(again.Modified());

    // クリア then 登録 removes the dish's picture.
    onModal<frmIllust>([](frmIllust* t) {
        t->cmdClear->click();
        t->cmdOk->click();
    });
    again.cmdImg->click();
    EXPECT_TRUE(again.doc().Picture.isNull());
    EXPECT_FALSE(again.LEAD2->hasPicture());
    EXPECT_TRUE(again.Modified());
}
