#pragma once
// What a name on the server holds after a store, judged in one place from
// the server's answers to the same questions before and after it, and the
// store's own reply. No server here: the client asks, this decides.
//
// Servers differ in what they do before they answer: vsftpd, ProFTPD and
// Pure-FTPd open (and truncate) the file before the data connection, so a
// 425 with no 1xx may still have emptied last week's file; a full disk cuts
// the file wherever it stood; Pure-FTPd -r keeps the name's file and stores
// under "name.1". So no kind of reply alone tells what the name holds: an
// answer that changed between before and after does.
#include "exchange/FtpClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace FtpJudge {

// The server's answers about one name at one moment.
struct NameState {
    // SIZE, STAT or the folder's listing (FtpClient::Examine's five answers).
    RemoteFile::Answer answer = RemoteFile::NoAnswer;
    qint64 size = -1; // Sized only
    // MDTM; empty where the server gave none.
    QByteArray stamp;
    bool stampAsked = false;
    // "name.N" beside it in the folder's whole listing, as a server that
    // stores under new names makes them; siblingsAsked false where no whole
    // listing was read.
    QStringList siblings;
    bool siblingsAsked = false;
    // The whole listing was asked for after the store, whether one came or
    // not: a question is asked once a try.
    bool siblingsTried = false;
    // Asked twice before the first try and refused both times, in the same
    // words and with a permanent reply (5xx), where no listing shows the
    // name: how a server answers an account that may store but not list for
    // a name that is not there. One such answer alone may be a moment's
    // refusal of a file that is, and a 4xx is one however often it comes.
    bool refusedAgain = false;

    bool there() const { return answer == RemoteFile::Sized || answer == RemoteFile::Unsized; }
    bool told() const { return answer != RemoteFile::Refused && answer != RemoteFile::NoAnswer; }
    // No file of the name: what is there afterwards is the store's.
    static NameState Free() {
        NameState s;
        s.answer = RemoteFile::Absent;
        return s;
    }
};

// How the STOR ended.
struct StoreReply {
    enum Kind {
        Done,    // answered 2xx
        Refused, // refused before any data (450, or 5xx other than 552)
        NoRoom,  // 452 or 552: no room on the server
        Cut,     // failed once data went or could go out: a 1xx came, or 421, 425, 426, 451
        Lost,    // no final answer: the connection was lost, or the answer never came
        Aborted, // stopped by the user
    };
    Kind kind = Done;
    qint64 sent = 0; // the bytes of the file sent
    // A 1xx came: the data connection opened, and the data may have gone.
    bool began = false;
    // The kind a reply gives: its final code (0: none came), whether a 1xx
    // came before it, and whether the user stopped it.
    static Kind KindOf(int code, bool began, bool aborted);
};

using Holds = StoreOutcome::Holds;
using Next = StoreOutcome::Next;

// One more answer that would tell, where the ones given do not.
enum class Ask { Nothing, Stamp, Siblings };

struct Verdict : StoreOutcome {
    Ask ask = Ask::Nothing;
    // The try left the name holding no more than the one before it: the
    // server cuts the file at the same place every time (a full disk that
    // some servers answer 451), and sending again cannot mend it.
    bool noFurther = false;
};

// before: the name's state before the file's first try in this run (after
// the client's own delete); after: the same questions after this try;
// previous: what the file's previous try in this run left, where there was
// one, with the "name.N" beside it as they stood before this try where that
// file stayed (the server would not free the name): a try answered as done
// that leaves the name as previous, with a new "name.N", went beside it.
Verdict Judge(const NameState& before, const StoreReply& reply, const NameState& after,
              const NameState* previous = nullptr);

// 452 and 552: the server has no room; sending again cannot mend it.
bool NoRoom(int code);

} // namespace FtpJudge
