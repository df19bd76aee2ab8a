// Replace: a whole temporary file put in the place of the old one, decided
// from the run's record of the server's replies alone. Nothing is deleted
// before the new file can land: the old one goes aside by a rename, and is
// deleted only once the new one is in its place.
#include "exchange/FtpSession.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace FtpDetail;

// What a run has learnt of the names a Replace works on, kept across the
// run's retries of it (a new log-in, or another pair of names, starts a new
// record). Every entry comes from the replies to Replace's own commands: a
// command whose answer never came may or may not have been carried out.
struct ReplaceRecord {
    enum class Step {
        NotDone,    // not sent, or refused with an answer
        Confirmed,  // answered 2xx
        Unanswered, // sent, its answer lost: may have been carried out
    };
    QString temp, target;
    // The last rename of temp onto target.
    Step rename = Step::NotDone;
    // Some RNTO of temp onto target, sent after RNFR's 350, went unanswered:
    // only then may a temp the server shows gone be taken as renamed.
    bool renameWentUnanswered = false;
    // The connection of that RNTO was seen closed by the server (or none is
    // left unanswered): a temp the server still shows then shows it was
    // not renamed. Otherwise the server may carry the rename out yet.
    bool renameAskable = true;
    // The old target renamed aside (AsideName), and not yet put back or
    // deleted.
    Step moved = Step::NotDone;
    // As renameAskable, for the last rename of the old target (aside, or
    // back).
    bool movedAskable = true;
    // The new file is in place and the old one stays aside: its delete was
    // refused (or never went).
    bool asideKept = false;
    // The new file is in place, and whether the old one stays aside no
    // answer told: its delete went unanswered.
    bool asideUntold = false;
    // The rename of temp onto target was answered as done, and the check
    // of target after it got no answer that tells.
    bool checkUntold = false;
    // A plain store under target started, on a server that renames nothing:
    // until it is checked whole, target may hold part of the new file.
    bool plainStore = false;
    // What target held before the plain store's first try, and what the
    // last try left there.
    FtpJudge::NameState plainBefore;
    bool plainBeforeAsked = false;
    StoreOutcome::Holds plainHolds = StoreOutcome::Holds::Unknown;
    // target was seen holding the new file.
    bool published = false;
    // The temporary was cleared before the plain store.
    bool tempCleared = false;
    // The server refused to delete temp: it stays, empty where the server
    // let it be stored over.
    bool tempKept = false;
    // A delete of temp before the plain store went unanswered: it may have
    // been carried out, so a later refusal may be a server's own words for
    // a file that is gone.
    bool tempDeleteLost = false;
    // Whether temp stays no answer told: nothing was stored over it.
    bool tempUntold = false;
};

// The record is complete only here, so the session is made and ended here.
FtpClient::Impl::Impl() : rec(std::make_unique<ReplaceRecord>()) {}

FtpClient::Impl::~Impl() = default;

void FtpClient::Impl::forgetReplace() {
    rec = std::make_unique<ReplaceRecord>();
}

QString FtpClient::Impl::storedBeside(const QString& name, const FtpJudge::NameState& before, qint64 size) {
    QStringList now;
    if (!before.siblingsAsked || !siblings(name, now, false)) return QString();
    // The highest number is the last store's ("name.1" may be an earlier
    // try's, or another run's).
    QString newest;
    qulonglong highest = 0;
    for (const QString& s : now) {
        if (before.siblings.contains(s)) continue;
        const qulonglong n = s.mid(s.lastIndexOf(QLatin1Char('.')) + 1).toULongLong();
        if (newest.isEmpty() || n > highest) {
            newest = s;
            highest = n;
        }
    }
    if (newest.isEmpty()) return QString();
    const QString dir = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
    // The store's own failure stands, whatever this question came to.
    const FtpError kept = err;
    const RemoteFile f = examine(dir + newest);
    err = kept;
    return f.answer == RemoteFile::Sized && f.size == size ? dir + newest : QString();
}

QString FtpClient::AsideName(const QString& target) {
    return target + QStringLiteral(".old");
}

FtpClient::Renamed FtpClient::renameStep(const QString& from, const QString& to) {
    d->forgetFolderOf(from);
    d->forgetFolderOf(to);
    const Impl::Answers a = d->rename(BytesOf(from), BytesOf(to));
    if (a.ok) return Renamed::Done;
    const FtpReply rnfr = a.at(0), rnto = a.at(1);
    // RNTO goes only after RNFR's 350: without its answer the rename may
    // have been carried out. Refused, with from there a moment before: not
    // renamed, whatever any rename of this run before it did. Its answer
    // may come once the stop or the lost connection ended the operation,
    // while the connection is heard out: it tells as well.
    if (rnfr.code == 350) {
        if (!rnto.sent) return Renamed::NotSent;
        if (rnto.positive()) return Renamed::Done;
        return rnto.answered() ? Renamed::Refused : Renamed::Lost;
    }
    if (!rnfr.answered()) return Renamed::NoAnswer;
    return rnfr.saysAbsent() ? Renamed::FromAbsent : Renamed::FromRefused;
}

FtpClient::Renamed FtpClient::intoPlace(const QString& temp, const QString& target) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    const Renamed n = renameStep(temp, target);
    if (n == Renamed::Done) {
        r.rename = Step::Confirmed;
    } else if (n == Renamed::Lost) {
        r.rename = Step::Unanswered;
        r.renameWentUnanswered = true;
        r.renameAskable = !d->changeUntold;
    }
    return n;
}

namespace {

// A failure that leaves it untold what the server holds under a name.
FtpError untoldFailure(const QString& why) {
    return failure(20000 + CURLE_UPLOAD_FAILED, failedHead(), why, FtpError::After::Untold);
}

} // namespace

bool FtpClient::untoldReplace(const QString& temp, const QString& target, const QString& reason) {
    if (d->passOn()) return false;
    d->err = untoldFailure(
        QStringLiteral("%1 が %2 になったか確かめられません。%3").arg(d->shown(temp), d->shown(target), reason));
    return false;
}

bool FtpClient::Replace(const QString& tempName, const QString& targetName, qint64 size,
                        const QString& localPath) {
    QString temp = tempName, target = targetName;
    if (!d->ready({temp, target}) || !d->toServer(temp) || !d->toServer(target)) return false;
    const int ts = static_cast<int>(temp.lastIndexOf(QLatin1Char('/')));
    const int gs = static_cast<int>(target.lastIndexOf(QLatin1Char('/')));
    if (temp.left(std::max(ts, 0)) != target.left(std::max(gs, 0))) return d->badName(target);
    ReplaceRecord& r = *d->rec;
    if (r.temp != temp || r.target != target) {
        r = ReplaceRecord();
        r.temp = temp;
        r.target = target;
    }
    r.published = false;
    if (replaceSteps(temp, target, size, localPath)) return true;
    if (d->err.number == kAborted || d->stopped()) {
        askAfterStop(temp, target, size);
        // The stop holds, whatever else the step came to.
        d->refuseStopped();
    }
    return false;
}

bool FtpClient::replaceSteps(const QString& temp, const QString& target, qint64 size, const QString& localPath) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    const auto untold = [&](const QString& reason) { return untoldReplace(temp, target, reason); };
    if (r.plainStore) return storeOver(temp, target, size, localPath);
    // The server put the new file there: only the final name is checked.
    if (r.rename == Step::Confirmed) return publishedAt(target, size);
    if (r.renameWentUnanswered) {
        const RemoteFile t = renameTold(temp);
        if (t.answer == RemoteFile::Absent) return publishedAt(target, size);
        // Still there, where the server may yet carry the rename out, tells
        // nothing: no second rename goes after it.
        if (!t.there() || r.renameWentUnanswered) return untold(t.reason);
    }
    if (r.moved != Step::NotDone) return replaceAside(temp, target, size, localPath);
    switch (intoPlace(temp, target)) {
    case Renamed::Done:
        return publishedAt(target, size);
    case Renamed::Lost:
    case Renamed::NoAnswer:
    case Renamed::NotSent:
        return false;
    case Renamed::FromAbsent:
    case Renamed::FromRefused: {
        // Not renamed now, and the old file stays. A temp the server still
        // shows is one it will not rename (Pure-FTPd -G refuses RNFR); one
        // gone was taken by another run or a clean-up.
        const FtpError refused = d->err;
        const RemoteFile t = d->examine(temp);
        if (!t.there()) return untold(t.answer == RemoteFile::Absent ? refused.reason : t.reason);
        d->err = refused;
        break;
    }
    case Renamed::Refused:
        break;
    }
    // The server will not rename temp onto the old file.
    return replaceAside(temp, target, size, localPath);
}

void FtpClient::askAfterStop(const QString& temp, const QString& target, qint64 size) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    // A stop may have come while the server carried out a rename whose
    // answer is still unread: the names are asked (on a new connection
    // where the stop left one waiting), so that the stop says what the
    // server holds. Then what this run moved aside is put back, or, once
    // the new file is in place, removed; nothing else is renamed or
    // deleted here, and another stop ends it.
    const FtpError stopped = d->err;
    const Impl::AfterStop asking(*d);
    if (r.renameWentUnanswered && renameTold(temp).answer == RemoteFile::Absent) {
        const RemoteFile g = d->examine(target);
        if (g.answer == RemoteFile::Unsized || (g.answer == RemoteFile::Sized && g.size == size)) {
            r.rename = Step::Confirmed;
            r.renameWentUnanswered = false;
            r.published = true;
        }
    }
    const bool inPlace = r.published || r.rename == Step::Confirmed;
    if (r.moved == Step::Unanswered && !inPlace) asideTold(target);
    if (r.moved == Step::Confirmed) {
        if (inPlace)
            dropAside(target);
        else if (r.rename == Step::NotDone && !r.plainStore)
            putBack(target);
    }
    d->err = stopped;
}

void FtpClient::dropAside(const QString& target) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    const QString aside = AsideName(target);
    const QByteArray dele = "DELE " + BytesOf(aside);
    // Removing what this run moved aside is one of the steps a stop still
    // allows.
    const Impl::AfterStop deleting(*d);
    d->allowed = {dele};
    const Impl::Answers a = d->ask({dele});
    d->allowed.clear();
    const FtpReply reply = a.at(0);
    r.moved = Step::NotDone;
    r.asideKept = false;
    r.asideUntold = false;
    if (a.ok || reply.positive() || reply.saysAbsent()) {
        d->noteFile(aside, -1);
        return;
    }
    // A delete refused (a server without deletes) leaves it for the next
    // run, which clears the name before using it; it is named meanwhile.
    // So is one that never went.
    if (reply.answered() || !d->wire.to(dele)) {
        r.asideKept = true;
        return;
    }
    // No answer is no refusal. Where the server may still carry the delete
    // out, nothing asked now tells; where it closed the connection, it is
    // done with it, and the name's answer on a new one tells.
    if (d->changeUntold) {
        r.asideUntold = true;
        return;
    }
    const Impl::AfterStop asking(*d);
    const RemoteFile f = d->examine(aside);
    if (f.answer == RemoteFile::Absent)
        d->noteFile(aside, -1);
    else if (f.there() || f.answer == RemoteFile::Refused)
        r.asideKept = true;
    else
        r.asideUntold = true;
}

void FtpClient::putBack(const QString& target) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    const QString aside = AsideName(target);
    // The stop was meant to leave the server as it was: last week's file
    // goes back under its name, as a failed rename into place puts it.
    d->allowed = {"RNFR " + BytesOf(aside), "RNTO " + BytesOf(target)};
    const Renamed n = renameStep(aside, target);
    d->allowed.clear();
    if (n == Renamed::Done) {
        r.moved = Step::NotDone;
    } else if (n == Renamed::Lost) {
        // Where the server has done with the rename, target tells.
        r.moved = Step::Unanswered;
        r.movedAskable = !d->changeUntold;
        if (r.movedAskable) asideTold(target);
    }
}

RemoteFile FtpClient::renameTold(const QString& temp) {
    ReplaceRecord& r = *d->rec;
    // A rename takes its source away: temp gone is temp renamed; still
    // there (or shown, its size refused: in use) it was not renamed.
    const RemoteFile t = d->examine(temp);
    if ((t.there() || t.answer == RemoteFile::Refused) && r.renameAskable) {
        r.renameWentUnanswered = false;
        r.rename = ReplaceRecord::Step::NotDone;
    }
    return t;
}

RemoteFile FtpClient::asideTold(const QString& target) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    // Whether the old file went aside: the server's answer for target.
    const RemoteFile old = d->examine(target);
    if (old.answer == RemoteFile::Absent)
        r.moved = Step::Confirmed;
    else if ((old.there() || old.answer == RemoteFile::Refused) && r.movedAskable)
        r.moved = Step::NotDone;
    return old;
}

bool FtpClient::publishedAt(const QString& target, qint64 size) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    // The rename put the temporary there: whatever the name holds is it,
    // and a size that differs is not mended by asking again.
    FtpJudge::StoreReply renamed;
    renamed.sent = size;
    bool told = false;
    const FtpJudge::Verdict v =
        d->afterStore(target, FtpJudge::NameState::Free(), renamed, FtpError(), &told);
    // What the server said of the rename is all that is known where no
    // answer since told what target holds. A stop that cut the check short
    // leaves the rename as done, as the stop's own questions take it.
    r.checkUntold = v.next != StoreOutcome::Next::Done && !told && !d->stopped();
    if (v.next != StoreOutcome::Next::Done) {
        if (d->err.retry() && d->err.after == FtpError::After::Repeat) d->err.after = FtpError::After::Report;
        return false;
    }
    r.published = true;
    // The old file has done its work.
    if (r.moved == Step::Confirmed) dropAside(target);
    d->err = FtpError();
    return true;
}

bool FtpClient::replaceAside(const QString& temp, const QString& target, qint64 size,
                             const QString& localPath) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    const QString aside = AsideName(target);
    const auto untold = [&](const QString& reason) { return untoldReplace(temp, target, reason); };
    if (r.moved == Step::Unanswered) {
        const RemoteFile old = asideTold(target);
        if (r.moved == Step::Unanswered) return untold(old.reason);
    }
    if (r.moved == Step::NotDone) {
        // temp was there; its size is checked before anything else moves. A
        // size the server never gave refuses nothing: the store was checked
        // as far as it could be.
        const RemoteFile t = d->examine(temp);
        switch (t.answer) {
        case RemoteFile::Sized:
            if (t.size == size) break;
            d->err = failure(20000 + CURLE_UPLOAD_FAILED, failedHead(),
                             QStringLiteral("サーバーの %1 は %2 バイトで、送った %3 バイトと違います")
                                 .arg(d->shown(temp))
                                 .arg(t.size)
                                 .arg(size));
            return false;
        case RemoteFile::Unsized:
            break;
        case RemoteFile::Absent:
        case RemoteFile::Refused:
        case RemoteFile::NoAnswer:
            if (d->passOn()) return false;
            d->err = untoldFailure(
                QStringLiteral("サーバーの %1 の大きさを確かめられません。%2").arg(d->shown(temp), t.reason));
            return false;
        }
        // A leftover of an earlier run under the aside name goes; the old
        // target itself stays where it is. Where it will not go, the old
        // target cannot go aside: the file is stored as the server allows.
        if (!DeleteIfExists(aside)) {
            if (d->passOn() || d->err.unknown()) return false;
            return storeOver(temp, target, size, localPath);
        }
        switch (renameStep(target, aside)) {
        case Renamed::Done:
            r.moved = Step::Confirmed;
            break;
        case Renamed::Lost:
            r.moved = Step::Unanswered;
            r.movedAskable = !d->changeUntold;
            return false;
        case Renamed::NoAnswer:
        case Renamed::NotSent:
            return false;
        case Renamed::FromAbsent:
        case Renamed::FromRefused: {
            // No old file to move, or the server will not move it: either
            // way it renames nothing it was asked to.
            const FtpError refused = d->err;
            const RemoteFile old = d->examine(target);
            if (old.answer == RemoteFile::NoAnswer) return untold(old.reason);
            if (d->passOn()) return false;
            d->err = refused;
            return storeOver(temp, target, size, localPath);
        }
        case Renamed::Refused:
            // Refused onto a free name: the server renames nothing.
            return storeOver(temp, target, size, localPath);
        }
    }
    // The old file is aside and the name free.
    switch (intoPlace(temp, target)) {
    case Renamed::Done:
        return publishedAt(target, size);
    case Renamed::Lost:
    case Renamed::NoAnswer:
    case Renamed::NotSent:
        return false;
    case Renamed::Refused:
    case Renamed::FromAbsent:
    case Renamed::FromRefused:
        break;
    }
    // Not renamed after all: the old file goes back in its place.
    const FtpError refused = d->err;
    switch (renameStep(aside, target)) {
    case Renamed::Done:
        r.moved = Step::NotDone;
        d->err = refused;
        return false;
    case Renamed::Lost:
        r.moved = Step::Unanswered;
        r.movedAskable = !d->changeUntold;
        return false;
    case Renamed::NoAnswer:
    case Renamed::NotSent:
        return false;
    case Renamed::Refused:
    case Renamed::FromAbsent:
    case Renamed::FromRefused:
        break;
    }
    if (d->passOn()) return false;
    d->err = untoldFailure(QStringLiteral("%1 を %2 にできず、以前の %2 は %3 にあります。%4")
                               .arg(d->shown(temp), d->shown(target), Shown(aside), refused.reason));
    return false;
}

bool FtpClient::storeOver(const QString& temp, const QString& target, qint64 size, const QString& localPath) {
    using H = StoreOutcome::Holds;
    ReplaceRecord& r = *d->rec;
    const auto refuses = [&](const QString& reason) {
        d->err = failure(
            20000 + CURLE_UPLOAD_FAILED, failedHead(),
            QStringLiteral("サーバーが %1 の名前の変更を受け付けません。%2").arg(d->shown(target), reason));
        return false;
    };
    if (localPath.isEmpty() || QFileInfo(localPath).size() != size) return refuses(d->err.reason);
    if (!r.plainStore) {
        // From here on, only the plain store can publish: marked before the
        // temporary's delete, whose answer may be lost with the temporary
        // gone all the same.
        r.plainStore = true;
        r.plainHolds = H::Old;
    }
    if (!r.tempCleared) {
        // The temporary is of no use once the server renames nothing, and
        // it takes the room the plain store needs.
        if (!clearTemp(temp)) return false;
        r.tempCleared = true;
    }
    if (!r.plainBeforeAsked) {
        // What the name holds before the first try: last week's file. A
        // later try is judged against it too, never against a cut part.
        r.plainBefore = d->stateBefore(target);
        if (d->passOn()) return false;
        r.plainBeforeAsked = true;
        d->tried.remove(target);
    }
    // The server renames nothing: the file goes under its name as a plain
    // store would send it, over the old one and without deleting it first.
    FILE* f = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!f) {
        d->err = failure(20000 + CURLE_READ_ERROR, QStringLiteral("ファイルを開けません: ") + localPath);
        return false;
    }
    const bool ok = d->send(target, f, size);
    std::fclose(f);
    const FtpError failed = ok ? FtpError() : d->err;
    const FtpJudge::StoreReply reply = d->storeReply(size);
    // Stopped, or the connection gone (at the EPSV or TYPE before it),
    // before the STOR went: target holds what it held. Asking would only
    // leave it untold where the server is gone.
    if (!ok && !d->wire.to("STOR")) return false;
    // What the stopped store left is still asked, as a stop allows.
    const Impl::AfterStop asking(*d);
    FtpJudge::Verdict v = d->afterStore(target, r.plainBefore, reply, failed);
    // A file of the size sent whose only doubt is a question the server
    // refused (a listing, under load) may be whole: asked once more before
    // it is left unconfirmed.
    if (v.holds == H::Unknown && v.next == StoreOutcome::Next::DeleteAndName &&
        reply.kind == FtpJudge::StoreReply::Done && !d->passOn())
        v = d->afterStore(target, r.plainBefore, reply, failed);
    r.plainHolds = v.holds;
    if (v.holds == H::Whole) {
        r.plainStore = false;
        r.published = true;
        d->err = FtpError();
        return true;
    }
    if (failed.number == kAborted || d->stopped()) return false;
    if (v.holds == H::Old && !d->err.retry()) {
        // Last week's file stands as it was: the store went nowhere.
        r.plainStore = false;
        // Only a store the server refused outright is "refused": no room, or
        // a copy under another name, speaks for itself.
        if (reply.kind == FtpJudge::StoreReply::Refused)
            return refuses(QStringLiteral("上書きも拒否されました: ") + d->err.reason);
        return false;
    }
    // Part of the new file, nothing, or not known: sent again while the
    // server answers, unless it has no room or keeps copies elsewhere.
    if (v.next != StoreOutcome::Next::SendAgain && d->err.after != FtpError::After::Untold)
        d->err.after = FtpError::After::Report;
    return false;
}

bool FtpClient::clearTemp(const QString& temp) {
    ReplaceRecord& r = *d->rec;
    const QByteArray command = "DELE " + BytesOf(temp);
    const Impl::Answers deleted = d->ask({command});
    const FtpReply dele = deleted.at(0);
    if (deleted.ok || dele.positive()) {
        // Answered as done, also where a stop or a lost connection ended
        // the step after it: gone all the same.
        d->noteFile(temp, -1);
        r.tempCleared = true;
        return deleted.ok || !d->passOn();
    }
    if (!dele.answered() && d->wire.to(command)) r.tempDeleteLost = true;
    if (d->passOn()) return false;
    // No answer from a server that takes no new connection: what it did is
    // for the clean-up after the failure to ask.
    if (!dele.answered()) return false;
    if (dele.saysAbsent()) return true;
    const FtpError refused = d->err;
    if (r.tempDeleteLost) {
        // An earlier delete may have taken it, and a server may refuse the
        // delete of a missing file in words that do not say so (vsftpd):
        // the server's answer for the name itself tells.
        const RemoteFile f = d->examine(temp);
        if (f.answer == RemoteFile::Absent) {
            d->noteFile(temp, -1);
            d->err = refused;
            return true;
        }
        if (!f.there() && f.answer != RemoteFile::Refused) {
            if (d->passOn()) return false;
            // Not known: nothing is stored over a temporary that may be
            // gone, and it is named as not confirmed.
            r.tempUntold = true;
            d->err = refused;
            return true;
        }
    }
    // A server without deletes still lets a file be stored over (vsftpd,
    // ProFTPD, Pure-FTPd -K): an empty one gives the temporary's room to
    // the plain store, which a disk with room for the file once needs.
    r.tempKept = true;
    std::unique_ptr<FILE, int (*)(FILE*)> empty(std::tmpfile(), &std::fclose);
    if (empty) {
        if (d->send(temp, empty.get(), 0))
            d->noteFile(temp, 0);
        else if (d->passOn())
            return false;
    }
    d->err = refused;
    return true;
}

bool FtpClient::tempKept() const {
    return d->rec->tempKept;
}

bool FtpClient::tempGone() const {
    const ReplaceRecord& r = *d->rec;
    return (r.tempCleared && !r.tempKept && !r.tempUntold) || r.rename == ReplaceRecord::Step::Confirmed;
}

bool FtpClient::tempUntold() const {
    return d->rec->tempUntold;
}

namespace {
bool inPlace(const ReplaceRecord& r) {
    return r.published || r.rename == ReplaceRecord::Step::Confirmed;
}
} // namespace

bool FtpClient::asideKept() const {
    const ReplaceRecord& r = *d->rec;
    // Moved aside and never deleted: the new file was not checked after
    // the rename into place, so last week's file stays as it was put.
    return inPlace(r) && (r.asideKept || r.moved == ReplaceRecord::Step::Confirmed);
}

bool FtpClient::asideUntold() const {
    const ReplaceRecord& r = *d->rec;
    return inPlace(r) && r.asideUntold;
}

bool FtpClient::DropUnfinished() {
    ReplaceRecord& r = *d->rec;
    if (targetState() != TargetState::Unfinished) return targetState() == TargetState::Cleared;
    if (!d->ready({r.target})) return false;
    // The cut file is the run's own: it goes after a stop too.
    const Impl::AfterStop asking(*d);
    const FtpError kept = d->err;
    bool gone = d->ask({"DELE " + BytesOf(r.target)}).ok;
    if (!gone && !d->passOn()) gone = d->examine(r.target).answer == RemoteFile::Absent;
    if (gone) {
        d->noteFile(r.target, -1);
        r.plainHolds = StoreOutcome::Holds::Nothing;
    }
    d->err = kept;
    return gone;
}

FtpClient::TargetState FtpClient::targetState() const {
    using Step = ReplaceRecord::Step;
    const ReplaceRecord& r = *d->rec;
    if (r.published) return TargetState::Replaced;
    if (r.rename == Step::Confirmed) return r.checkUntold ? TargetState::Unchecked : TargetState::Replaced;
    // A rename of temp over the old file whose answer never came: either
    // file may stand there, whole.
    if (r.rename == Step::Unanswered && r.moved == Step::NotDone && !r.plainStore)
        return TargetState::Unconfirmed;
    if (r.plainStore) {
        switch (r.plainHolds) {
        case StoreOutcome::Holds::Old:
            return TargetState::Kept;
        case StoreOutcome::Holds::Nothing:
            return TargetState::Cleared;
        case StoreOutcome::Holds::Part:
            return TargetState::Unfinished;
        case StoreOutcome::Holds::Whole:
        case StoreOutcome::Holds::Unknown:
            return TargetState::Unconfirmed;
        }
    }
    if (r.moved == Step::Confirmed)
        return r.rename == Step::Unanswered ? TargetState::MaybeMissing : TargetState::Missing;
    if (r.moved == Step::Unanswered) return TargetState::MaybeMissing;
    return TargetState::Kept;
}
