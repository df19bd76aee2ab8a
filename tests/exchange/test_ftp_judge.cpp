// What a name holds after a store, from the server's answers before and
// after it: one row per server behaviour seen.
#include "exchange/FtpJudge.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using FtpJudge::Ask;
using FtpJudge::NameState;
using FtpJudge::StoreReply;
using H = StoreOutcome::Holds;
using N = StoreOutcome::Next;

constexpr qint64 kSent = 10000;

NameState absent() {
    return NameState::Free();
}

NameState sized(qint64 n, const char* stamp = "", QStringList siblings = {}, bool listed = true) {
    NameState s;
    s.answer = RemoteFile::Sized;
    s.size = n;
    s.stamp = stamp;
    s.stampAsked = true;
    s.siblings = siblings;
    s.siblingsAsked = listed;
    return s;
}

NameState unsized() {
    NameState s;
    s.answer = RemoteFile::Unsized;
    return s;
}

NameState refused() {
    NameState s;
    s.answer = RemoteFile::Refused;
    return s;
}

NameState untold() {
    return NameState();
}

// Not told twice in the same words, with no listing to show the name.
NameState refusedAgain() {
    NameState s;
    s.refusedAgain = true;
    return s;
}

// The listing after the store asked for, and none came.
NameState unlisted(qint64 n) {
    NameState s = sized(n, "", {}, false);
    s.siblingsTried = true;
    return s;
}

StoreReply reply(int code, bool began = false, bool aborted = false) {
    StoreReply r;
    r.kind = StoreReply::KindOf(code, began, aborted);
    r.sent = kSent;
    r.began = began;
    return r;
}

// Last week's file of another size, with its time, no "name.N" beside it.
const NameState kLastWeek = sized(5000, "20261207101010");

} // namespace

TEST(FtpJudge, ReplyKinds) {
    const struct {
        int code;
        bool began;
        StoreReply::Kind kind;
    } cases[] = {
        {226, true, StoreReply::Done},
        {0, true, StoreReply::Lost},     // no final answer
        {0, false, StoreReply::Lost},    // the connection went before any
        {425, false, StoreReply::Cut},   // no data connection, no 1xx
        {421, false, StoreReply::Cut},   // the server closes
        {426, true, StoreReply::Cut},    // a reset data connection
        {451, true, StoreReply::Cut},    // a full disk, as vsftpd says it
        {452, true, StoreReply::NoRoom}, // a full disk, whatever came before
        {552, false, StoreReply::NoRoom},
        {550, false, StoreReply::Refused},
        {553, false, StoreReply::Refused},
        {450, false, StoreReply::Refused}, // how Japanese Windows servers refuse
        {550, true, StoreReply::Cut},      // refused once the data went
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(StoreReply::KindOf(k.code, k.began, false), k.kind);
        EXPECT_EQ(StoreReply::KindOf(k.code, k.began, true), StoreReply::Aborted);
    }
}

TEST(FtpJudge, Table) {
    const struct {
        const char* what;
        NameState before;
        StoreReply reply;
        NameState after;
        H holds;
        N next;
        bool elsewhere = false;
        std::optional<NameState> previous = {}; // what the file's try before this one left
    } cases[] = {
        // A clean store, and a lost answer after the whole file.
        {"stored where the name was free", absent(), reply(226, true), sized(kSent), H::Whole, N::Done},
        {"the answer lost after the whole file", absent(), reply(0, true), sized(kSent), H::Whole, N::Done},
        {"shown without a size, answered as done", absent(), reply(226, true), unsized(), H::Whole, N::Done},
        {"shown without a size after a cut", absent(), reply(426, true), unsized(), H::Unknown, N::SendAgain},
        // vsftpd, ProFTPD and Pure-FTPd open the file before the data
        // connection: a 425 with no 1xx has emptied or created it.
        {"425 after the file was opened, no old file", absent(), reply(425), sized(0), H::Part, N::SendAgain},
        {"425 after the file was opened, last week's file truncated", kLastWeek, reply(425),
         sized(0, "20261214093000"), H::Part, N::SendAgain},
        {"425 on a server that opens nothing first", kLastWeek, reply(425), sized(5000, "20261207101010"),
         H::Old, N::SendAgain},
        {"425, then no answer", kLastWeek, reply(425), untold(), H::Unknown, N::SendAgain},
        // A full disk, a reset.
        {"452 after part", absent(), reply(452, true), sized(3000), H::Part, N::DeleteAndName},
        {"552 after part", absent(), reply(552, true), sized(3000), H::Part, N::DeleteAndName},
        {"452 with nothing written", absent(), reply(452, true), sized(0), H::Part, N::DeleteAndName},
        {"451 after part", absent(), reply(451, true), sized(3000), H::Part, N::SendAgain},
        {"a reset data connection", absent(), reply(426, true), sized(3000), H::Part, N::SendAgain},
        // A try that gets no further than the one before (vsftpd, ProFTPD
        // and Pure-FTPd answer a full disk 451): the tries end.
        {"451 again, no further than the try before", absent(), reply(451, true), sized(0), H::Part,
         N::DeleteAndName, false, sized(0)},
        {"451 again, less than the try before", absent(), reply(451, true), sized(2048), H::Part,
         N::DeleteAndName, false, sized(4096)},
        {"451 again, further than the try before", absent(), reply(451, true), sized(8192), H::Part,
         N::SendAgain, false, sized(4096)},
        {"a reset at the same place again", absent(), reply(426, true), sized(3000), H::Part, N::DeleteAndName,
         false, sized(3000)},
        {"451 again, the try before untold", absent(), reply(451, true), sized(0), H::Part, N::SendAgain, false,
         untold()},
        // A lost connection is tried again within the run's tries.
        {"lost again before any data", absent(), reply(0), absent(), H::Nothing, N::SendAgain, false, absent()},
        {"deletes refused, the disk fills over last week's file", kLastWeek, reply(452, true),
         sized(6963, "20261214093000"), H::Part, N::DeleteAndName},
        {"deletes refused, the disk fills, no room to start", kLastWeek, reply(552), sized(5000, "20261207101010"),
         H::Old, N::DeleteAndName},
        {"a server that drops an aborted store", kLastWeek, reply(426, true), absent(), H::Nothing, N::SendAgain},
        // Pure-FTPd -r -K: the name keeps last week's file, the data goes
        // to "name.1".
        {"new names, a whole store beside last week's same-sized file", sized(kSent, "20261207101010", {}),
         reply(226, true), sized(kSent, "20261207101010", {"R1.jpg.1"}), H::Old, N::DeleteAndName, true},
        {"new names, the first try cut beside it", sized(5000, "20261207101010", {}), reply(452, true),
         sized(5000, "20261207101010", {"R1.jpg.1"}), H::Old, N::DeleteAndName},
        {"new names, a second try judged against the first try's before", sized(5000, "20261207101010", {}),
         reply(226, true), sized(5000, "20261207101010", {"R1.jpg.1", "R1.jpg.2"}), H::Old, N::DeleteAndName,
         true},
        // Pure-FTPd -r -K after a cut first try: the name keeps the cut
        // part, which it will not delete, and the next try goes beside it
        // whole; the tries end there.
        {"new names, a try after a cut one stored beside it", absent(), reply(226, true),
         sized(4096, "", {"R1.jpg.1"}), H::Part, N::DeleteAndName, true, sized(4096, "", {})},
        {"new names, a try after a cut one over last week's file stored beside it", kLastWeek,
         reply(226, true), sized(4096, "20261214093000", {"R1.jpg.1"}), H::Part, N::DeleteAndName, true,
         sized(4096, "20261214093000", {})},
        {"a try after a cut one, the name as it left it, nothing new beside it", absent(), reply(226, true),
         sized(4096, "", {}), H::Part, N::SendAgain, false, sized(4096, "", {})},
        {"new names in a folder the server will not list, same size", sized(kSent, "20261207101010", {}, false),
         reply(226, true), sized(kSent, "20261207101010", {}, false), H::Unknown, N::DeleteAndName},
        // A same-sized old file the server would not delete.
        {"same size, a new time", sized(kSent, "20261207101010"), reply(226, true), sized(kSent, "20261214093000"),
         H::Whole, N::Done},
        {"same size, same second, no new name beside it", sized(kSent, "20261214093000", {}), reply(226, true),
         sized(kSent, "20261214093000", {}), H::Whole, N::Done},
        {"same size, no MDTM, no listing", sized(kSent, "", {}, false), reply(226, true), sized(kSent, "", {}, false),
         H::Unknown, N::DeleteAndName},
        // The listing that would tell, asked once after the store, failed.
        {"same size, no MDTM, the listing after refused", sized(kSent, "", {}), reply(226, true), unlisted(kSent),
         H::Unknown, N::DeleteAndName},
        {"cut at the old size within the second", sized(5000, "", {}, false), reply(426, true),
         sized(5000, "", {}, false), H::Unknown, N::SendAgain},
        // An account that may store but not list: SIZE refused again and
        // again before, answered after.
        {"SIZE refused twice before, the size sent after", refusedAgain(), reply(226, true), sized(kSent), H::Whole,
         N::Done},
        {"SIZE refused twice before, part after", refusedAgain(), reply(451, true), sized(4096), H::Part,
         N::SendAgain},
        {"SIZE refused twice before and after", refusedAgain(), reply(226, true), refused(), H::Unknown,
         N::NameOnly},
        // One refusal or unanswered question before is no sign the name was
        // free: a file of the size sent may be last week's, kept by a
        // server that stored elsewhere (Pure-FTPd -r -K) or refused the
        // store (ProFTPD "AllowOverwrite off").
        {"unanswered once before, done, the size sent after", untold(), reply(226, true),
         sized(kSent, "20261207101010"), H::Unknown, N::DeleteAndName},
        {"refused once before, done, the size sent after", refused(), reply(226, true),
         sized(kSent, "20261207101010"), H::Unknown, N::DeleteAndName},
        {"unanswered once before, refused, the size sent after", untold(), reply(550),
         sized(kSent, "20261207101010"), H::Old, N::DeleteAndName},
        {"refused once before, refused, the size sent after", refused(), reply(550),
         sized(kSent, "20261207101010"), H::Old, N::DeleteAndName},
        // Refused outright.
        {"refused outright, last week's file as it was", kLastWeek, reply(550), sized(5000, "20261207101010"),
         H::Old, N::DeleteAndName},
        {"refused outright, no old file", absent(), reply(553), absent(), H::Nothing, N::NameOnly},
        {"refused outright, a file in use refusing every question", refused(), reply(550), refused(), H::Old,
         N::DeleteAndName},
        {"lost before any data, no old file", absent(), reply(0), absent(), H::Nothing, N::SendAgain},
        // The plain store of a server that renames nothing: a cut first
        // try, then the resend refused, lands elsewhere, or is held short.
        {"plain store cut, the resend refused", kLastWeek, reply(550), sized(8192, "20261214093000"), H::Part,
         N::DeleteAndName},
        {"plain store cut, the resend lands as name.1", sized(5000, "20261207101010", {}), reply(226, true),
         sized(8192, "20261214093000", {"SUBDB.MDB.1"}), H::Part, N::DeleteAndName, true},
        {"plain store held short with 226", kLastWeek, reply(226, true), sized(8192, "20261214093000"), H::Part,
         N::SendAgain},
        {"plain store, a timeout before any data", kLastWeek, reply(0), sized(5000, "20261207101010"), H::Old,
         N::SendAgain},
        // Aborted by the user: never sent again.
        {"aborted, part there", absent(), reply(426, true, true), sized(3000), H::Part, N::DeleteAndName},
        {"aborted, untold", absent(), reply(0, true, true), untold(), H::Unknown, N::NameOnly},
        // Stored elsewhere (Pure-FTPd -r), or refused: the name untouched.
        {"aborted, last week's file as it was", kLastWeek, reply(426, true, true), sized(5000, "20261207101010"),
         H::Old, N::NameOnly},
        // Last week's file of the size sent, and the data went (a 1xx
        // came): the name showing that size in the same MDTM second as
        // before proves nothing, this run's file may have been written
        // within that second.
        {"the answer lost after the data went, the size sent in the same second",
         sized(kSent, "20261214093000"), reply(0, true), sized(kSent, "20261214093000"), H::Unknown, N::SendAgain},
        {"cut after the data went, the size sent in the same second", sized(kSent, "20261214093000"),
         reply(426, true), sized(kSent, "20261214093000"), H::Unknown, N::SendAgain},
        {"aborted after the data went, the size sent in the same second", sized(kSent, "20261214093000"),
         reply(0, true, true), sized(kSent, "20261214093000"), H::Unknown, N::NameOnly},
        // Dropped at the STOR before any data: the same second shows the
        // name untouched.
        {"lost before any data, the size sent in the same second", sized(kSent, "20261214093000"), reply(0),
         sized(kSent, "20261214093000"), H::Old, N::SendAgain},
        {"no data connection, the size sent in the same second", sized(kSent, "20261214093000"), reply(425),
         sized(kSent, "20261214093000"), H::Old, N::SendAgain},
        {"aborted before any data, the size sent in the same second", sized(kSent, "20261214093000"),
         reply(0, false, true), sized(kSent, "20261214093000"), H::Old, N::NameOnly},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const FtpJudge::Verdict v =
            FtpJudge::Judge(k.before, k.reply, k.after, k.previous ? &*k.previous : nullptr);
        EXPECT_EQ(v.ask, Ask::Nothing);
        EXPECT_EQ(v.holds, k.holds);
        EXPECT_EQ(v.next, k.next);
        EXPECT_EQ(v.storedElsewhere, k.elsewhere);
    }
}

// The judgement asks for more only where size and time do not tell, and
// only what was asked before too.
TEST(FtpJudge, AsksOnlyWhatWouldTell) {
    NameState after = sized(kSent);
    after.stampAsked = false;
    after.siblingsAsked = false;
    const NameState before = sized(kSent, "20261207101010", {});
    EXPECT_EQ(FtpJudge::Judge(before, reply(226, true), after).ask, Ask::Stamp);
    after.stamp = "20261207101010";
    after.stampAsked = true;
    EXPECT_EQ(FtpJudge::Judge(before, reply(226, true), after).ask, Ask::Siblings);
    // A cut store learns nothing from the names beside it.
    EXPECT_EQ(FtpJudge::Judge(before, reply(426, true), after).ask, Ask::Nothing);
    // A size that changed tells at once.
    NameState other = sized(3000);
    other.stampAsked = false;
    other.siblingsAsked = false;
    EXPECT_EQ(FtpJudge::Judge(before, reply(426, true), other).ask, Ask::Nothing);
    // No time before: none asked after; the names beside it tell.
    after.stamp.clear();
    after.stampAsked = false;
    EXPECT_EQ(FtpJudge::Judge(sized(kSent, "", {}), reply(226, true), after).ask, Ask::Siblings);
    // Each once a try: a time or a listing asked for and not given is not
    // asked again.
    after.stampAsked = true;
    EXPECT_EQ(FtpJudge::Judge(before, reply(226, true), after).ask, Ask::Siblings);
    after.siblingsTried = true;
    EXPECT_EQ(FtpJudge::Judge(before, reply(226, true), after).ask, Ask::Nothing);
    // A try after one that left part under the name: the names beside it,
    // where they were read before this try and the name is as it was left.
    NameState part = sized(4096);
    part.siblingsAsked = false;
    const NameState left = sized(4096, "", {});
    EXPECT_EQ(FtpJudge::Judge(absent(), reply(226, true), part, &left).ask, Ask::Siblings);
    EXPECT_EQ(FtpJudge::Judge(absent(), reply(426, true), part, &left).ask, Ask::Nothing);
    const NameState unlistedLeft = sized(4096, "", {}, false);
    EXPECT_EQ(FtpJudge::Judge(absent(), reply(226, true), part, &unlistedLeft).ask, Ask::Nothing);
}
