#include "print/Printers.h"

#include "print/PrintDoc.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QQueue>
#include <functional>
#include <memory>
#include <optional>

namespace Printers {

namespace {

enum class Mode { System, None, Test };
struct State {
    Mode mode = Mode::System;
    TestPrinter test;
    QString chosen; // picked in the printer dialog
    QQueue<std::pair<bool, QString>> answers;
    int cancelAt = -1;
    QStringList progress;
};
State& st() {
    static State s;
    return s;
}

bool sameSize(const QPageSize& a, const QPageSize& b) {
    const QSizeF x = a.size(QPageSize::Millimeter), y = b.size(QPageSize::Millimeter);
    return std::abs(x.width() - y.width()) < 1.0 && std::abs(x.height() - y.height()) < 1.0;
}

// Paints every page; the device's own failure or a refused page fails.
// A cancel or a failure calls abortJob before the painter ends, so that a
// printer drops the pages it has been given.
Result paintPages(const Print::PrintDoc& doc, QPagedPaintDevice& dev, QWidget* parent, const QString& device,
                  const QString& port, int acceptPages, const std::function<void()>& abortJob = {}) {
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
    if (!p.begin(&dev)) return Result::Failed;
    auto stop = [&](Result r) {
        if (abortJob) abortJob();
        p.end();
        return r;
    };
    for (int i = 0; i < doc.PageCount(); ++i) {
        const QString text = Texts::kDevice.arg(device, port) + QLatin1Char('\n') + Texts::kPage.arg(i + 1);
        s.progress << text;
        box.setLabelText(text);
        box.setValue(i);
        if (s.cancelAt == i + 1) box.cancel();
        QCoreApplication::processEvents();
        if (box.wasCanceled()) return stop(Result::Cancelled);
        if (acceptPages >= 0 && i >= acceptPages) return stop(Result::Failed);
        if (i > 0 && !dev.newPage()) return stop(Result::Failed);
        doc.Render(p, i);
    }
    box.setValue(doc.PageCount());
    return p.end() ? Result::Done : Result::Failed;
}

Result printPdf(const Print::PrintDoc& doc, const QString& path, QWidget* parent, const QString& device,
                const QString& docName, int acceptPages) {
    Result r = Result::Failed;
    {
        QPdfWriter w(path);
        w.setCreator(QStringLiteral("dishora"));
        w.setTitle(docName);
        w.setResolution(1200);
        if (w.setPageLayout(doc.PageLayout())) r = paintPages(doc, w, parent, device, path, acceptPages);
    }
    // A file only part written is no print.
    if (r != Result::Done) QFile::remove(path);
    return r;
}

} // namespace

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
        sizes = QPrinterInfo::printerInfo(name).supportedPageSizes();
    }
    if (sizes.isEmpty()) return 0; // nothing listed: nothing to refuse by
    for (const QPageSize& p : sizes)
        if (sameSize(p, want)) return 0;
    return kCannotTake;
}

Result PrintDocument(const Print::PrintDoc& doc, QWidget* parent, const QString& docName) {
    if (doc.PageCount() == 0) return Result::Failed;
    State& s = st();
    if (s.mode == Mode::Test)
        return printPdf(doc, s.test.pdfPath, parent, s.test.name, docName, s.test.acceptPages);
    const QString name = CurrentPrinter();
    if (name.isEmpty()) {
        const QString path = FileDialog::getSaveFileName(
            parent, Texts::kPdfTitle, docName, QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        if (path.isEmpty()) return Result::Cancelled;
        return printPdf(doc, path, parent, QStringLiteral("PDF"), docName, -1);
    }
    QPrinter pr(QPrinter::HighResolution);
    pr.setPrinterName(name);
    pr.setFullPage(true);
    pr.setPageLayout(doc.PageLayout());
    pr.setDocName(docName);
    const QString port = QPrinterInfo::printerInfo(name).location();
    const Result r =
        paintPages(doc, pr, parent, name, port.isEmpty() ? name : port, -1, [&pr] { pr.abort(); });
    if (r == Result::Done && pr.printerState() == QPrinter::Error) return Result::Failed;
    return r;
}

Result PrintAndReport(const Print::PrintDoc& doc, QWidget* parent, const QString& docName) {
    const Result r = PrintDocument(doc, parent, docName);
    switch (r) {
    case Result::Done:
        MsgBox::show(QStringLiteral("印刷が終了しました"), QStringLiteral("印刷完了"), QMessageBox::Ok,
                     QMessageBox::NoIcon, parent);
        break;
    case Result::Failed:
        MsgBox::error(QStringLiteral("印刷できませんでした。"), QStringLiteral("エラー"), parent);
        break;
    case Result::Cancelled:
        break;
    }
    return r;
}

bool PrinterDialog(int paper, int orientation, QWidget* parent) {
    State& s = st();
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
    State& s = st();
    s.mode = Mode::System;
    s.test = TestPrinter();
    s.chosen.clear();
    s.answers.clear();
    s.cancelAt = -1;
    s.progress.clear();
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
