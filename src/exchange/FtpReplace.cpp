#include "exchange/FtpSession.h"

#include <algorithm>

using namespace FtpDetail;

// What a run has learnt of the two names a Replace works on, kept across
// the run's retries of it (a new log-in, or another pair of names, starts a
// new record). Only the server's answers count as known: a command whose
// answer never came may or may not have been carried out.
struct ReplaceRecord {
    enum class Step {
        NotDone,    // not sent, or refused with an answer
        Confirmed,  // answered 2xx
        Unanswered, // sent, its answer lost: may have been carried out
    };
    QString temp, target;
    // The last rename of temp onto target.
    Step rename = Step::NotDone;
    // Some rename of this run went unanswered: only then may a temp the
    // server says is gone be taken as renamed.
    bool renameWentUnanswered = false;
    // The delete of the old target (Confirmed too when the server showed
    // that there was none).
    Step oldDelete = Step::NotDone;
    // target was seen holding the new file.
    bool published = false;
};

// The record is complete only here, so the session is made and ended here.
FtpClient::Impl::Impl() : rec(std::make_unique<ReplaceRecord>()) {}

FtpClient::Impl::~Impl() = default;

void FtpClient::Impl::forgetReplace() {
    rec = std::make_unique<ReplaceRecord>();
}

bool FtpClient::renameStep(const QString& temp, const QString& target) {
    using Step = ReplaceRecord::Step;
    if (Rename(temp, target)) {
        d->rec->rename = Step::Confirmed;
        return true;
    }
    // A rename stopped or without its answer may have been carried out, once
    // RNTO went out: it goes only after RNFR's 350. A refusal is judged by
    // the caller, from what temp is now.
    if (d->passOn() && d->sawReply("350")) {
        d->rec->rename = Step::Unanswered;
        d->rec->renameWentUnanswered = true;
    }
    return false;
}

bool FtpClient::deleteOld(const QString& target) {
    using Step = ReplaceRecord::Step;
    if (Delete(target)) {
        d->rec->oldDelete = Step::Confirmed;
        return true;
    }
    if (d->passOn()) {
        d->rec->oldDelete = Step::Unanswered;
        return false;
    }
    // Refused: nothing was deleted now. Either a server without deletes
    // keeps the old file, or there is none (an earlier delete of this run
    // whose answer was lost may have taken it).
    const FtpError refused = d->err;
    qint64 old = -1;
    if (Size(target, old)) {
        d->rec->oldDelete = Step::NotDone;
        d->err = ownError(
            refused.number,
            QStringLiteral("転送に失敗しました。 (サーバーが %1 の上書きも削除も拒否しました)").arg(target));
        d->err.ftpCode = refused.ftpCode;
        return false;
    }
    if (d->lastMissing) {
        d->rec->oldDelete = Step::Confirmed; // none there
        return true;
    }
    if (!d->passOn()) {
        d->err = ownError(refused.number,
                          refused.text + QStringLiteral(" (%1 が残っているか確かめられません)").arg(target));
        d->err.unknown = true;
    }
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
        if (!holds(target, size)) return false;
        r.published = true;
        return true;
    };
    // The server put the new file there: only the final name is checked.
    if (r.rename == Step::Confirmed) return inPlace();
    if (renameStep(temp, target)) return inPlace();
    if (d->passOn()) return false;
    // Refused: either the server will not rename onto an existing file, or
    // temp is gone because a rename of this run was carried out though its
    // answer was lost. Only the server's answer for temp itself tells,
    // never a listing (one cut short would leave it out).
    qint64 tempSize = -1;
    if (!Size(temp, tempSize)) {
        if (d->lastMissing && r.renameWentUnanswered) return inPlace(); // renamed already
        if (!d->passOn()) {
            d->err = ownError(20000 + CURLE_UPLOAD_FAILED,
                              QStringLiteral("転送に失敗しました。 (%1 が %2 になったか確かめられません。%3)")
                                  .arg(temp, target, reasonOf(d->err)));
            d->err.unknown = true;
        }
        return false;
    }
    r.rename = Step::NotDone; // temp is still there
    // A size the server never gave refuses nothing: the store was checked
    // as far as it could be.
    if (tempSize >= 0 && tempSize != size) {
        d->err = ownError(
            20000 + CURLE_UPLOAD_FAILED,
            QStringLiteral("転送に失敗しました。 (サーバーの %1 は %2 バイトで、送った %3 バイトと違います)")
                .arg(temp)
                .arg(tempSize)
                .arg(size));
        return false;
    }
    // The server will not rename onto the old file: it goes first, now that
    // the new one is whole on the server.
    if (!deleteOld(target)) return false;
    if (!renameStep(temp, target)) return false;
    return inPlace();
}

FtpClient::TargetState FtpClient::targetState() const {
    using Step = ReplaceRecord::Step;
    const ReplaceRecord& r = *d->rec;
    if (r.published || r.rename == Step::Confirmed) return TargetState::Replaced;
    switch (r.oldDelete) {
    case Step::Confirmed:
        return r.rename == Step::Unanswered ? TargetState::MaybeMissing : TargetState::Missing;
    case Step::Unanswered:
        return TargetState::MaybeMissing;
    case Step::NotDone:
        break;
    }
    return TargetState::Kept;
}
