#include "exchange/FtpJudge.h"

namespace FtpJudge {

namespace {

enum class Change { Yes, No, Unsure };

// Whether the name was written between before and after, by the same
// questions asked both times. A question the server refused again and again
// before and answered after shows that something now stands there (an
// account that may store but not list, whose SIZE of a missing file is
// refused); one refused or unanswered once shows nothing of what stood
// there.
Change changed(const NameState& before, const NameState& after) {
    if (!after.told()) return Change::Unsure;
    if (before.answer == RemoteFile::Absent) return after.there() ? Change::Yes : Change::No;
    if (!before.told()) return before.refusedAgain && after.there() ? Change::Yes : Change::Unsure;
    if (after.answer == RemoteFile::Absent) return Change::Yes;
    if (before.answer != after.answer) return Change::Yes; // a size given only now, or no longer
    if (before.answer == RemoteFile::Sized && before.size != after.size) return Change::Yes;
    if (!before.stamp.isEmpty() && !after.stamp.isEmpty())
        return after.stamp != before.stamp ? Change::Yes : Change::No;
    return Change::Unsure;
}

// The name answers as it did after the try before: the same size, and
// the same time where both give one.
bool asLeft(const NameState& previous, const NameState& after) {
    if (previous.answer != RemoteFile::Sized || after.answer != RemoteFile::Sized) return false;
    if (previous.size != after.size) return false;
    return previous.stamp.isEmpty() || after.stamp.isEmpty() || previous.stamp == after.stamp;
}

bool newSibling(const NameState& before, const NameState& after) {
    if (!before.siblingsAsked || !after.siblingsAsked) return false;
    for (const QString& s : after.siblings)
        if (!before.siblings.contains(s)) return true;
    return false;
}

// A name this run wrote to: what its size shows of the file sent.
Holds written(const NameState& after, const StoreReply& reply) {
    if (after.answer == RemoteFile::Unsized)
        // Shown without a size anywhere: the store counts as it was answered.
        return reply.kind == StoreReply::Done ? Holds::Whole : Holds::Unknown;
    if (after.size == reply.sent) return Holds::Whole;
    return after.size < reply.sent ? Holds::Part : Holds::Unknown;
}

bool transient(StoreReply::Kind k) {
    return k == StoreReply::Cut || k == StoreReply::Lost;
}

// The bytes a name holds, where an answer gives them: none for a name
// that is not there.
qint64 heldBytes(const NameState& s) {
    if (s.answer == RemoteFile::Absent) return 0;
    return s.answer == RemoteFile::Sized ? s.size : -1;
}

// A try the server answered as failed once data went (426, 451), after
// which the name holds no more than after the try before it: each try ends
// where the last did.
bool noFurther(const StoreReply& reply, const NameState& after, const NameState* previous) {
    if (reply.kind != StoreReply::Cut || !previous) return false;
    const qint64 now = heldBytes(after), then = heldBytes(*previous);
    return now >= 0 && then >= 0 && now <= then;
}

Next nextFor(const Verdict& v, const NameState& after, const StoreReply& reply) {
    // A try that got no further than the last is judged as one without
    // room: sending again would end the same way.
    const StoreReply::Kind k = v.noFurther ? StoreReply::NoRoom : reply.kind;
    switch (v.holds) {
    case Holds::Whole:
        return Next::Done;
    case Holds::Nothing:
        return transient(k) ? Next::SendAgain : Next::NameOnly;
    case Holds::Part:
        // No room, a refusal or another copy elsewhere: sending again cannot
        // mend it, and the cut file must not stand as this week's.
        if (v.storedElsewhere || k == StoreReply::NoRoom || k == StoreReply::Refused || k == StoreReply::Aborted)
            return Next::DeleteAndName;
        return Next::SendAgain;
    case Holds::Old:
        // Untouched by a try that never got its data through: again. Last
        // week's file is not this week's either way, so it goes where the
        // server allows it.
        if (transient(k) && !v.storedElsewhere) return Next::SendAgain;
        return k == StoreReply::Aborted ? Next::NameOnly : Next::DeleteAndName;
    case Holds::Unknown:
        if (transient(k)) return Next::SendAgain;
        // A file of the size sent that no answer showed to be this run's:
        // never counted as sent, cleared where the server allows it. One
        // whose state no answer told may be whole: never deleted.
        if (after.answer == RemoteFile::Sized && after.size == reply.sent && k != StoreReply::Aborted)
            return Next::DeleteAndName;
        return Next::NameOnly;
    }
    return Next::NameOnly;
}

} // namespace

bool NoRoom(int code) {
    return code == 452 || code == 552;
}

StoreReply::Kind StoreReply::KindOf(int code, bool began, bool aborted) {
    if (aborted) return Aborted;
    if (code == 0) return Lost;
    if (code >= 200 && code < 300) return Done;
    if (FtpJudge::NoRoom(code)) return NoRoom;
    if (began) return Cut;
    // 450 is how some servers (Japanese Windows ones among them) refuse; the
    // other 4xx say the connection or the moment failed.
    if (code == 450 || code >= 500) return Refused;
    return Cut;
}

Verdict Judge(const NameState& before, const StoreReply& reply, const NameState& after,
              const NameState* previous) {
    Verdict v;
    v.noFurther = noFurther(reply, after, previous);
    const auto done = [&](Holds h) {
        v.holds = h;
        v.next = nextFor(v, after, reply);
        return v;
    };
    if (!after.told()) {
        // Refused before any data, and the name answered as before (a file
        // in use refuses every question): as it was.
        if (reply.kind == StoreReply::Refused && before.answer == after.answer) return done(Holds::Old);
        return done(Holds::Unknown);
    }
    if (after.answer == RemoteFile::Absent) return done(Holds::Nothing);
    Change ch = changed(before, after);
    // A try onto a name the try before left holding a file the server would
    // not free, answered as done and the name as that try left it: a server
    // that stores under new names put it beside the name (Pure-FTPd -r -K
    // after a cut first try). The names beside it before this try tell.
    if (previous && previous->siblingsAsked && reply.kind == StoreReply::Done && asLeft(*previous, after)) {
        if (!after.siblingsAsked && !after.siblingsTried) {
            v.ask = Ask::Siblings;
            return v;
        }
        if (newSibling(*previous, after)) {
            v.storedElsewhere = true;
            // What the name holds is what the tries before left there.
            if (ch == Change::Yes) return done(after.size < reply.sent ? Holds::Part : Holds::Unknown);
            return done(ch == Change::No ? Holds::Old : Holds::Unknown);
        }
    }
    if (ch == Change::Unsure && !before.stamp.isEmpty() && !after.stampAsked) {
        v.ask = Ask::Stamp;
        return v;
    }
    // A server that stores under new names left the name as it was and put
    // the data beside it; asked only where size and time do not tell.
    const auto elsewhere = [&] {
        v.storedElsewhere = newSibling(before, after);
        return v.storedElsewhere;
    };
    if (ch == Change::Yes) {
        if (after.siblingsAsked) elsewhere();
        return done(written(after, reply));
    }
    switch (reply.kind) {
    case StoreReply::Refused:
    case StoreReply::NoRoom:
        // Refused before any data, the name's answers as they were.
        return done(Holds::Old);
    case StoreReply::Done:
        if (before.siblingsAsked && !after.siblingsAsked) {
            if (after.siblingsTried) return done(Holds::Unknown); // the listing that would tell failed
            v.ask = Ask::Siblings;
            return v;
        }
        if (elsewhere()) return done(Holds::Old);
        // Answered as stored, with no new name beside it in a whole
        // listing: the server wrote to the name itself (within the second
        // MDTM counts in, or without MDTM).
        if (before.siblingsAsked) return done(written(after, reply));
        return done(Holds::Unknown);
    case StoreReply::Cut:
    case StoreReply::Lost:
    case StoreReply::Aborted:
        break;
    }
    // Data may have gone out: the same time as before shows the name
    // untouched; without a time it may have been cut at that very size.
    // Where the data went and the name holds the size sent, the same second
    // proves nothing: this run's file may have been written within it.
    const bool sameAsSent = after.answer == RemoteFile::Sized && after.size == reply.sent;
    return done(ch == Change::No && !(reply.began && sameAsSent) ? Holds::Old : Holds::Unknown);
}

} // namespace FtpJudge
