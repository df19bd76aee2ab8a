/*
 * Builds the settings dialog at fixed twip positions, loads the current global settings into its
 * boxes, and writes them back to the globals and the settings file when it closes. The number and
 * text boxes are registered with a clsExtTexts object that holds their limits. done refuses to
 * close while any box is out of range, and it stores only once, whichever way the window closes.
 * Each right-hand button opens a modal editor and returns; after the code-table editor of kind 4,
 * the unit cache is reloaded. The font list is filled lazily the first time the window shows.
 */
#include "app/frmMent.h"
#include "app/frmGzip.h"
#include "app/frmSqlSvrSetup.h"
#include "ui/common/Fonts.h"

#include "app/Backup.h"
#include "app/Repair.h"
#include "calendar/frmMemo2W.h"
#include "data/Codec.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MemoTani.h"
#include "data/Money.h"
#include "exchange/frmSetupNet.h"
#include "masters/DishDoc.h"
#include "masters/frmKotei.h"
#include "masters/frmSyuBun.h"
#include "masters/frmTouroku.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/IniSave.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ShapeBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using basSub::NewButton;
using basSub::Px;
using basSub::PxRect;

} // namespace

frmMent::frmMent(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmMent"), QStringLiteral("各種設定"),
                        QSize(Px(10005 - 90), Px(7905 - 405)),
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Labels made with group true are named Label1, filtered by this dialog and collected in
    // Label1, so a double-click on any of them reaches eventFilter. The Kg label passes false and
    // stays out of that group.
    auto label = [this](QWidget* parent, const QString& text, QRect r, bool group = true) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(r);
        if (group) {
            l->setObjectName(QStringLiteral("Label1"));
            l->installEventFilter(this);
            Label1 << l;
        }
        return l;
    };
    // Every box is centred vertically; the alignment argument only chooses the horizontal part.
    auto box = [](QWidget* parent, const char* name, QRect r, Qt::Alignment a = Qt::AlignLeft) {
        auto* t = basSub::NewCtl<QLineEdit>(parent, name, r);
        t->setAlignment(a | Qt::AlignVCenter);
        return t;
    };

    // Left: the settings fields.
    label(this, QStringLiteral("画面のフォント"), PxRect(240, 255, 1455, 255));
    comboFont = basSub::NewCtl<QComboBox>(this, "comboFont", PxRect(1800, 180, 3255, 360));
    cmdFontTest = NewButton(this, "cmdFontTest", QStringLiteral("更新"), PxRect(5160, 165, 855, 375));
    label(this, QStringLiteral("消費税率"), PxRect(240, 735, 1455, 255));
    txtZei = box(this, "txtZei", PxRect(1800, 660, 1095, 360), Qt::AlignRight);

    auto* fraShikyou = new QGroupBox(QStringLiteral("市況取り込み通信設定"), this);
    fraShikyou->setGeometry(PxRect(120, 1140, 5895, 2040));
    // Children of a group box take coordinates relative to the box, not to the dialog.
    label(fraShikyou, QStringLiteral("FTPホスト"), PxRect(240, 435, 1455, 255));
    txtHost = box(fraShikyou, "txtHost", PxRect(1800, 360, 3855, 360));
    label(fraShikyou, QStringLiteral("アカウント"), PxRect(240, 855, 1455, 255));
    txtID = box(fraShikyou, "txtID", PxRect(1800, 780, 3855, 360));
    label(fraShikyou, QStringLiteral("パスワード"), PxRect(240, 1275, 1455, 255));
    txtPass = box(fraShikyou, "txtPass", PxRect(1800, 1200, 3855, 360));
    txtPass->setEchoMode(QLineEdit::Password);
    label(fraShikyou, QStringLiteral("地元市場コード"), PxRect(240, 1695, 1455, 255));
    txtShijo = box(fraShikyou, "txtShijo", PxRect(1800, 1620, 1095, 360), Qt::AlignHCenter);

    auto* fraKSel = new QGroupBox(QStringLiteral("献立選択でのダブルクリック"), this);
    fraKSel->setGeometry(PxRect(120, 3300, 2895, 840));
    // The two radio buttons carry their position in the Index property. optKSel keeps them in that
    // order, and gKSelMode is applied through this vector at load and read back from it on store.
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(i == 0 ? QStringLiteral("採用") : QStringLiteral("編集"), fraKSel);
        o->setObjectName(QStringLiteral("optKSel"));
        o->setProperty("Index", i);
        o->setGeometry(PxRect(240 + i * 1320, 420, 1200, 300));
        optKSel << o;
    }
    // The first choice is checked until the stored mode is applied below.
    optKSel[0]->setChecked(true);

    auto* fraKijun = new QGroupBox(QStringLiteral("献立作成基準"), this);
    fraKijun->setGeometry(PxRect(3120, 3300, 2895, 1320));
    label(fraKijun, QStringLiteral("重量(g)"), PxRect(240, 435, 1095, 255));
    txtKW = box(fraKijun, "txtKW", PxRect(1440, 360, 1215, 360), Qt::AlignRight);
    label(fraKijun, QStringLiteral("人数"), PxRect(240, 855, 1095, 255));
    txtKN = box(fraKijun, "txtKN", PxRect(1440, 780, 1215, 360), Qt::AlignRight);

    auto* shpKama = new ShapeBox(this);
    shpKama->setObjectName(QStringLiteral("Shape2"));
    shpKama->setGeometry(PxRect(120, 4260, 2895, 600));
    label(this, QStringLiteral("釜サイズ"), PxRect(300, 4440, 1095, 255));
    txtKama = box(this, "txtKama", PxRect(1440, 4380, 1095, 360), Qt::AlignRight);
    label(this, QStringLiteral("Kg"), PxRect(2600, 4440, 300, 255), false);

    auto* fraBackup = new QGroupBox(QStringLiteral("バックアップ／リストア"), this);
    fraBackup->setGeometry(PxRect(120, 5040, 5895, 1320));
    txtBackup = box(fraBackup, "txtBackup", PxRect(240, 360, 5415, 360));
    cmdBackup =
        NewButton(fraBackup, "cmdBackup", QStringLiteral("バックアップ"), PxRect(240, 840, 1575, 375));
    cmdRestore = NewButton(fraBackup, "cmdRestore", QStringLiteral("リストア"), PxRect(1920, 840, 1575, 375));

    // Label2 stays hidden; it is only handed to the maintenance routines of the hidden buttons
    // below.
    Label2 = basSub::NewCtl<QLabel>(this, "Label2", PxRect(240, 6600, 3375, 255));
    Label2->hide();

    // Right: the editors.
    const int c1 = 6360, c2 = 8160, bw = 1575, bh = 375;
    cmdRecipeBun = NewButton(this, "cmdRecipeBun", QStringLiteral("レシピ種類"), PxRect(c1, 240, bw, bh));
    cmdTani = NewButton(this, "cmdTani", QStringLiteral("単 位"), PxRect(c1, 660, bw, bh));
    cmdDisBun2 = NewButton(this, "cmdDisBun2", QStringLiteral("献立大分類"), PxRect(c1, 1080, bw, bh));
    cmdDisBun = NewButton(this, "cmdDisBun", QStringLiteral("献立分類"), PxRect(c1, 1500, bw, bh));
    cmdZaiBun2 = NewButton(this, "cmdZaiBun2", QStringLiteral("材料食品群"), PxRect(c1, 1920, bw, bh));
    cmdZaiBun = NewButton(this, "cmdZaiBun", QStringLiteral("材料分類"), PxRect(c1, 2340, bw, bh));
    cmdSeasn = NewButton(this, "cmdSeasn", QStringLiteral("季節設定"), PxRect(c1, 2760, bw, bh));
    cmdCuisine = NewButton(this, "cmdCuisine", QStringLiteral("料理設定"), PxRect(c1, 3180, bw, bh));
    cmdSiire = NewButton(this, "cmdSiire", QStringLiteral("仕入先分類"), PxRect(c1, 3600, bw, bh));
    // Hidden, but its click is still connected to openCodeTable with kind 6.
    cmdSiire->hide();

    auto* shpGroups = new ShapeBox(this);
    shpGroups->setObjectName(QStringLiteral("Shape1"));
    shpGroups->setGeometry(PxRect(c2 - 120, 120, bw + 240, 1920));
    cmdGohan = NewButton(this, "cmdGohan", QStringLiteral("ご飯設定"), PxRect(c2, 240, bw, bh));
    cmdAgi = NewButton(this, "cmdAgi", QStringLiteral("調味料設定"), PxRect(c2, 660, bw, bh));
    cmdSheet = NewButton(this, "cmdSheet", QStringLiteral("シート等設定"), PxRect(c2, 1080, bw, bh));
    cmdMiso = NewButton(this, "cmdMiso", QStringLiteral("味噌汁/割箸"), PxRect(c2, 1500, bw, bh));
    cmdNet =
        NewButton(this, "cmdNet", QStringLiteral("ネットワーク設定"), PxRect(c2 - 120, 2340, bw + 240, bh));
    cmdKotei = NewButton(this, "cmdKotei", QStringLiteral("固定品目"), PxRect(c2, 2760, bw, bh));
    // The calendar message editor has no other opener: shown below the
    // editors of the right-hand column.
    cmdMemo2W = NewButton(this, "cmdMemo2W", QStringLiteral("半月画面のメッセージ"),
                          PxRect(c1, 4440, c2 + bw + 120 - c1, bh));
    // Openers of two windows that no other window offers: the database-server
    // values and the picture recompression.
    cmdSqlSvr =
        NewButton(this, "cmdSqlSvr", QStringLiteral("DBサーバー設定"), PxRect(c2 - 120, 3600, bw + 240, bh));
    cmdGzipWin =
        NewButton(this, "cmdGzipWin", QStringLiteral("画像圧縮"), PxRect(c2 - 120, 4020, bw + 240, bh));
    cmdOpt = NewButton(this, "cmdOpt", QStringLiteral("重複献立データの削除"), PxRect(c1, 4440, 3375, bh));
    Command1 = NewButton(this, "Command1", QStringLiteral("不要Dishora削除"), PxRect(c1, 4860, 3375, bh));
    cmdGzip = NewButton(this, "cmdGzip", QStringLiteral("献立画像修正"), PxRect(c1, 5280, 3375, bh));
    // These three stay hidden, so their handlers below run only if the buttons are shown.
    for (QPushButton* b : {cmdOpt, Command1, cmdGzip})
        b->hide();
    cmdClose = NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(c2, 6840, bw, 495));

    // A yellow banner that FillFontList shows while it lists the fonts; it is created hidden.
    lblFontLoading = new QLabel(QStringLiteral("フォント一覧を取得しています．．．"), this);
    lblFontLoading->setObjectName(QStringLiteral("lblFontLoading"));
    lblFontLoading->setAlignment(Qt::AlignCenter);
    lblFontLoading->setAutoFillBackground(true);
    QPalette yl = lblFontLoading->palette();
    yl.setColor(QPalette::Window, QColor(255, 255, 128));
    lblFontLoading->setPalette(yl);
    lblFontLoading->setGeometry(PxRect(1800, 3000, 6000, 720));
    lblFontLoading->hide();

    // Load.
    // Numbers out of what their settings hold are refused at entry and at
    // close: a tax rate of -100% or below leaves no price without tax, and a
    // whole number beyond 32 bits would be cut.
    texts_ = std::make_unique<clsExtTexts>();
    // The tax box accepts -99 up to Etext::kWholeMax.
    texts_->Add(txtZei, 12, Money::fromInt(-99), Money::fromInt(Etext::kWholeMax));
    for (QLineEdit* t : {txtHost, txtID, txtPass})
        texts_->Add(t, 0);
    // Host and account go to the settings file; the password to the user's
    // secret store, which holds any character.
    basSub::SetIniBox(txtHost, QStringLiteral("FTPホスト"));
    basSub::SetIniBox(txtID, QStringLiteral("アカウント"));
    // The password box gets only a length limit, not SetIniBox like the host and the account.
    basSub::SetMaxLen(txtPass, basMain::kIniTextMax);
    // The base weight and people preset the dish editor's 重量 and 人数 and
    // take its ranges; a kettle holds up to 9999 kg (its share of a dish is
    // worked out from it).
    struct Range {
        QLineEdit* box;
        int lo, hi;
    } const ranges[] = {
        {txtKW, 0, DishDoc::kAdjWeightMax},
        {txtKN, 1, DishDoc::kAdjPeopleMax},
        {txtShijo, -Etext::kWholeMax, Etext::kWholeMax},
        {txtKama, 0, 9999},
    };
    // Each box gets its own bounds. For example, txtKN refuses 0 people, and txtShijo accepts
    // negative codes as far as positive ones.
    for (const Range& r : ranges)
        texts_->Add(r.box, 2, Money::fromInt(r.lo), Money::fromInt(r.hi));
    // The fonts are set before the stored window position is applied.
    basSub::SetFont(this);
    lblFontLoading->setFont(basSub::DesignFont(12));
    basSub::LoadWinPos(QStringLiteral("SETUP"), this);

    // The rate is shown as a percent, with at most 15 significant digits so the binary error of
    // the product does not appear: 0.05 shows as 5, and 0.075 as 7.5.
    txtZei->setText(QString::number(gZeiRate * 100, 'g', 15));
    txtHost->setText(gShikyouHost);
    txtID->setText(gShikyouID);
    txtPass->setText(gShikyouPass);
    txtKW->setText(QString::number(gKijunWei));
    txtKN->setText(QString::number(gKijunNin));
    txtKama->setText(QString::number(gKamaSize));
    basSub::SetOptIndex(optKSel, gKSelMode);
    txtShijo->setText(QString::number(gShijoCode));
    texts_->Cano();
    // Taken after Cano, so storeSettings compares against the box as it stands once loaded.
    zeiShown_ = txtZei->text();
    txtBackup->setText(basBackup::BackupPath());

    // Applies the chosen font to this window only, by swapping gFontName for the call. The global
    // is restored, so the choice is kept only if done stores it.
    connect(cmdFontTest, &QPushButton::clicked, this, [this] {
        const QString kept = gFontName;
        gFontName = comboFont->currentText();
        basSub::SetFont(this);
        gFontName = kept;
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Each button passes its mode number to frmTouroku::SetMode; the layout order does not follow
    // the numbers.
    const std::pair<QPushButton*, int> tables[] = {{cmdRecipeBun, 5}, {cmdTani, 4},    {cmdDisBun2, 3},
                                                   {cmdDisBun, 2},    {cmdZaiBun2, 1}, {cmdZaiBun, 0},
                                                   {cmdSeasn, 7},     {cmdCuisine, 8}, {cmdSiire, 6}};
    for (auto [b, kind] : tables)
        connect(b, &QPushButton::clicked, this, [this, kind = kind] { openCodeTable(kind); });
    const std::pair<QPushButton*, int> groups[] = {{cmdGohan, 2}, {cmdAgi, 0}, {cmdSheet, 1}, {cmdMiso, 3}};
    for (auto [b, g] : groups)
        connect(b, &QPushButton::clicked, this, [this, g = g] { openSummaryGroup(g); });
    // Each editor is a modal object on the stack, destroyed when exec returns.
    connect(cmdKotei, &QPushButton::clicked, this, [this] {
        frmKotei dlg(this);
        dlg.exec();
    });
    connect(cmdNet, &QPushButton::clicked, this, [this] {
        frmSetupNet dlg(this);
        dlg.exec();
    });
    connect(cmdSqlSvr, &QPushButton::clicked, this, [this] {
        frmSqlSvrSetup dlg(this);
        dlg.exec();
    });
    connect(cmdGzipWin, &QPushButton::clicked, this, [this] {
        frmGzip dlg(this);
        dlg.exec();
    });
    connect(cmdMemo2W, &QPushButton::clicked, this, [this] {
        frmMemo2W dlg(this);
        dlg.exec();
    });
    // Backup and restore use the path as it is currently typed in txtBackup, not a stored value.
    connect(cmdBackup, &QPushButton::clicked, this,
            [this] { basBackup::RunBackup(this, txtBackup->text()); });
    connect(cmdRestore, &QPushButton::clicked, this,
            [this] { basBackup::RunRestore(this, txtBackup->text()); });
    connect(cmdOpt, &QPushButton::clicked, this, [this] { basFile::DelDupKMaster(Label2); });
    connect(Command1, &QPushButton::clicked, this, [this] { basFile::DelOrphanDishora(Label2); });
    connect(cmdGzip, &QPushButton::clicked, this, [this] {
        // The message is shown after RenameKPic returns, whatever it did.
        basFile::RenameKPic(Label2);
        MsgBox::show(QStringLiteral("修正を完了しました。"), QString(), QMessageBox::Ok, QMessageBox::NoIcon,
                     this);
    });
}

frmMent::~frmMent() = default;

void frmMent::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The base class runs first. The list is filled only while the combo box is still empty, so
    // showing the window again does not refill it.
    if (comboFont->count() == 0) FillFontList();
}

void frmMent::FillFontList() {
    // The guard makes a second public call do nothing.
    if (comboFont->count() > 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lblFontLoading->show();
    lblFontLoading->raise();
    // repaint and processEvents draw the banner before the font listing blocks the event loop.
    lblFontLoading->repaint();
    QCoreApplication::processEvents();
    int current = -1, fallback = 0;
    for (const QString& name : Fonts::screenFamilies()) {
        // Family names starting with '@' are left out of the list.
        if (name.startsWith(QLatin1Char('@'))) continue;
        // A name the settings file cannot hold would not be found again.
        if (!Codec::canEncodeCp932(name)) continue;
        comboFont->addItem(name);
        // current follows the stored font name and fallback the family ＭＳ Ｐゴシック. If several
        // entries match, the last one wins.
        if (name == gFontName) current = comboFont->count() - 1;
        if (name == QStringLiteral("ＭＳ Ｐゴシック")) fallback = comboFont->count() - 1;
    }
    lblFontLoading->hide();
    // The stored font is selected if it is listed; otherwise the fallback, which stays 0 (the
    // first entry) when ＭＳ Ｐゴシック is absent; -1 on an empty list. For example, with [A, ＭＳ Ｐゴシック,
    // B] and a stored font not listed, index 1 is selected.
    comboFont->setCurrentIndex(current >= 0 ? current : (comboFont->count() > 0 ? fallback : -1));
    QApplication::restoreOverrideCursor();
}

void frmMent::openCodeTable(int kind) {
    {
        // The braces destroy the editor before the cache reload that follows.
        frmTouroku dlg(this);
        dlg.SetMode(kind);
        dlg.exec();
    }
    // Kind 4 is the 単 位 button; the unit cache is reloaded so the changed table is used at once.
    if (kind == 4) basFile::LoadTani();
}

void frmMent::openSummaryGroup(int group) {
    frmSyuBun dlg(this);
    dlg.SetMode(group);
    dlg.exec();
}

bool frmMent::eventFilter(QObject* o, QEvent* e) {
    // qobject_cast yields null for objects that are not labels, and Label1 never holds null. A
    // double-click on any grouped label deletes the stored position under SAGYOU, and the event is
    // still passed on.
    if (e->type() == QEvent::MouseButtonDblClick && Label1.contains(qobject_cast<QLabel*>(o)))
        basSub::DelWinPos(QStringLiteral("SAGYOU"));
    return QDialog::eventFilter(o, e);
}

void frmMent::storeSettings() {
    gFontName = comboFont->currentText();
    // The box shows whole percents: an untouched box keeps the exact rate.
    if (txtZei->text() != zeiShown_)
        gZeiRate = Money::fromDouble(basSub::Val(txtZei->text()) / 100).toDouble();
    gKSelMode = basSub::GetOptIndex(optKSel);
    // Each whole-number box goes through basSub::Val and then cint32; the ranges checked in done
    // keep the values within 32 bits.
    gKamaSize = cint32(basSub::Val(txtKama->text()));
    gShikyouHost = txtHost->text();
    gShikyouID = txtID->text();
    gShikyouPass = txtPass->text();
    gKijunWei = cint32(basSub::Val(txtKW->text()));
    gKijunNin = cint32(basSub::Val(txtKN->text()));
    gShijoCode = cint32(basSub::Val(txtShijo->text()));
    // Written once, after every global above has been updated.
    basSub::WriteIni();
}

// Every way of closing (button, close box, Escape) ends here.
void frmMent::done(int r) {
    // stored_ makes the store run only once, even if done is called again.
    if (!stored_) {
        // A number out of range is refused (the box keeps the focus) rather
        // than stored cut.
        if (!texts_->CheckAll()) return;
        stored_ = true;
        storeSettings();
        // The position is saved under SETUP, the key that LoadWinPos reads in the constructor.
        basSub::SaveWinPos(QStringLiteral("SETUP"), this);
    }
    QDialog::done(r);
}
