#include "exchange/NetDialog.h"

#include "data/Globals.h"
#include "exchange/NetFiles.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowSetup.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QTemporaryFile>

namespace {
const QString kKeptHeading = QStringLiteral("サーバーから削除できなかったファイルが残っています:");
const QString kUnknownHeading = QStringLiteral("サーバーでの状態を確かめられなかったファイルがあります:");

// A temporary as whoever runs the server removes it, and as the user knows it.
QString tempLine(const QString& name, const QString& words) {
    return FtpClient::Shown(name) + QStringLiteral(" (%1の一時ファイル)").arg(words);
}

// Last week's file aside, the same way.
QString asideLine(const QString& target) {
    return FtpClient::Shown(FtpClient::AsideName(target)) +
           QStringLiteral(" (以前の %1)").arg(FtpClient::Shown(target));
}
} // namespace

void RunFiles::forget(const QString& name) {
    kept.removeAll(name);
    notDone.removeAll(name);
    unknown.removeAll(name);
    cut.removeAll(name);
    aside.removeAll(name);
    emptied.removeAll(name);
}

void RunFiles::note(Group g, const QString& name) {
    forget(name);
    QStringList* const lists[] = {&kept, &notDone, &unknown, &cut, &aside, &emptied};
    *lists[g] << name;
}

QString RunFiles::Text(const QString& done, const QString& notDoneHeading) const {
    constexpr int kNamed = 10;
    QString t = done;
    const auto group = [&](const QString& heading, const QStringList& names) {
        if (names.isEmpty()) return;
        t += QStringLiteral("\n\n") + heading;
        for (int i = 0; i < names.size() && i < kNamed; ++i)
            t += QLatin1Char('\n') + names[i];
        if (names.size() > kNamed) t += QStringLiteral("\nほか%1件").arg(names.size() - kNamed);
    };
    group(kKeptHeading, kept);
    group(notDoneHeading, notDone);
    group(QStringLiteral("サーバーに書きかけのまま残り、削除できなかったファイルがあります:"), cut);
    group(QStringLiteral("サーバーに書きかけのまま残り、削除できなかったため、店舗が取得しないよう"
                         "名前の末尾に「.cut」を付けたファイルがあります:"),
          aside);
    group(QStringLiteral("サーバーに書きかけのまま残り、削除も名前の変更もできなかったため、"
                         "店舗が取得しないよう空にしたファイルがあります:"),
          emptied);
    group(kUnknownHeading, unknown);
    return t;
}

NetDialog::NetDialog(QWidget* parent) : QDialog(parent) {
    ftp_.onProgress = [this](qint64 done, qint64 total) {
        const QString t = ProgressText(prefix_, done, total);
        if (!t.isEmpty() && lblProgress) setLabel(t);
    };
}

QString NetDialog::ProgressText(const QString& prefix, qint64 done, qint64 total) {
    if (total <= 0) return QString();
    // In floating point: bytes times 100 may pass any integer range.
    const double pct = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    return prefix + QStringLiteral("転送中 (") + QString::number(pct, 'f', 1) + QStringLiteral("%)");
}

bool NetDialog::SettingsMissing(const QString& host, const QString& user, const QString& password) {
    return host.trimmed().isEmpty() || user.trimmed().isEmpty() || password.trimmed().isEmpty();
}

void NetDialog::reject() {
    if (busy_) {
        MsgBox::show(QStringLiteral("転送中です。"), QString(), QMessageBox::Ok, QMessageBox::NoIcon, this);
        return;
    }
    QDialog::reject();
}

void NetDialog::setBusy(bool on) {
    busy_ = on;
    SetTransMode();
}

bool NetDialog::CheckSettings(const QString& host, const QString& user, const QString& password,
                              const QString& missingText) {
    if (!SettingsMissing(host, user, password)) return true;
    MsgBox::show(missingText, QString(), QMessageBox::Ok, QMessageBox::Critical, this);
    return false;
}

void NetDialog::setLabel(const QString& text) {
    if (text == lblProgress->text()) return;
    // A long dish name shrinks the text rather than losing its ends.
    static const QFont design = basSub::DesignFont();
    static const QFontMetricsF fm(design);
    if (lblProgress->font() != design) lblProgress->setFont(design);
    lblProgress->setText(text);
    if (fm.horizontalAdvance(text) >= lblProgress->width()) basSub::FitLabelFont(lblProgress);
}

void NetDialog::ShowLabel(const QString& text) {
    setLabel(text);
    lblProgress->repaint();
}

void NetDialog::BeginConnection() {
    ShowLabel(QStringLiteral("サーバーに接続しています"));
    retries_ = 0;
    ftp_.setPassive(gPassiveMode != 0);
}

bool NetDialog::Retried(const std::function<bool()>& op) {
    for (;;) {
        if (op()) return true;
        // A stop is never repeated past, whatever the failure says.
        if (Stopped() || !ftp_.lastError().retry() || retries_ >= kMaxRetries) break;
        ++retries_;
    }
    // The label must not go on showing the share of a transfer that failed.
    ShowLabel(prefix_ + (ftp_.lastError().number == FtpClient::kAborted || Stopped()
                             ? QStringLiteral("転送を中止しました")
                             : QStringLiteral("転送に失敗しました")));
    return false;
}

bool NetDialog::Guarded(const std::function<bool()>& op, const std::function<QString()>& note) {
    if (Retried(op)) return true;
    const FtpError e = ftp_.lastError();
    const QString more = note ? note() : QString();
    const QString tail = more.isEmpty() ? QString() : QStringLiteral("\n\n") + more;
    if (e.number == FtpClient::kAborted || Stopped()) {
        EndStopped(more);
        return false;
    }
    MsgBox::show(e.text + tail, QString(), QMessageBox::Ok, QMessageBox::NoIcon, this);
    setBusy(false);
    return false;
}

bool NetDialog::PutTemp(const QString& temp, const QString& local, const QString& words, QString& stored,
                        const TargetNote& noteFor) {
    ftp_.setShownAs(temp, words);
    stored = temp;
    besideKept_.clear();
    besideUntold_.clear();
    StoreOutcome sent;
    const QString notSent = noteFor(FtpClient::TargetState::Kept);
    const auto clearBeside = [&] {
        ClearBeside(temp, stored, besideKept_, besideUntold_,
                    [&words](const QString& copy) { return tempLine(copy, words); });
    };
    const bool put = Guarded(
        [&] {
            if (ftp_.Store(temp, local, &sent)) return true;
            // The server keeps temp and stored the file beside it, whole:
            // that copy takes the real name, so a temporary it will not
            // delete never stops a later run.
            if (sent.storedAs.isEmpty()) return false;
            stored = sent.storedAs;
            ftp_.setShownAs(stored, words);
            return true;
        },
        [&] {
            // A cut part goes where the server allows; what stays is named
            // for whoever runs the server, and so is a temporary whose state
            // no answer told (a stop during its questions): it may be whole.
            // A stop says too that the old file stands as it was.
            const QString lead = Stopped() ? notSent : QString();
            bool untold = sent.holds == StoreOutcome::Holds::Unknown && sent.reached;
            QStringList kept;
            if (sent.holds == StoreOutcome::Holds::Part) {
                untold = false;
                if (!ftp_.DeleteIfExists(temp)) {
                    untold = DeleteUntold();
                    if (!untold) kept << tempLine(temp, words);
                }
            }
            clearBeside();
            return WithTempsLeft(lead, kept + besideKept_,
                                 (untold ? QStringList{tempLine(temp, words)} : QStringList()) +
                                     besideUntold_);
        });
    if (!put) return false;
    clearBeside();
    // 中止 at the store's last answer, its file found whole: the stop holds,
    // and last week's file stays what the others fetch.
    if (!Stopped()) return true;
    EndStopped(Joined({notSent, DropTemp(temp, stored, words)}));
    return false;
}

void NetDialog::ClearBeside(const QString& remote, const QString& keep, QStringList& kept, QStringList& untold,
                            const std::function<QString(const QString&)>& line) {
    // Copies a try stored beside the name (a server that keeps the earlier
    // try's file and stores under new names) are of no use: they go where
    // the server allows, and what stays is named.
    for (const QString& copy : ftp_.StoredBeside(remote)) {
        if (copy == keep || ftp_.DeleteIfExists(copy)) continue;
        const bool unknown = DeleteUntold();
        (unknown ? untold : kept) << line(copy);
    }
}

bool NetDialog::PutInPlace(const QString& temp, const QString& stored, const QString& target,
                           const QString& local, const QString& words, const TargetNote& noteFor) {
    const qint64 size = QFileInfo(local).size();
    return Guarded(
        [&] {
            if (ftp_.Replace(stored, target, size, local)) return true;
            // Stopped once the new file was in place: it went.
            return ftp_.lastError().number == FtpClient::kAborted &&
                   ftp_.targetState() == FtpClient::TargetState::Replaced;
        },
        [&] {
            // A cut file must not be fetched as a whole one.
            ftp_.DropUnfinished();
            return Joined({noteFor(ftp_.targetState()), DropTemp(temp, stored, words, target)});
        });
}

QString NetDialog::DropTemp(const QString& temp, const QString& stored, const QString& words,
                            const QString& target) {
    QStringList kept = TempsLeft(temp, stored, words, target);
    QStringList unknown = TempsUntold(stored, words, target);
    // A temporary the server would not delete was emptied before a plain
    // store, and TempsLeft names it; one renamed into place or deleted is
    // not asked after, nor one TempsUntold names.
    if (!ftp_.tempKept() && !ftp_.tempGone() && !ftp_.tempUntold() && !ftp_.DeleteIfExists(stored)) {
        if (DeleteUntold())
            unknown << tempLine(stored, words);
        else
            kept << tempLine(stored, words);
    }
    return WithTempsLeft(QString(), kept, unknown);
}

void NetDialog::EndStopped(const QString& note) {
    ftp_.LogOut();
    ShowLabel(QStringLiteral("データ転送中断"));
    MsgBox::show(Joined({QStringLiteral("中止しました。"), note}), QString(), QMessageBox::Ok, QMessageBox::NoIcon,
                 this);
    setBusy(false);
}

QString NetDialog::Joined(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QStringLiteral("\n\n"));
}

QStringList NetDialog::TempsLeft(const QString& temp, const QString& stored, const QString& words,
                                 const QString& target) const {
    QStringList names;
    if (stored != temp) names << temp;
    if (ftp_.tempKept()) names << stored;
    for (QString& n : names)
        n = tempLine(n, words);
    names << besideKept_;
    if (!target.isEmpty() && ftp_.asideKept()) names << asideLine(target);
    return names;
}

QStringList NetDialog::TempsUntold(const QString& stored, const QString& words, const QString& target) const {
    QStringList names;
    if (ftp_.tempUntold()) names << tempLine(stored, words);
    names << besideUntold_;
    if (!target.isEmpty() && ftp_.asideUntold()) names << asideLine(target);
    return names;
}

QString NetDialog::WithTempsLeft(const QString& note, const QStringList& temps, const QStringList& untold) {
    QStringList parts{note};
    if (!temps.isEmpty()) parts << kKeptHeading + QLatin1Char('\n') + temps.join(QLatin1Char('\n'));
    if (!untold.isEmpty()) parts << kUnknownHeading + QLatin1Char('\n') + untold.join(QLatin1Char('\n'));
    return Joined(parts);
}

void NetDialog::DropOldAside(const QVector<FtpEntry>& entries, const QString& target, RunFiles& files) {
    // This run's own copy aside is gone, or named already.
    if (ftp_.asideKept() || ftp_.asideUntold()) return;
    const QByteArray aside = FtpClient::BytesOf(FtpClient::AsideName(target));
    for (const FtpEntry& e : entries) {
        if (e.isDir || FtpClient::BytesOf(e.name) != aside) continue;
        if (!ftp_.DeleteIfExists(e.name))
            files.note(DeleteUntold() ? RunFiles::Unknown : RunFiles::Kept, asideLine(target));
        return;
    }
}

RunFiles::Group NetDialog::Unsent(const StoreOutcome& out, const QString& remote, bool* placed) {
    using H = StoreOutcome::Holds;
    using N = StoreOutcome::Next;
    if (placed) *placed = false;
    // The judgement's next step decides what goes. Where the tries ran out
    // on a store to send again, what another try would have replaced goes
    // as the judgement clears it once no try is left: a cut part, last
    // week's file; a file no answer told may be whole and stays.
    const bool clear = out.next == N::DeleteAndName ||
                       (out.next == N::SendAgain && (out.holds == H::Part || out.holds == H::Old));
    if (!clear) {
        // Untold, but no STOR of it ever went: nothing of this run's file
        // can be there.
        if (out.holds == H::Unknown) return out.reached ? RunFiles::Unknown : RunFiles::NotDone;
        return out.holds == H::Part ? RunFiles::Cut : RunFiles::NotDone;
    }
    if (ftp_.DeleteIfExists(remote)) return RunFiles::NotDone;
    if (ftp_.lastError().unknown()) return RunFiles::Unknown;
    // Last week's file stays, and this week's was not sent; a cut part of
    // this week's would stand on the server as if it were whole.
    if (out.holds != H::Part) return RunFiles::NotDone;
    const RunFiles::Group g = SetAside(remote);
    if (g == RunFiles::Aside && !out.storedAs.isEmpty() && !Stopped() && PutBeside(out.storedAs, remote) &&
        placed)
        *placed = true;
    return g;
}

bool NetDialog::PutBeside(const QString& copy, const QString& remote) {
    // The copy as the store left it, and then under the name: the same size
    // both times, or it is not the file sent.
    const RemoteFile before = ftp_.Examine(copy);
    if (before.answer != RemoteFile::Sized || !ftp_.Rename(copy, remote)) return false;
    const RemoteFile after = ftp_.Examine(remote);
    return after.answer == RemoteFile::Sized && after.size == before.size;
}

RunFiles::Group NetDialog::SetAside(const QString& remote) {
    if (ftp_.Rename(remote, NetFiles::CutName(remote))) return RunFiles::Aside;
    if (ftp_.lastError().number == FtpClient::kAborted) return RunFiles::Cut;
    QTemporaryFile empty;
    StoreOutcome out;
    if (empty.open() && ftp_.Store(remote, empty.fileName(), &out)) return RunFiles::Emptied;
    return RunFiles::Cut;
}

void NetDialog::AbortTransfer() {
    ftp_.Abort();
}
