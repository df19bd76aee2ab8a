// What a store left under its name, asked of the server rather than read
// from the kind of failure: a refusal after data went out may have cut the
// old file, a lost answer may have come after the whole file, and a size
// equal to the one sent may be last week's file of that size.
#include "exchange/FtpSession.h"

using namespace FtpDetail;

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

} // namespace

QByteArray FtpClient::Impl::stamp(const QString& name) {
    const FtpError kept = err;
    QByteArray t;
    if (const Answers a = ask({"MDTM " + FtpClient::BytesOf(name)}); a.ok && a.at(0).code == 213)
        t = a.at(0).text.trimmed();
    // Optional: a server without MDTM tells by its listing instead.
    if (!passOn()) err = kept;
    return t;
}

bool FtpClient::Impl::siblings(const QString& name, QStringList& out) {
    out.clear();
    const FtpError kept = err;
    QVector<FtpEntry> entries;
    const bool whole = folder(folderOf(name), entries) == Listing::Data;
    const QByteArray bytes = FtpClient::BytesOf(lastOf(name));
    for (const FtpEntry& e : entries)
        if (!e.isDir && isSibling(FtpClient::BytesOf(e.name), bytes)) out << e.name;
    if (!passOn()) err = kept;
    return whole;
}

NameBefore FtpClient::Impl::heldBefore(const QString& name) {
    NameBefore b;
    const RemoteFile held = examine(name);
    if (passOn()) return b;
    b.free = held.answer == RemoteFile::Absent;
    if (b.free) return b;
    b.size = held.answer == RemoteFile::Sized ? held.size : -1;
    b.stamp = stamp(name);
    if (passOn()) return b;
    b.listed = siblings(name, b.siblings);
    return b;
}

FtpClient::Impl::Whose FtpClient::Impl::whose(const QString& name, const RemoteFile& now, const NameBefore& b,
                                              Did did) {
    if (b.free) return Whose::Ours;
    // Something wrote to the name: a size or a time other than the old
    // file's. A server that stored elsewhere leaves the name as it was and
    // a new "name.N" beside it.
    if (now.answer == RemoteFile::Sized && b.size >= 0 && now.size != b.size) return Whose::Ours;
    QStringList after;
    const bool listed = b.listed && siblings(name, after);
    if (passOn()) return Whose::Untold;
    if (listed)
        for (const QString& s : after)
            if (!b.siblings.contains(s)) return Whose::Old;
    const QByteArray t = b.stamp.isEmpty() ? QByteArray() : stamp(name);
    if (passOn()) return Whose::Untold;
    if (!t.isEmpty() && t != b.stamp) return Whose::Ours;
    switch (did) {
    case Did::Stored:
        // Answered as stored, with no new name beside it: the server wrote
        // to the name itself (within the second MDTM counts in, or without
        // MDTM).
        return listed ? Whose::Ours : Whose::Untold;
    case Did::Refused:
        // Refused before any data, the old file's size (and time, where
        // given) still there: the old file, untouched.
        return now.answer == RemoteFile::Sized && b.size >= 0 ? Whose::Old : Whose::Untold;
    case Did::Cut:
        break;
    }
    // Cut after data went out, with the old size within the second: it may
    // have been cut at that very size.
    return Whose::Untold;
}

bool FtpClient::Impl::holdsOurs(const QString& name, qint64 size, const NameBefore& b) {
    const RemoteFile f = examine(name);
    const auto left = [&](FtpError::Left l, FtpError::After a) {
        err.left = l;
        err.after = a;
        return false;
    };
    switch (f.answer) {
    case RemoteFile::Sized:
    case RemoteFile::Unsized:
        break;
    case RemoteFile::Absent:
        err = failure(20000 + CURLE_UPLOAD_FAILED, failedHead(),
                      QStringLiteral("サーバーに %1 が見つかりません").arg(FtpClient::Shown(name)));
        err.left = FtpError::Left::Nothing;
        return false;
    case RemoteFile::Refused:
    case RemoteFile::NoAnswer:
        // examine said why, and that what the server holds is not known.
        err.left = FtpError::Left::Untold;
        return false;
    }
    switch (whose(name, f, b, Did::Stored)) {
    case Whose::Ours:
        // A server that shows the name without a size took the store as it
        // answered it: no file is refused for a size never given.
        if (f.answer == RemoteFile::Unsized || f.size == size) {
            err = FtpError();
            return true;
        }
        // Held short (the data connection broke although the server
        // answered as if complete): this run's, under the name, so sending
        // again mends it.
        err = failure(20000 + CURLE_UPLOAD_FAILED, failedHead(),
                      QStringLiteral("サーバーの %1 は %2 バイトで、送った %3 バイトと違います")
                          .arg(FtpClient::Shown(name))
                          .arg(f.size)
                          .arg(size));
        return left(FtpError::Left::Part, FtpError::After::Repeat);
    case Whose::Old:
        // The server kept its own file and stored this one elsewhere:
        // sending again would only leave another copy.
        err = failure(20000 + CURLE_UPLOAD_FAILED, failedHead(),
                      QStringLiteral("サーバーは %1 を置き換えず、以前のファイルを残しています")
                          .arg(FtpClient::Shown(name)));
        return left(FtpError::Left::Other, FtpError::After::NotSent);
    case Whose::Untold:
        break;
    }
    if (passOn()) {
        err.left = FtpError::Left::Untold;
        return false;
    }
    err = failure(20000 + CURLE_UPLOAD_FAILED, failedHead(),
                  QStringLiteral("サーバーの %1 が今回送ったファイルか確かめられません").arg(FtpClient::Shown(name)));
    return left(f.answer == RemoteFile::Unsized || f.size == size ? FtpError::Left::Unproven : FtpError::Left::Part,
                FtpError::After::NotSent);
}

bool FtpClient::Impl::failedStore(const QString& name, const NameBefore& b, bool askAlways) {
    FtpError failed = err;
    const FtpReply* stor = wire.to("STOR");
    // Data may have gone out once the transfer began or an answer never
    // came; a store refused before it began left the name as it was.
    const bool out = stor && (stor->began || !stor->answered());
    const auto done = [&](FtpError::Left l, FtpError::After a) {
        err = failed;
        err.left = l;
        if (failed.number != FtpClient::kAborted) err.after = a;
        return false;
    };
    const FtpError::Left before = b.free ? FtpError::Left::Nothing : FtpError::Left::Other;
    if (!stor) return done(before, failed.retry() ? FtpError::After::Repeat : failed.after);
    if (!out && !askAlways) return done(before, failed.after);
    // Whatever the failure's number or kind: the server says what the
    // name holds now.
    const RemoteFile now = examine(name);
    switch (now.answer) {
    case RemoteFile::Absent:
        return done(FtpError::Left::Nothing, out ? FtpError::After::Repeat : failed.after);
    case RemoteFile::Sized:
    case RemoteFile::Unsized:
        break;
    case RemoteFile::Refused:
    case RemoteFile::NoAnswer:
        return done(FtpError::Left::Untold, passOn() || failed.retry() ? FtpError::After::RepeatUntold
                                                                        : FtpError::After::Untold);
    }
    switch (whose(name, now, b, out ? Did::Cut : Did::Refused)) {
    case Whose::Ours:
        // Part of this run's file under the name: sent again where the
        // server still answers.
        return done(FtpError::Left::Part, FtpError::After::Repeat);
    case Whose::Old:
        // The name holds what it held; the failure stands as it was told.
        return done(FtpError::Left::Other, out ? FtpError::After::NotSent : failed.after);
    case Whose::Untold:
        break;
    }
    if (passOn()) return done(FtpError::Left::Untold, FtpError::After::RepeatUntold);
    // Last week's file of its size, or part of this one: never counted as
    // sent, and not sent again where the server might keep copies.
    return done(FtpError::Left::Part, FtpError::After::NotSent);
}
