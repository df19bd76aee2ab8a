// Replace: a whole temporary file put in the place of the old one, decided
// from the run's record of the server's replies alone.
#include "exchange/FtpSession.h"

#include <algorithm>

using namespace FtpDetail;

// What a run has learnt of the two names a Replace works on, kept across
// the run's retries of it (a new log-in, or another pair of names, starts a
// new record). Every entry comes from the replies to Replace's own
// commands: a command whose answer never came may or may not have been
// carried out.
struct ReplaceRecord {
    enum class Step {
        NotDone,    // not sent, or refused with an answer
        Confirmed,  // answered 2xx
        Unanswered, // sent, its answer lost: may have been carried out
    };
    QString temp, target;
    // The last rename of temp onto target.
    Step rename = Step::NotDone;
    // Some RNTO of this run, sent after RNFR's 350, went unanswered: only
    // then may a temp the server says is gone be taken as renamed.
    bool renameWentUnanswered = false;
    // The delete of the old target. A refused one leaves it NotDone: kept.
    Step oldDelete = Step::NotDone;
    // The server's words said there is no old target (to DELE, or to the
    // question after a refused DELE).
    bool oldAbsent = false;
    // target was seen holding the new file.
    bool published = false;
};

// The record is complete only here, so the session is made and ended here.
FtpClient::Impl::Impl() : rec(std::make_unique<ReplaceRecord>()) {}

FtpClient::Impl::~Impl() = default;

void FtpClient::Impl::forgetReplace() {
    rec = std::make_unique<ReplaceRecord>();
}

FtpClient::Renamed FtpClient::renameStep(const QString& temp, const QString& target) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    if (Rename(temp, target)) {
        r.rename = Step::Confirmed;
        return Renamed::Done;
    }
    const FtpReply rnfr = d->asked.value(0), rnto = d->asked.value(1);
    if (rnfr.code == 350) {
        // RNTO goes only after RNFR's 350: without its answer the rename may
        // have been carried out.
        if (!rnto.answered()) {
            r.rename = Step::Unanswered;
            r.renameWentUnanswered = true;
            return Renamed::NoAnswer;
        }
        // Refused, with temp there a moment before: not renamed, whatever
        // any rename of this run before it did.
        r.rename = Step::NotDone;
        return Renamed::Refused;
    }
    if (!rnfr.answered()) return Renamed::NoAnswer;
    return rnfr.saysAbsent() ? Renamed::TempAbsent : Renamed::TempRefused;
}

bool FtpClient::deleteOld(const QString& target) {
    using Step = ReplaceRecord::Step;
    ReplaceRecord& r = *d->rec;
    if (Delete(target)) {
        r.oldDelete = Step::Confirmed;
        return true;
    }
    const FtpReply dele = d->asked.value(0);
    if (!dele.answered()) {
        if (r.oldDelete != Step::Confirmed) r.oldDelete = Step::Unanswered;
        return false;
    }
    if (dele.saysAbsent()) {
        r.oldAbsent = true; // none there: the name is free
        return true;
    }
    // Refused: nothing was deleted now, and the old file is kept. Either a
    // server without deletes keeps it, or the words do not say whether
    // there is one; only the server's answer for the name tells.
    if (r.oldDelete != Step::Confirmed) r.oldDelete = Step::NotDone;
    const FtpError refused = d->err;
    const RemoteFile old = d->examine(target);
    if (old.answer == RemoteFile::Absent) {
        r.oldAbsent = true;
        return true;
    }
    if (old.there()) {
        d->err = ownError(
            refused.number,
            QStringLiteral("転送に失敗しました。 (サーバーが %1 の上書きも削除も拒否しました)").arg(target));
        d->err.ftpCode = refused.ftpCode;
        return false;
    }
    d->untoldAfterRefusal(refused, target);
    return false;
}

bool FtpClient::Replace(const QString& temp, const QString& target, qint64 size) {
    using Step = ReplaceRecord::Step;
    if (!d->ready({temp, target})) return false;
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
    const auto inPlace = [&] {
        if (!holds(target, size, false)) return false;
        r.published = true;
        return true;
    };
    const auto untold = [&](const QString& why) {
        if (d->passOn()) return false;
        d->err = ownError(20000 + CURLE_UPLOAD_FAILED,
                          QStringLiteral("転送に失敗しました。 (%1 が %2 になったか確かめられません。%3)")
                              .arg(temp, target, why));
        d->err.unknown = true;
        return false;
    };
    // The server put the new file there: only the final name is checked.
    if (r.rename == Step::Confirmed) return inPlace();
    switch (renameStep(temp, target)) {
    case Renamed::Done:
        return inPlace();
    case Renamed::NoAnswer:
        return false;
    case Renamed::TempAbsent:
        // Gone: renamed by a rename of this run whose answer was lost.
        if (r.renameWentUnanswered) return inPlace();
        return untold(reasonOf(d->err));
    case Renamed::TempRefused:
        return untold(reasonOf(d->err));
    case Renamed::Refused:
        break;
    }
    // The server will not rename onto the old file. temp was there; its
    // size is checked before the old file goes. A size the server never
    // gave refuses nothing: the store was checked as far as it could be.
    const RemoteFile t = d->examine(temp);
    switch (t.answer) {
    case RemoteFile::Sized:
        if (t.size == size) break;
        d->err = ownError(
            20000 + CURLE_UPLOAD_FAILED,
            QStringLiteral("転送に失敗しました。 (サーバーの %1 は %2 バイトで、送った %3 バイトと違います)")
                .arg(temp)
                .arg(t.size)
                .arg(size));
        return false;
    case RemoteFile::Unsized:
        break;
    case RemoteFile::Absent:
    case RemoteFile::Refused:
    case RemoteFile::NoAnswer:
        if (d->passOn()) return false;
        d->err =
            ownError(20000 + CURLE_UPLOAD_FAILED,
                     QStringLiteral("転送に失敗しました。 (サーバーの %1 の大きさを確かめられません。%2)")
                         .arg(temp, reasonOf(d->err)));
        d->err.unknown = true;
        return false;
    }
    if (!deleteOld(target)) return false;
    switch (renameStep(temp, target)) {
    case Renamed::Done:
        return inPlace();
    case Renamed::TempAbsent:
        if (r.renameWentUnanswered) return inPlace();
        return untold(reasonOf(d->err));
    case Renamed::TempRefused:
        return untold(reasonOf(d->err));
    case Renamed::NoAnswer:
    case Renamed::Refused:
        break;
    }
    return false;
}

FtpClient::TargetState FtpClient::targetState() const {
    using Step = ReplaceRecord::Step;
    const ReplaceRecord& r = *d->rec;
    if (r.published || r.rename == Step::Confirmed) return TargetState::Replaced;
    if (r.oldDelete == Step::Confirmed || r.oldAbsent)
        return r.rename == Step::Unanswered ? TargetState::MaybeMissing : TargetState::Missing;
    if (r.oldDelete == Step::Unanswered) return TargetState::MaybeMissing;
    return TargetState::Kept;
}
