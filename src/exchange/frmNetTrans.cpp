#include "exchange/frmNetTrans.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "exchange/NetFiles.h"
#include "exchange/frmPubLimit.h"
#include "ui/common/DateBox.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OneClick.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/frmDate.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QVBoxLayout>

using basSub::Px;
using basSub::PxRect;

const QString frmNetTrans::kTempName = QStringLiteral("SUBDB.$$$");

namespace {
const QString kSubDB = QStringLiteral("SUBDB.MDB");
}

frmNetTrans::frmNetTrans(QWidget* parent) : NetDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmNetTrans"), QStringLiteral("ネットワーク"),
                        QSize(Px(9720 - 90), Px(7215)));
    Frame1 = basSub::NewCtl<QGroupBox>(this, "Frame1", PxRect(120, 540, 2835, 5055),
                                       QStringLiteral("送信レシピ種類"));
    // Kinds beyond the frame's height are reached by scrolling.
    scrKinds = new QScrollArea(Frame1);
    scrKinds->setObjectName(QStringLiteral("scrKinds"));
    scrKinds->setFrameShape(QFrame::NoFrame);
    scrKinds->setWidgetResizable(true);
    scrKinds->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* frameLay = new QVBoxLayout(Frame1);
    frameLay->setContentsMargins(Px(60), Px(60), Px(60), Px(60));
    frameLay->addWidget(scrKinds);
    auto* kindsBox = new QWidget;
    auto* kindsLay = new QVBoxLayout(kindsBox);
    kindsLay->setContentsMargins(Px(60), 0, 0, 0);
    kindsLay->setSpacing(Px(315) / 4); // 1.25 times the option's height apart
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, DTV FROM RKIND"));
    while (q.next()) {
        auto* o = new QRadioButton(readText(q.value(1)), kindsBox);
        o->setObjectName(QStringLiteral("optRknd%1").arg(optRknd.size()));
        o->setProperty("kind", readLong(q.value(0)));
        o->setMinimumHeight(Px(315));
        o->setToolTip(o->text());
        kindsLay->addWidget(o);
        optRknd.push_back(o);
        connect(o, &QRadioButton::clicked, this, [this] { ShowItems(); });
    }
    kindsLay->addStretch(1);
    scrKinds->setWidget(kindsBox);

    List1 = basSub::NewCtl<QListWidget>(this, "List1", PxRect(3120, 660, 5655, 4905));
    basSub::NewCtl<QLabel>(this, "Label1", PxRect(5340, 180, 975, 315), QStringLiteral("転送先を"));
    DTPicker2 = basSub::NewCtl<basSub::DateBox>(this, "DTPicker2", PxRect(6360, 120, 1635, 375));
    DTPicker2->setDate(Globals::today());
    auto* label2 =
        basSub::NewCtl<QLabel>(this, "Label2", PxRect(8040, 180, 1000, 315), QStringLiteral("からへ"));
    // The whole date shows: the picker widens past its design width when
    // the font needs it, and the label after it moves along.
    if (const int need = DTPicker2->sizeHint().width(); need > DTPicker2->width()) {
        DTPicker2->resize(need, DTPicker2->height());
        label2->move(DTPicker2->geometry().right() + Px(45), label2->y());
    }
    cmdAdd = basSub::NewButton(this, "cmdAdd", QStringLiteral("追加"), PxRect(3180, 5820, 735, 375));
    cmdDel = basSub::NewButton(this, "cmdDel", QStringLiteral("削除"), PxRect(3180, 6240, 735, 375));
    cmdSrc = basSub::NewButton(this, "cmdSrc", QStringLiteral("転送元変更"), PxRect(4080, 5820, 1335, 375));
    cmdDst = basSub::NewButton(this, "cmdDst", QStringLiteral("転送先変更"), PxRect(4080, 6240, 1335, 375));
    cmdNetStart =
        basSub::NewButton(this, "cmdNetStart", QStringLiteral("アップロード"), PxRect(5880, 5820, 1515, 375));
    cmdTest = basSub::NewButton(this, "cmdTest", QStringLiteral("テスト"), PxRect(5880, 6300, 1515, 375));
    cmdEnd = basSub::NewButton(this, "cmdEnd", QStringLiteral("閉じる"), PxRect(8100, 6300, 1515, 375));
    cmdLimit = basSub::NewButton(this, "cmdLimit", QStringLiteral("制限設定"), PxRect(240, 5820, 1275, 375));
    lblProgress = basSub::NewCtl<QLabel>(this, "lblProgress", PxRect(120, 6720, 7695, 315));
    lblProgress->setAlignment(Qt::AlignCenter);
    // The window keeps its design font.
    List1->setFont(basSub::DesignFont(14.25));

    connect(List1, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(DTPicker2, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        items_.Renumber(d);
        RefreshList();
    });
    // The items' destinations follow the day 転送先 took: every button that
    // acts on them stops at a date typed there and refused.
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        if (!DTPicker2->Accepted()) return;
        const int kind = chosenKind();
        if (kind < 0 || !items_.Add(kind, Globals::today())) return;
        ShowItems();
        List1->setCurrentRow(List1->count() - 1);
    });
    connect(cmdDel, &QPushButton::clicked, this, [this] {
        if (!DTPicker2->Accepted()) return;
        const int row = List1->currentRow();
        if (row < 0 || row >= linePos_.size()) return;
        items_.Del(linePos_[row]);
        RefreshList();
    });
    connect(cmdSrc, &QPushButton::clicked, this, [this] { InputDate(false); });
    connect(cmdDst, &QPushButton::clicked, this, [this] { InputDate(true); });
    connect(cmdLimit, &QPushButton::clicked, this, [this] {
        frmPubLimit w(this);
        w.exec();
    });
    OneClick::DoubleIsOne(cmdNetStart);
    OneClick::DoubleIsOne(cmdTest);
    connect(cmdNetStart, &QPushButton::clicked, this, [this] { startClick(false); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { startClick(true); });
    connect(cmdEnd, &QPushButton::clicked, this, &frmNetTrans::reject);
    SetTransMode();
}

void frmNetTrans::SetRange(const QDate&, const QDate& dte) {
    {
        // A preset is no pick: the items keep their dates.
        const QSignalBlocker b(DTPicker2);
        DTPicker2->setDate(dte);
    }
    if (!optRknd.isEmpty()) {
        optRknd[0]->setChecked(true);
        ShowItems();
    }
}

void frmNetTrans::SetNdt(int knd, const QDate& dt) {
    items_.SetNdt(knd, dt);
}

void frmNetTrans::Clear() {
    items_.Clear();
}

int frmNetTrans::chosenKind() const {
    const int i = basSub::GetOptIndex(optRknd);
    return i < 0 ? -1 : optRknd[i]->property("kind").toInt();
}

void frmNetTrans::ShowItems() {
    List1->clear();
    linePos_ = items_.Positions(chosenKind());
    for (int pos : linePos_)
        List1->addItem(items_.LineText(pos));
    updateButtons();
}

void frmNetTrans::RefreshList() {
    const int row = List1->currentRow();
    ShowItems();
    if (row >= 0 && row < List1->count())
        List1->setCurrentRow(row);
    else if (row >= List1->count() && List1->count() > 0)
        List1->setCurrentRow(List1->count() - 1);
    updateButtons();
}

void frmNetTrans::InputDate(bool dst) {
    if (!DTPicker2->Accepted()) return;
    const int row = List1->currentRow();
    if (row < 0 || row >= linePos_.size()) return;
    const int pos = linePos_[row];
    frmDate d(this);
    const auto& it = items_.items().at(pos);
    d.setDt(dst ? it.DstDate : it.SrcDate);
    d.exec();
    if (d.Tag != QLatin1String("1")) return;
    if (dst)
        items_.SetDst(pos, d.dt());
    else
        items_.SetSrc(pos, d.dt());
    RefreshList();
}

void frmNetTrans::updateButtons() {
    const bool idle = !busy();
    const bool kind = chosenKind() >= 0;
    for (QRadioButton* o : optRknd)
        o->setEnabled(idle);
    List1->setEnabled(idle);
    DTPicker2->setEnabled(idle);
    cmdLimit->setEnabled(idle);
    cmdAdd->setEnabled(idle && kind);
    cmdDel->setEnabled(idle && kind);
    cmdSrc->setEnabled(idle && kind);
    cmdDst->setEnabled(idle && kind);
}

void frmNetTrans::SetTransMode() {
    cmdNetStart->setText(busy() ? QStringLiteral("中  止") : QStringLiteral("アップロード"));
    cmdEnd->setEnabled(!busy());
    updateButtons();
}

void frmNetTrans::startClick(bool test) {
    if (busy()) {
        // Either button aborts the transfer under way.
        AbortTransfer();
        return;
    }
    if (!DTPicker2->Accepted()) return;
    if (items_.count() == 0) return;
    const QString host = test ? gTestHost : gNetHost;
    const QString user = test ? gTestID : gNetID;
    const QString pass = test ? gTestPass : gNetPass;
    if (!CheckSettings(host, user, pass,
                       test ? QStringLiteral("テスト用ネットワーク設定がされていません")
                            : QStringLiteral("ネットワーク設定がされていません")))
        return;
    if (items_.ChkDstDate()) {
        MsgBox::show(QStringLiteral("転送先の日付が重なっています"), QString(), QMessageBox::Ok,
                     QMessageBox::Critical, this);
        return;
    }
    if (items_.ChkSrcDate()) {
        MsgBox::show(QStringLiteral("転送元の日付が重なっています"), QString(), QMessageBox::Ok,
                     QMessageBox::Critical, this);
        return;
    }
    // What every store fetches is replaced: asked once, naming the server.
    if (!test && MsgBox::show(QStringLiteral("サーバー「%1」の献立データを置き換えます。\n"
                                             "各店舗が取得するデータが変わります。送信しますか？")
                                  .arg(host.trimmed()),
                              QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    ExecTrans(host, user, pass);
    if (busy()) setBusy(false);
    // One run per opening: a click that reaches the closed window starts none.
    cmdNetStart->setEnabled(false);
    cmdTest->setEnabled(false);
    accept();
}

bool frmNetTrans::ClaimName(const QString& remote) {
    const QByteArray b = ftp_.ServerBytes(remote);
    if (b.isEmpty()) return true; // the store itself says why it cannot go
    const auto it = claimed_.constFind(b);
    if (it != claimed_.cend()) return *it == remote;
    claimed_.insert(b, remote);
    return true;
}

void frmNetTrans::PutOptional(const QString& local, const QString& remote, const QString& label) {
    if (Stopped() || !ClaimName(remote)) {
        left_.note(RunFiles::NotDone, remote);
        return;
    }
    prefix_ = label;
    StoreOutcome out;
    const bool put = Retried([&] { return ftp_.Store(remote, local, &out); });
    bool placed = false;
    if (put)
        left_.forget(remote); // the name holds this run's file now
    else
        // What the server's answers showed under the name decides.
        left_.note(Unsent(out, remote, &placed), remote);
    if (put || placed) ++sent_;
    // A try sent again onto the name it could not free went beside it.
    QStringList kept, untold;
    ClearBeside(remote, QString(), kept, untold, &FtpClient::Shown);
    for (const QString& n : kept)
        left_.note(RunFiles::Kept, n);
    for (const QString& n : untold)
        left_.note(RunFiles::Unknown, n);
    prefix_.clear();
}

QString frmNetTrans::DoneText(const RunFiles& files, const QString& listError, int stoppedAfter) {
    const QString done =
        stoppedAfter < 0 ? QStringLiteral("アップロード完了")
                         : QStringLiteral("中止しました。献立データと、写真と盛付指示書 %1 件を送信しました。")
                               .arg(stoppedAfter);
    QString t = files.Text(done, QStringLiteral("送信できなかったファイルがあります:"));
    // A warning inside the completion, in its own words; the server's reply
    // (or what kept it) follows as it was.
    if (!listError.isEmpty())
        t += QStringLiteral("\n\nサーバーのファイル一覧を取得できなかったため、以前の写真と盛付指示書を"
                            "削除していません。\n") +
             listError;
    return t;
}

QString frmNetTrans::PublishedNote(FtpClient::TargetState s) {
    switch (s) {
    case FtpClient::TargetState::Missing:
        return QStringLiteral("サーバーには今 %1 がありません (以前のファイルは %2 にあります)。"
                              "もう一度アップロードするまで、各店舗では公開データが見つかりません。")
            .arg(kSubDB, FtpClient::AsideName(kSubDB));
    case FtpClient::TargetState::MaybeMissing:
        return QStringLiteral("サーバーには今 %1 がないかもしれません (以前のファイルは %2 にあるかもしれません)。"
                              "もう一度アップロードするまで、各店舗では公開データが見つからないことがあります。")
            .arg(kSubDB, FtpClient::AsideName(kSubDB));
    case FtpClient::TargetState::Unfinished:
        return QStringLiteral(
                   "サーバーの %1 は書き込みの途中かもしれません。もう一度アップロードしてください。")
            .arg(kSubDB);
    case FtpClient::TargetState::Unconfirmed:
        return QStringLiteral("サーバーの %1 が今回送ったファイルか確かめられませんでした。"
                              "もう一度アップロードしてください。")
            .arg(kSubDB);
    case FtpClient::TargetState::Cleared:
        return QStringLiteral("サーバーの %1 は書き込みの途中で、削除しました。もう一度アップロードするまで、"
                              "各店舗には新しい献立データが届きません。")
            .arg(kSubDB);
    case FtpClient::TargetState::Kept:
        return QStringLiteral("献立データは送信されていません。サーバーの %1 は以前のままです。").arg(kSubDB);
    case FtpClient::TargetState::Unchecked:
        return QStringLiteral(
                   "サーバーは %1 を今回送ったファイルに置き換えたと答えましたが、確かめられませんでした。")
            .arg(kSubDB);
    case FtpClient::TargetState::Replaced:
        break;
    }
    return QString();
}

void frmNetTrans::PutPic(const QString& name, const QString& label, const QString& folder) {
    const QString path = NetFiles::SafeJoin(folder, name, QStringLiteral(".jpg"));
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    PutOptional(path, name, label);
}

void frmNetTrans::ExecTrans(const QString& host, const QString& user, const QString& password) {
    setBusy(true);
    Exchange::BuildOutput built;
    const Exchange::Result b =
        Exchange::BuildTransfer(items_.items(), built, [this](const QString& t) { ShowLabel(t); });
    if (!b.ok()) {
        // Nothing is sent from a failed build.
        ShowLabel(QString());
        MsgBox::show(b.text, QString(), QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }

    BeginConnection();
    if (!Guarded([&] { return ftp_.LogIn(host, user, password); })) return;
    // The file goes under a name no store fetches and takes the real name
    // once whole; a leftover of an earlier run is replaced by the store.
    prefix_ = QStringLiteral("[献立データ]");
    const QString words = QStringLiteral("「新しい献立データ」");
    QString stored;
    if (!PutTemp(kTempName, gSubDBPath, words, stored, &PublishedNote)) return;
    prefix_.clear();
    // Published only once SUBDB.MDB on the server is the file just built.
    if (!PutInPlace(kTempName, stored, kSubDB, gSubDBPath, words, &PublishedNote)) return;

    ShowLabel(QStringLiteral("以前の写真データを削除中"));
    left_ = RunFiles();
    sent_ = 0;
    // What the server would not let go of is named for whoever runs it, and
    // so is what no answer told of.
    for (const QString& t : TempsLeft(kTempName, stored, words, kSubDB))
        left_.note(RunFiles::Kept, t);
    for (const QString& t : TempsUntold(stored, words, kSubDB))
        left_.note(RunFiles::Unknown, t);
    claimed_.clear();
    QVector<FtpEntry> entries;
    // Only a whole listing names what to clear; without one nothing is.
    QString listError;
    // After 中止 nothing more changes on the server: no listing is needed.
    if (!Stopped() && !Retried([&] { return ftp_.List(QString(), entries); }))
        listError = ftp_.lastError().why();
    // Last week's copy an earlier run left aside is of no more use either.
    if (!Stopped()) DropOldAside(entries, kSubDB, left_);
    for (const QString& pattern : {QStringLiteral("*.jpg"), QStringLiteral("*.xls")})
        for (const FtpEntry& e : entries)
            // Only bare names: a listed "../x.jpg" must not delete outside.
            // After 中止 last week's files stay as they are; the delete it
            // stopped may or may not have been carried out.
            if (!Stopped() && !e.isDir && FtpClient::MatchPattern(e.name, pattern) &&
                FtpClient::IsBareName(e.name) && !ftp_.DeleteIfExists(e.name))
                left_.note(DeleteUntold() ? RunFiles::Unknown : RunFiles::Kept, FtpClient::Shown(e.name));

    for (const Exchange::TransItem& it : items_.items()) {
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT KIND, PIC, DATE FROM RECIPE WHERE DATE = ? AND KIND = ?"),
                     {it.SrcDate.toString(Qt::ISODate), it.KIND});
        while (q.next()) {
            const QDate d = readDate(q.value(2));
            const QString label = QStringLiteral("[レシピ写真 ") + QString::number(d.month()) +
                                  QStringLiteral("月") + QString::number(d.day()) + QStringLiteral("日") +
                                  basFile::GetRKindName(readLong(q.value(0))) + QStringLiteral("] ");
            PutPic(readText(q.value(1)), label, gRpicDir);
        }
    }
    const int n = static_cast<int>(built.dishPics.size());
    for (int j = 1; j <= n; ++j) {
        const QString& entry = built.dishPics[j - 1];
        const int comma = entry.indexOf(QLatin1Char(','));
        const QString pic = comma < 0 ? entry : entry.left(comma);
        const QString dish = comma < 0 ? QString() : entry.mid(comma + 1);
        PutPic(pic, QStringLiteral("[献立写真 %1/%2 %3] ").arg(j).arg(n).arg(dish), gKpicDir);
    }
    for (const auto& [local, remote] : built.workbooks) {
        if (!QFileInfo(local).isFile() || !FtpClient::IsBareName(remote)) continue;
        PutOptional(local, remote,
                    QStringLiteral("[盛付指示書 ") + QFileInfo(local).completeBaseName() + QLatin1Char(']'));
    }

    // 中止 during the pictures and workbooks stopped the run at the next
    // file: the end says so, and what went.
    const bool stopped = Stopped();
    ftp_.LogOut();
    ShowLabel(stopped ? QStringLiteral("データ転送中断") : QStringLiteral("データ転送完了"));
    // Files the server kept are not a failed publication, but are named.
    MsgBox::show(DoneText(left_, listError, stopped ? sent_ : -1), QString(), QMessageBox::Ok,
                 left_.empty() && listError.isEmpty() && !stopped ? QMessageBox::NoIcon : QMessageBox::Warning,
                 this);
    setBusy(false);
}
