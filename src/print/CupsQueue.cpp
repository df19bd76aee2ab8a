#include "print/CupsQueue.h"

#include "print/PrintDoc.h"

#include <QFile>
#include <cstring>
#include <cups/cups.h>

namespace CupsQueue {

namespace {

// "name/instance": CUPS takes jobs by the queue's name alone.
QByteArray queueName(const QString& printer) {
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

QString detail(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QString() : QStringLiteral("(%1)").arg(t);
}

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// The queue's own words on its state ("cupsreject -r" and the like); the
// destination list does not carry them.
QString stateMessage(const char* uri) {
    if (!uri || !*uri) return QString();
    ipp_t* req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t* resp = cupsDoRequest(CUPS_HTTP_DEFAULT, req, "/");
    QString msg;
    if (resp) {
        if (ipp_attribute_t* a = ippFindAttribute(resp, "printer-state-message", IPP_TAG_TEXT))
            msg = QString::fromUtf8(ippGetString(a, 0, nullptr));
        ippDelete(resp);
    }
    return msg;
}

} // namespace

QString Refusal(const QString& printer) {
    const QByteArray name = queueName(printer);
    const QString instance = printer.section(QLatin1Char('/'), 1);
    const QByteArray inst = instance.toUtf8();
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                      instance.isEmpty() ? nullptr : inst.constData());
    if (!d) return QStringLiteral("プリンタ「%1」が見つかりません。").arg(printer) + detail(lastError());
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d->num_options, d->options);
    const char* state = cupsGetOption("printer-state", d->num_options, d->options);
    QString why;
    if (accepting && std::strcmp(accepting, "false") == 0)
        why = QStringLiteral("プリンタ「%1」は印刷を受け付けていません。").arg(printer);
    else if (state && std::atoi(state) == IPP_PSTATE_STOPPED)
        why = QStringLiteral("プリンタ「%1」は停止しています。").arg(printer);
    if (!why.isEmpty())
        why += detail(stateMessage(cupsGetOption("printer-uri-supported", d->num_options, d->options)));
    cupsFreeDests(1, d);
    return why;
}

QList<QSizeF> MediaSizes(const QString& printer) {
    QList<QSizeF> out;
    const QByteArray name = queueName(printer);
    const QString instance = printer.section(QLatin1Char('/'), 1);
    const QByteArray inst = instance.toUtf8();
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                      instance.isEmpty() ? nullptr : inst.constData());
    if (!d) return out;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {
        // "media-supported" holds the PWG names of the papers the driver
        // knows; a custom-size range is no paper of its own.
        if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA)) {
            for (int i = 0; i < ippGetCount(a); ++i) {
                const char* kw = ippGetString(a, i, nullptr);
                if (!kw || std::strncmp(kw, "custom_", 7) == 0) continue;
                if (const pwg_media_t* m = pwgMediaForPWG(kw)) {
                    const QSizeF s(m->width / 100.0, m->length / 100.0);
                    if (!out.contains(s)) out << s;
                }
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, d);
    return out;
}

int Submit(const QString& printer, const QString& pdfPath, const QString& title, int paper, int orientation,
           QString* why) {
    int n = 0;
    cups_option_t* opts = nullptr;
    // The paper by its PWG name (the queue maps it to its own), and the
    // orientation as Qt's CUPS engine passes them.
    const QSizeF mm = Print::PageSizeOf(paper).size(QPageSize::Millimeter);
    if (const pwg_media_t* m = pwgMediaForSize(qRound(mm.width() * 100), qRound(mm.height() * 100)))
        n = cupsAddOption("media", m->pwg, n, &opts);
    if (orientation == Print::Landscape) n = cupsAddOption("landscape", "", n, &opts);
    const int id =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queueName(printer).constData(),
                       QFile::encodeName(pdfPath).constData(), title.toUtf8().constData(), n, opts);
    cupsFreeOptions(n, opts);
    if (id <= 0) {
        const QString err = lastError();
        if (why) {
            // The queue's state says it best (it may have changed since it
            // was asked); else what the server answered.
            *why = Refusal(printer);
            if (why->isEmpty()) *why = QStringLiteral("印刷ジョブを作成できませんでした。") + detail(err);
        }
        return 0;
    }
    return id;
}

void SetServer(const QString& server) {
    const QByteArray s = QFile::encodeName(server);
    cupsSetServer(server.isEmpty() ? nullptr : s.constData());
}

} // namespace CupsQueue
