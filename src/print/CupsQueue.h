#pragma once
// What a CUPS print queue says about a job: whether it takes one now, and
// whether it created one for a document. Qt's own CUPS engine sends the
// job without looking at the answer, so a queue that refuses it would be
// reported as printed.
#include <QList>
#include <QSizeF>
#include <QString>

namespace CupsQueue {

// Why the queue cannot take a job now (unknown, not accepting jobs,
// stopped), with the queue's own message when it gives one; empty when it
// can. "name/instance" asks the queue of that name.
QString Refusal(const QString& printer);

// The paper sizes the queue lists (portrait, millimetres); empty when it
// lists none or cannot be asked.
QList<QSizeF> MediaSizes(const QString& printer);

// Sends a PDF file to the queue as one job titled title, on the paper and
// orientation of the print control. Returns the new job's id, or 0 when no
// job was created; why then says what CUPS answered.
int Submit(const QString& printer, const QString& pdfPath, const QString& title, int paper, int orientation,
           QString* why);

// The server asked: a socket path or host:port; empty for the system's
// (CUPS_SERVER, then the default). Tests point it at a cupsd of their own.
void SetServer(const QString& server);

} // namespace CupsQueue
