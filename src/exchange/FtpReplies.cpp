// The server's replies, read once: each paired with the command it answers.
#include "exchange/FtpSession.h"

#include <utility>

using namespace FtpDetail;

namespace {

QByteArray withoutLineEnd(QByteArray t) {
    while (t.endsWith('\n') || t.endsWith('\r'))
        t.chop(1);
    return t;
}

// The path a command names, after its options ("LIST -a d/x/"): as sent,
// and without the trailing "/", lowercased as the words they are sought in.
QStringList pathsOf(const QByteArray& command) {
    const qsizetype verb = command.indexOf(' ');
    if (verb < 0) return {};
    QByteArray arg = command.mid(verb + 1).trimmed();
    while (arg.startsWith('-')) {
        const qsizetype sp = arg.indexOf(' ');
        arg = sp < 0 ? QByteArray() : arg.mid(sp + 1).trimmed();
    }
    QStringList out;
    for (QByteArray p = arg; !p.isEmpty(); p.chop(1)) {
        out << shownText(p).toLower();
        if (!p.endsWith('/')) break;
    }
    return out;
}

// Where word at its place in w lies inside one of the paths w repeats.
bool insidePath(const QString& w, qsizetype at, qsizetype n, const QStringList& paths) {
    for (const QString& p : paths)
        for (qsizetype i = 0; (i = w.indexOf(p, i)) >= 0 && i <= at; ++i)
            if (at + n <= i + p.size()) return true;
    return false;
}

// "213-" opens a reply of several lines.
int openingCode(const QByteArray& t) {
    if (t.size() < 4 || t[3] != '-') return 0;
    return finalCode(t.left(3));
}

} // namespace

QString FtpReply::said() const {
    QStringList words;
    for (QByteArray t : lines) {
        // "550-", "550 " or a line of its own inside the reply.
        if (t.size() >= 4 && (t[3] == '-' || t[3] == ' ') && finalCode(t.left(3)) == code) t = t.mid(4);
        t = t.trimmed();
        if (!t.isEmpty()) words << shownText(t);
    }
    if (words.isEmpty() && !text.trimmed().isEmpty()) words << shownText(text.trimmed());
    // Run together, one line's end would read as the next line's start.
    return words.join(QStringLiteral(" / "));
}

bool FtpReply::saysAbsent() const {
    if (code != 450 && code != 550 && code != 501) return false;
    const QString w = said().toLower();
    // RFC 959's own example text names a missing file and no access alike.
    if (w.contains(QLatin1String("file unavailable"))) return false;
    static const char* const absent[] = {"no such file",   "no such directory", "not found",
                                         "does not exist", "doesn't exist",     "cannot find",
                                         "can't find",     "could not find"};
    for (const char* a : absent)
        if (w.contains(QLatin1String(a))) return true;
    return false;
}

bool FtpReply::saysFailed() const {
    if (!positive()) return false;
    const QString w = said().toLower();
    // A folder named "failed" is no failure where the reply repeats its path.
    const QStringList paths = pathsOf(command);
    static const char* const failed[] = {"fail", "denied", "unable", "cannot", "can't"};
    for (const char* f : failed) {
        const QLatin1String word(f);
        for (qsizetype i = 0; (i = w.indexOf(word, i)) >= 0; ++i)
            if (!insidePath(w, i, word.size(), paths)) return true;
    }
    return false;
}

bool FtpReply::saysNoFiles() const {
    return (code == 450 || code == 550) && said().toLower().contains(QLatin1String("no files found"));
}

QString FtpReply::words() const {
    if (!answered()) return QStringLiteral("応答がありません");
    const QString w = said();
    return w.isEmpty() ? QString::number(code) : QString::number(code) + QLatin1Char(' ') + w;
}

void FtpTranscript::clear() {
    r_.clear();
    out_.clear();
    in_.clear();
    lines_.clear();
    open_ = 0;
    multi_ = 0;
}

void FtpTranscript::sent(const char* data, size_t n) {
    out_.append(data, static_cast<qsizetype>(n));
    for (qsizetype i; (i = out_.indexOf('\n')) >= 0;) {
        QByteArray c = withoutLineEnd(out_.left(i));
        out_.remove(0, i + 1);
        // The password is no part of what a step reads.
        if (c.toUpper().startsWith("PASS")) c = "PASS";
        FtpReply e;
        e.command = c;
        e.sent = true;
        r_.push_back(e);
    }
}

void FtpTranscript::received(const char* data, size_t n) {
    in_.append(data, static_cast<qsizetype>(n));
    for (qsizetype i; (i = in_.indexOf('\n')) >= 0;) {
        const QByteArray t = withoutLineEnd(in_.left(i));
        in_.remove(0, i + 1);
        line(t);
    }
}

void FtpTranscript::line(const QByteArray& t) {
    lines_ << t;
    if (multi_ == 0) {
        if (const int c = openingCode(t)) {
            multi_ = c;
            return;
        }
        if (const int c = finalCode(t))
            finish(c, t.mid(4));
        else
            lines_.clear(); // no reply line
        return;
    }
    // Lines inside a reply of several lines may start with anything; only
    // its own code and a blank end it.
    if (finalCode(t) == multi_) finish(multi_, t.mid(4));
}

void FtpTranscript::finish(int code, const QByteArray& text) {
    multi_ = 0;
    QList<QByteArray> lines = std::exchange(lines_, {});
    // "150 Opening data connection": the final reply follows.
    if (code < 200) {
        if (open_ < r_.size()) r_[open_].began = true;
        return;
    }
    if (open_ >= r_.size()) r_.push_back(FtpReply()); // the greeting, or a reply no command asked for
    FtpReply& e = r_[open_++];
    e.code = code;
    e.text = text;
    e.lines = std::move(lines);
}

const FtpReply* FtpTranscript::to(const QByteArray& cmd) const {
    const bool verb = !cmd.contains(' ');
    for (qsizetype i = r_.size() - 1; i >= 0; --i) {
        const QByteArray& c = r_[i].command;
        if (c == cmd || (verb && c.startsWith(cmd + ' '))) return &r_[i];
    }
    return nullptr;
}

bool FtpTranscript::changeWaiting() const {
    for (qsizetype i = open_; i < r_.size(); ++i) {
        const QByteArray verb = r_[i].command.left(r_[i].command.indexOf(' ')).toUpper();
        for (const char* v : {"STOR", "STOU", "APPE", "DELE", "RNFR", "RNTO", "MKD", "RMD", "SITE"})
            if (verb == v) return true;
    }
    return false;
}

bool FtpTranscript::onlyLogIn(int& code) const {
    code = 0;
    for (const FtpReply& r : r_) {
        if (!r.answered()) continue;
        if (!r.command.isEmpty() && r.command != "PASS" && !r.command.toUpper().startsWith("USER ")) return false;
        code = r.code;
    }
    return true;
}

const FtpReply* FtpTranscript::last() const {
    return r_.isEmpty() || r_.last().command.isEmpty() ? nullptr : &r_.last();
}

FtpClient::Impl::Answers FtpClient::Impl::ask(const QList<QByteArray>& cmds) {
    // After a stop no change goes but those the stop allows; a question
    // goes where the step asking it is allowed at all (perform says).
    for (const QByteArray& c : cmds) {
        const QByteArray verb = c.left(c.indexOf(' ')).toUpper();
        if ((verb == "DELE" || verb == "RNFR" || verb == "RNTO") && !mayChange(c)) {
            Answers none;
            for (qsizetype i = 0; i < cmds.size(); ++i)
                none.replies << FtpReply();
            return none;
        }
    }
    QList<QByteArray> tolerant;
    for (const QByteArray& c : cmds)
        tolerant << "*" + c;
    const bool done = quote(tolerant);
    Answers out;
    for (const QByteArray& c : cmds) {
        const FtpReply* r = wire.to(c);
        FtpReply a = r ? *r : FtpReply();
        a.command = c;
        a.sent = r != nullptr;
        // A delete whose answer never came may have been carried out.
        if (!a.answered() && c.startsWith("DELE ")) unsettled.insert(c.mid(5));
        out.replies << a;
    }
    if (!done) return out; // the connection's failure, as libcurl told it
    for (qsizetype i = 0; i < out.replies.size(); ++i) {
        const FtpReply& a = out.replies[i];
        const bool last = i == out.replies.size() - 1;
        if (!a.answered()) {
            err = failure(20000 + CURLE_QUOTE_ERROR, failedHead(), a.words(), FtpError::After::Untold);
            return out;
        }
        if (a.positive() || (!last && a.code >= 300 && a.code < 400)) continue;
        err = refusedBy(a, 20000 + CURLE_QUOTE_ERROR);
        return out;
    }
    out.ok = true;
    return out;
}

FtpClient::Impl::Answers FtpClient::Impl::rename(const QByteArray& from, const QByteArray& to) {
    Answers out = ask({"RNFR " + from});
    FtpReply rnto;
    rnto.command = "RNTO " + to;
    out.ok = false;
    if (out.at(0).code != 350) {
        // Refused, unanswered or stopped: RNTO has nothing to complete.
        out.replies << rnto;
        return out;
    }
    // A stop that came with RNFR's answer, or while it was read, holds
    // here: RNTO is what publishes.
    if (stopNow()) {
        refuseStopped();
        out.replies << rnto;
        return out;
    }
    if (!mayChange(rnto.command)) {
        out.replies << rnto;
        return out;
    }
    // The server keeps RNFR's name for the next command on its connection
    // alone: one the server closed meanwhile is not used for RNTO.
    checkKept();
    if (!newConnection) {
        const Answers second = ask({rnto.command});
        // RNTO that went on a new connection (libcurl found the old one
        // dead as it sent) followed no RNFR there: whatever it was
        // answered, it renamed nothing.
        if (!second.at(0).sent || !wire.to("USER")) {
            // Answered, or never sent (a stop, or a connection refused):
            // err says which.
            out.replies << (second.at(0).sent ? second.at(0) : rnto);
            out.ok = second.ok;
            return out;
        }
    }
    out.replies << rnto;
    err = failure(FtpClient::kLostConnection, QStringLiteral("サーバーとの接続が切れました。"), QString(),
                  FtpError::After::Repeat);
    return out;
}
