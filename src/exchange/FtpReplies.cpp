#include "exchange/FtpSession.h"

#include <algorithm>

using namespace FtpDetail;

bool FtpClient::Impl::ask(const QList<QByteArray>& cmds) {
    QList<QByteArray> tolerant;
    for (const QByteArray& c : cmds)
        tolerant << "*" + c;
    if (!quote(tolerant)) return false;
    QList<QByteArray> replies; // final lines "ddd text"
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray t = line.trimmed();
        if (isFinalReply(t)) replies << t;
    }
    replies = replies.mid(std::max<qsizetype>(0, replies.size() - cmds.size()));
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const bool last = i == replies.size() - 1;
        if (replies[i].startsWith('2') || (!last && replies[i].startsWith('3'))) continue;
        err = ownError(20000 + CURLE_QUOTE_ERROR, QStringLiteral("転送に失敗しました。 (") +
                                                      QString::fromUtf8(replies[i]) + QLatin1Char(')'));
        err.ftpCode = replies[i].left(3).toInt();
        return false;
    }
    if (replies.size() == cmds.size()) return true;
    err = ownError(20000 + CURLE_QUOTE_ERROR, QStringLiteral("転送に失敗しました。 (応答がありません)"));
    err.unknown = true;
    return false;
}

QByteArray FtpClient::Impl::lastReply() const {
    const QList<QByteArray> lines = headers.split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QByteArray t = lines[i].trimmed();
        if (isFinalReply(t)) return t;
    }
    return {};
}

bool FtpClient::Impl::sawReply(const QByteArray& code) const {
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith(code + ' ')) return true;
    }
    return false;
}
