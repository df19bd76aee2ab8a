/*
 * Sends a PrintDoc to one of three destinations held in a shared state: a test printer that writes
 * a PDF file, an installed CUPS queue, or, when there is no printer, a PDF file the user names.
 * PrintDocument checks for pages and paper, then goes through printPdf or printCups. Both paint
 * through paintPages, which shows a window-modal progress box page by page. A failed print leaves
 * its reason in the state for FailureReason and ReportFailure, and PrintAndReport shows the
 * outcome. The test hooks replace the printer, the dialog answers and cancelling; clearTest
 * returns to the system's printers.
 */
#include "print/Printers.h"

#include "data/Globals.h"
#include "print/CupsQueue.h"
#include "print/PrintDoc.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QQueue>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <memory>
#include <optional>

namespace Printers {

namespace {

// System asks the installed printers, None behaves as if none were installed, and Test prints to
// the test printer's PDF path.
enum class Mode { System, None, Test };
struct State {
    Mode mode = Mode::System;
    TestPrinter test;
    QString chosen; // picked in the printer dialog
    // Each pair (accepted, printer name) answers the next PrinterDialog without showing it.
    QQueue<std::pair<bool, QString>> answers;
    // The 1-based page at which the progress box is cancelled; -1 never cancels.
    int cancelAt = -1;
    QStringList progress;
    QString failure; // why the last print failed
    bool noPaper = false; // the last print failed for want of its paper
};
State& st() {
    static State s;
    return s;
}

// Sizes match within 1 mm on each side, so a size listed in other units still matches the same
// paper.
bool sameSize(const QPageSize& a, const QPageSize& b) {
    const QSizeF x = a.size(QPageSize::Millimeter), y = b.size(QPageSize::Millimeter);
    return std::abs(x.width() - y.width()) < 1.0 && std::abs(x.height() - y.height()) < 1.0;
}

// Paints every page; the device's own failure or a refused page fails.
Result paintPages(const Print::PrintDoc& doc, QPagedPaintDevice& dev, QWidget* parent, const QString& device,
                  const QString& port, int acceptPages) {
    State& s = st();
    s.progress.clear();
    QProgressDialog box(parent);
    box.setObjectName(QStringLiteral("frmPrinting"));
    box.setWindowTitle(Texts::kTitle);
    box.setCancelButtonText(Texts::kCancel);
    box.setRange(0, doc.PageCount());
    box.setMinimumDuration(0);
    box.setWindowModality(Qt::WindowModal);
    box.setAutoClose(false);
    box.setAutoReset(false);
    QPainter p;
    // A painter that cannot start fails without a reason; printPdf supplies a general one.
    if (!p.begin(&dev)) return Result::Failed;
    // Ends the painter on every early return, so the device is closed.
    auto stop = [&](Result r) {
        p.end();
        return r;
    };
    for (int i = 0; i < doc.PageCount(); ++i) {
        const QString text = Texts::kDevice.arg(device, port) + QLatin1Char('\n') + Texts::kPage.arg(i + 1);
        s.progress << text;
        box.setLabelText(text);
        box.setValue(i);
        // The scripted cancel is made before events are processed, so wasCanceled sees it just as
        // it would a user's cancel.
        if (s.cancelAt == i + 1) box.cancel();
        QCoreApplication::processEvents();
        if (box.wasCanceled()) return stop(Result::Cancelled);
        // A test printer refuses the page at index acceptPages and every page after it. With 2,
        // pages 1 and 2 are painted and page 3 fails with its number in the reason; -1 accepts
        // every page.
        if (acceptPages >= 0 && i >= acceptPages) {
            s.failure =
                QStringLiteral("プリンタ「%1」が %2 ページ目を受け付けませんでした。").arg(device).arg(i + 1);
            return stop(Result::Failed);
        }
        // The device starts on its first page, so only later pages ask for a new one.
        if (i > 0 && !dev.newPage()) return stop(Result::Failed);
        doc.Render(p, i);
    }
    box.setValue(doc.PageCount());
    return p.end() ? Result::Done : Result::Failed;
}

Result fail(const QString& why) {
    st().failure = why;
    return Result::Failed;
}

Result printPdf(const Print::PrintDoc& doc, const QString& path, QWidget* parent, const QString& device,
                const QString& port, const QString& docName, int acceptPages) {
    Result r = Result::Failed;
    {
        // The writer lives in its own scope so the file is closed before a failed print removes
        // it. It takes the document's page layout at 1200 dpi, and a refused layout leaves the
        // result Failed.
        QPdfWriter w(path);
        w.setCreator(QStringLiteral("dishora"));
        w.setTitle(docName);
        w.setResolution(1200);
        if (w.setPageLayout(doc.PageLayout())) r = paintPages(doc, w, parent, device, port, acceptPages);
    }
    // A file only part written is no print.
    if (r != Result::Done) QFile::remove(path);
    // The general reason is used only when nothing more precise, such as a refused page, was
    // recorded.
    if (r == Result::Failed && st().failure.isEmpty())
        st().failure = QStringLiteral("「%1」に書き込めませんでした。").arg(QDir::toNativeSeparators(path));
    return r;
}

// A CUPS queue: asked before anything is drawn, the document written to a
// PDF file of its own, then sent as one job; printed only once the queue
// made the job.
Result printCups(const Print::PrintDoc& doc, const QString& name, QWidget* parent, const QString& title) {
    // A non-empty refusal from the queue fails before any file is written.
    const QString refusal = CupsQueue::Refusal(name);
    if (!refusal.isEmpty()) return fail(refusal);
    // The temporary file is closed at once so the PDF writer can open its path. It is removed when
    // tmp leaves scope, after the job has been submitted.
    QTemporaryFile tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("dishora-XXXXXX.pdf")));
    if (!tmp.open()) return fail(QStringLiteral("一時ファイルを作れませんでした。"));
    tmp.close();
    // The printer's location names the port in the progress text; a printer with no location shows
    // its queue name instead.
    const QString port = QPrinterInfo::printerInfo(name).location();
    const Result r = printPdf(doc, tmp.fileName(), parent, name, port.isEmpty() ? name : port, title, -1);
    if (r != Result::Done) return r;
    QString why;
    // A result of zero or less means no job was made; the reason is the text Submit left in why.
    if (CupsQueue::Submit(name, tmp.fileName(), title, doc.Paper(), doc.Orientation(), &why) <= 0)
        return fail(why);
    return Result::Done;
}

} // namespace

// A printer picked in the dialog counts only while it is still installed; otherwise the system
// default is used, or else the first listed printer. An empty result means output goes to a PDF
// file.
QString CurrentPrinter() {
    const State& s = st();
    if (s.mode == Mode::None) return QString();
    if (s.mode == Mode::Test) return s.test.name;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty()) return QString();
    if (!s.chosen.isEmpty() && names.contains(s.chosen)) return s.chosen;
    const QString def = QPrinterInfo::defaultPrinterName();
    return def.isEmpty() ? names.constFirst() : def;
}

QString PrinterName() {
    const QString n = CurrentPrinter();
    return n.isEmpty() ? QStringLiteral("PDF") : n;
}

// Returns 1 when the paper number is unknown, or when the destination lists sizes and none of them
// match. Returns 0 for PDF output or an empty list. The orientation is not consulted.
int PaperError(int paper, int /*orientation*/) {
    constexpr int kCannotTake = 1;
    const QPageSize want = Print::PageSizeOf(paper);
    if (!want.isValid()) return kCannotTake;
    QList<QPageSize> sizes;
    const State& s = st();
    if (s.mode == Mode::Test) {
        for (auto id : s.test.sizes)
            sizes << QPageSize(id);
    } else {
        const QString name = CurrentPrinter();
        if (name.isEmpty()) return 0; // a PDF file takes any paper
        // The queue's own list, from the server that prints.
        for (const QSizeF& mm : CupsQueue::MediaSizes(name))
            sizes << QPageSize(mm, QPageSize::Millimeter);
    }
    if (sizes.isEmpty()) return 0; // nothing listed: nothing to refuse by
    for (const QPageSize& p : sizes)
        if (sameSize(p, want)) return 0;
    return kCannotTake;
}

Result PrintDocument(const Print::PrintDoc& doc, QWidget* parent, const QString& docName) {
    State& s = st();
    // Cleared first, so the reason read afterwards belongs to this call.
    s.failure.clear();
    s.noPaper = false;
    if (doc.PageCount() == 0) return fail(QStringLiteral("印刷するページがありません。"));
    // Setting noPaper makes ReportFailure show only the paper message instead of the general
    // error.
    if (PaperError(doc.Paper(), doc.Orientation()) != 0) {
        s.noPaper = true;
        return fail(kNoPaperText);
    }
    // A title set on the document wins over the caller's name; it becomes the job title and the
    // proposed file name.
    const QString title = doc.Title().isEmpty() ? docName : doc.Title();
    if (s.mode == Mode::Test)
        return printPdf(doc, s.test.pdfPath, parent, s.test.name, s.test.pdfPath, title, s.test.acceptPages);
    const QString name = CurrentPrinter();
    // With no printer, a save dialog proposes a path built from the title; cancelling gives
    // Cancelled with no reason recorded.
    if (name.isEmpty()) {
        const QString path =
            FileDialog::getSaveFileName(parent, Texts::kPdfTitle, ProposedPdfPath(title),
                                        QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        if (path.isEmpty()) return Result::Cancelled;
        return printPdf(doc, path, parent, QStringLiteral("PDF"), path, title, -1);
    }
    return printCups(doc, name, parent, title);
}

QString FailureReason() {
    return st().failure;
}

void ReportFailure(QWidget* parent) {
    if (st().noPaper) {
        MsgBox::show(kNoPaperText, QString(), QMessageBox::Ok, QMessageBox::NoIcon, parent);
        return;
    }
    QString text = QStringLiteral("印刷できませんでした。");
    if (!st().failure.isEmpty()) text += QLatin1Char('\n') + st().failure;
    MsgBox::error(text, QStringLiteral("エラー"), parent);
}

Result PrintAndReport(const Print::PrintDoc& doc, QWidget* parent, const QString& docName) {
    // Shows a completion box on Done and the failure on Failed; a cancel shows nothing.
    const Result r = PrintDocument(doc, parent, docName);
    switch (r) {
    case Result::Done:
        MsgBox::show(QStringLiteral("印刷が終了しました"), QStringLiteral("印刷完了"), QMessageBox::Ok,
                     QMessageBox::NoIcon, parent);
        break;
    case Result::Failed:
        ReportFailure(parent);
        break;
    case Result::Cancelled:
        break;
    }
    return r;
}

QString DocTitle(const QStringList& parts) {
    // Empty parts leave no doubled or edge blanks, since the joined text is simplified.
    return parts.join(QLatin1Char(' ')).simplified();
}

QString DayTitle(const QDate& date, int spno) {
    // With gKndMode non-zero, the number, not the date, names the day; an invalid date gives an
    // empty text.
    if (gKndMode != 0) return QStringLiteral("No.%1").arg(spno);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString ProposedPdfPath(const QString& title) {
    // Characters no file system takes, and line breaks, become blanks.
    static const QRegularExpression kBad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // Example: the title "a/b: c" becomes "a b c" once the bad characters turn to blanks and runs
    // of blanks collapse.
    QString name = QString(title).replace(kBad, QStringLiteral(" ")).simplified();
    // Leading dots are dropped so the file is not hidden. The name is then cut to 100 characters,
    // and an empty name gets a fixed fallback.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.left(100).trimmed();
    if (name.isEmpty()) name = QStringLiteral("印刷");
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder is unknown or does not exist.
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    return QDir(dir).filePath(name + QStringLiteral(".pdf"));
}

bool PrinterDialog(int paper, int orientation, QWidget* parent) {
    State& s = st();
    // A scripted answer takes the place of the dialog. An accepted answer with a name renames the
    // test printer in Test mode and becomes the chosen printer otherwise.
    if (!s.answers.isEmpty()) {
        const auto [accept, name] = s.answers.dequeue();
        if (accept && !name.isEmpty()) {
            if (s.mode == Mode::Test)
                s.test.name = name;
            else
                s.chosen = name;
        }
        return accept;
    }
    QPrinter pr(QPrinter::HighResolution);
    const QString cur = CurrentPrinter();
    if (!cur.isEmpty()) pr.setPrinterName(cur);
    QPageLayout layout = Print::PageLayoutOf(paper, orientation);
    layout.setMargins(QMarginsF(10, 10, 0, 0)); // left and top "10mm"; no position depends on them
    pr.setPageLayout(layout);
    QPrintDialog dlg(&pr, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Only a native printer with a name is remembered; choosing PDF output in the dialog still
    // returns true but leaves the choice unchanged.
    if (pr.outputFormat() == QPrinter::NativeFormat && !pr.printerName().isEmpty())
        s.chosen = pr.printerName();
    return true;
}

void setTestPrinter(const TestPrinter& p) {
    st().mode = Mode::Test;
    st().test = p;
}

void setNoPrinter() {
    st().mode = Mode::None;
}

void clearTest() {
    // Returns to the system's printers and drops every scripted answer and progress record; the
    // last failure reason and the paper flag are kept.
    State& s = st();
    s.mode = Mode::System;
    s.test = TestPrinter();
    s.chosen.clear();
    s.answers.clear();
    s.cancelAt = -1;
    s.progress.clear();
}

void useCupsServer(const QString& server) {
    CupsQueue::SetServer(server);
}

void pushDialogAnswer(bool accept, const QString& printerName) {
    st().answers.enqueue({accept, printerName});
}

void setCancelAtPage(int page) {
    st().cancelAt = page;
}

const QStringList& progressShown() {
    return st().progress;
}

} // namespace Printers
