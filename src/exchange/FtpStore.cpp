// What a store left under its name: the server is asked the same questions
// before the file's first try and after every try, and FtpJudge decides
// from the answers, never from the kind of reply alone.
#include "exchange/FtpSession.h"

#include <algorithm>

using namespace FtpDetail;
using FtpJudge::NameState;
using FtpJudge::StoreReply;
using FtpJudge::Verdict;

namespace {

QString folderOf(const QString& name) {
    const int slash = static_cast<int>(name.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : name.left(slash);
}

QString lastOf(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// "name.1", "name.2", ...: where a server that stores under new names puts
// a store onto a name it keeps.
bool isSibling(const QByteArray& entry, const QByteArray& name) {
    if (!entry.startsWith(name + '.') || entry.size() == name.size() + 1) return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i)
        if (entry[i] < '0' || entry[i] > '9') return false;
    return true;
}

NameState stateOf(const RemoteFile& f) {
    NameState s;
    s.answer = f.answer;
    s.size = f.answer == RemoteFile::Sized ? f.size : -1;
    return s;
}

} // namespace

QString FtpClient::Impl::shown(const QString& name) const {
    const auto it = shownAs.constFind(name);
    return it != shownAs.constEnd() ? *it : FtpClient::Shown(name);
}

void FtpClient::Impl::keepListing(const QString& folder, const QVector<FtpEntry>& entries) {
    seen.insert(folder, entries);
    // Read after every command sent so far: it shows their outcomes.
    const QByteArray f = FtpClient::BytesOf(folder);
    unsettled.removeIf([&](const QByteArray& n) { return n.left(std::max<qsizetype>(n.lastIndexOf('/'), 0)) == f; });
}

void FtpClient::Impl::noteFile(const QString& name, qint64 size) {
    unsettled.remove(FtpClient::BytesOf(name));
    const auto it = seen.find(folderOf(name));
    if (it == seen.end()) return;
    const QByteArray bytes = FtpClient::BytesOf(lastOf(name));
    QVector<FtpEntry>& entries = *it;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!entries[i].isDir && FtpClient::BytesOf(entries[i].name) == bytes) {
            if (size < 0)
                entries.remove(i);
            else
                entries[i].size = size;
            return;
        }
    if (size < 0) return;
    FtpEntry e;
    e.name = lastOf(name);
    e.size = size;
    e.attr = QStringLiteral("-rw-r--r--");
    entries << e;
}

void FtpClient::Impl::forgetFolderOf(const QString& name) {
    seen.remove(folderOf(name));
}

bool FtpClient::Impl::knownThere(const QString& name) const {
    const auto it = seen.constFind(folderOf(name));
    if (it == seen.constEnd()) return false;
    const QByteArray bytes = FtpClient::BytesOf(lastOf(name));
    for (const FtpEntry& e : *it)
        if (!e.isDir && FtpClient::BytesOf(e.name) == bytes) return true;
    return false;
}

QByteArray FtpClient::Impl::stamp(const QString& name) {
    const FtpError kept = err;
    QByteArray t;
    if (const Answers a = ask({"MDTM " + FtpClient::BytesOf(name)}); a.ok && a.at(0).code == 213)
        t = a.at(0).text.trimmed();
    // Optional: a server without MDTM tells by its listing instead.
    if (!passOn()) err = kept;
    return t;
}

bool FtpClient::Impl::siblings(const QString& name, QStringList& out, bool fresh) {
    out.clear();
    const FtpError kept = err;
    const QString f = folderOf(name);
    if (fresh || !seen.contains(f)) {
        QVector<FtpEntry> entries;
        if (folder(f, entries) == Listing::Data)
            keepListing(f, entries);
        else
            seen.remove(f);
    }
    const auto it = seen.constFind(f);
    const QByteArray bytes = FtpClient::BytesOf(lastOf(name));
    if (it != seen.constEnd())
        for (const FtpEntry& e : *it)
            if (!e.isDir && isSibling(FtpClient::BytesOf(e.name), bytes)) out << e.name;
    if (!passOn()) err = kept;
    return it != seen.constEnd();
}

NameState FtpClient::Impl::stateBefore(const QString& name) {
    const RemoteFile first = examine(name);
    NameState s = stateOf(first);
    if (passOn()) return s;
    if (!s.told()) {
        // One refusal or answer that does not tell (a file in use, a
        // moment's 450) is no sign the name was free: asked again. Only the
        // same permanent refusal (5xx) twice, with no listing to show the
        // name, is taken as the server's word for a name that is not there;
        // a 4xx says "not now", however often it comes.
        const bool permanent = permanentRefusal();
        const RemoteFile again = examine(name);
        s = stateOf(again);
        if (passOn()) return s;
        s.refusedAgain = first.answer == RemoteFile::NoAnswer && again.answer == RemoteFile::NoAnswer &&
                         first.reason == again.reason && permanent && permanentRefusal();
    }
    if (!s.there()) return s;
    // A file stands there that the run could not clear: its time and the
    // names beside it tell this run's file from it afterwards.
    s.stamp = stamp(name);
    s.stampAsked = true;
    if (passOn()) return s;
    s.siblingsAsked = siblings(name, s.siblings, false);
    // A listing refused once (a moment's 450) is no answer either: asked
    // again, as SIZE and STAT are.
    if (!s.siblingsAsked && !passOn()) s.siblingsAsked = siblings(name, s.siblings, true);
    return s;
}

bool FtpClient::Impl::besideBefore(const QString& name) {
    const auto it = tried.find(name);
    if (it == tried.end() || !it->there() || it->siblingsAsked) return true;
    it->siblingsAsked = siblings(name, it->siblings, false);
    return !passOn();
}

StoreReply FtpClient::Impl::storeReply(qint64 sent) const {
    StoreReply r;
    r.sent = sent;
    const FtpReply* stor = wire.to("STOR");
    if (!stor) {
        // The STOR never went: the connection failed before it.
        r.kind = err.number == FtpClient::kAborted ? StoreReply::Aborted : StoreReply::Lost;
        return r;
    }
    r.kind = StoreReply::KindOf(stor->code, stor->began, err.number == FtpClient::kAborted);
    r.began = stor->began;
    return r;
}

Verdict FtpClient::Impl::afterStore(const QString& name, const NameState& before, const StoreReply& reply,
                                    const FtpError& failed, bool* told) {
    // A store whose answer never came, on a connection the server was not
    // seen to close, may still be carried out: no question asked now tells
    // what it leaves.
    const bool stillGoing = changeUntold;
    NameState after = stillGoing ? NameState() : stateOf(examine(name));
    // examine's words where it could not tell
    FtpError asked = stillGoing ? failure(FtpClient::kTimedOut, QStringLiteral("サーバーが応答しません。"), QString(),
                                          FtpError::After::RepeatUntold)
                                : err;
    // A question whose connection went (or that the user stopped) tells
    // nothing of the name.
    bool cutOff = !after.told() && (asked.retry() || asked.number == FtpClient::kAborted);
    const auto previous = tried.constFind(name);
    const auto judge = [&] {
        return FtpJudge::Judge(before, reply, after, previous != tried.constEnd() ? &*previous : nullptr);
    };
    Verdict v = judge();
    // Each further question once a try: the judgement marks it asked,
    // answered or not, and never asks it again.
    while (!cutOff && v.ask != FtpJudge::Ask::Nothing) {
        if (v.ask == FtpJudge::Ask::Stamp) {
            after.stamp = stamp(name);
            after.stampAsked = true;
        } else {
            // The name as it was after a store answered as done disagrees
            // with the run's listing: read again.
            after.siblingsAsked = siblings(name, after.siblings, true);
            after.siblingsTried = true;
        }
        if (passOn()) {
            // Not known, as after any step whose connection went: sent
            // again within the run's tries, or stopped.
            cutOff = true;
            asked = err;
            v = Verdict();
            v.holds = StoreOutcome::Holds::Unknown;
            break;
        }
        v = judge();
    }
    if (told) *told = after.told();
    // The next try is judged against what this one left.
    if (cutOff || v.next == StoreOutcome::Next::SendAgain)
        tried.insert(name, after);
    else
        tried.remove(name);
    using H = StoreOutcome::Holds;
    using N = StoreOutcome::Next;
    // The run's listing follows what the name holds now.
    switch (v.holds) {
    case H::Whole:
        noteFile(name, after.size >= 0 ? after.size : reply.sent);
        break;
    case H::Part:
        noteFile(name, after.size);
        break;
    case H::Nothing:
        noteFile(name, -1);
        break;
    case H::Old:
        break;
    case H::Unknown:
        forgetFolderOf(name);
        break;
    }
    if (v.next == N::Done) {
        err = FtpError();
        return v;
    }
    // A question whose connection went is asked again: that tells nothing
    // of the name. A server that said it has no room has ended the file's
    // tries all the same: named, the name's state not known.
    if (cutOff) {
        err = failed.number != 0 ? failed : asked;
        const bool noRoom = reply.kind == StoreReply::NoRoom;
        if (err.number != FtpClient::kAborted)
            err.after = noRoom ? FtpError::After::Untold : FtpError::After::RepeatUntold;
        v.next = noRoom ? StoreOutcome::Next::NameOnly : StoreOutcome::Next::SendAgain;
        return v;
    }
    const bool lost = reply.kind == StoreReply::Lost || !after.told();
    const bool stopped = failed.number == FtpClient::kAborted;
    // The failure's words: the STOR's own where it failed, else what the
    // check found.
    if (failed.number != 0) {
        err = failed;
    } else if (!after.told()) {
        err = asked;
    } else {
        const QString n = shown(name);
        QString why;
        switch (v.holds) {
        case H::Nothing:
            why = QStringLiteral("サーバーに %1 が見つかりません").arg(n);
            break;
        case H::Part:
            break;
        case H::Old:
            why = QStringLiteral("サーバーは %1 を置き換えず、以前のファイルを残しています").arg(n);
            break;
        case H::Whole:
        case H::Unknown:
            why = QStringLiteral("サーバーの %1 が今回送ったファイルか確かめられません").arg(n);
            break;
        }
        if ((v.holds == H::Part || v.holds == H::Unknown) && after.answer == RemoteFile::Sized &&
            after.size != reply.sent)
            why = QStringLiteral("サーバーの %1 は %2 バイトで、送った %3 バイトと違います")
                      .arg(n)
                      .arg(after.size)
                      .arg(reply.sent);
        err = failure(20000 + CURLE_UPLOAD_FAILED, failedHead(), why);
    }
    if (stopped) return v;
    switch (v.next) {
    case N::SendAgain:
        err.after = lost ? FtpError::After::RepeatUntold : FtpError::After::Repeat;
        break;
    case N::DeleteAndName:
        // Refused, or no room: as the server said. Otherwise the data went
        // out and the name holds no file of this run's.
        err.after = reply.kind == StoreReply::Refused || reply.kind == StoreReply::NoRoom || v.noFurther
                        ? FtpError::After::Report
                        : FtpError::After::NotSent;
        break;
    case N::NameOnly:
        err.after = v.holds == H::Unknown ? FtpError::After::Untold : FtpError::After::Report;
        break;
    case N::Done:
        break;
    }
    return v;
}
