#pragma once
// Where documents print: the printer chosen in the printer dialog, else the
// system's default, else (no printer installed) a PDF file the user names.
// A printer is a CUPS queue: a document counts as printed only when the
// queue took it as a job. Tests put a printer of their own here that writes
// a PDF file, or point CUPS at a server of their own.
#include <QDate>
#include <QList>
#include <QPageSize>
#include <QString>

class QWidget;

namespace Print {
class PrintDoc;
}

namespace Printers {

// Empty when no printer is installed.
QString CurrentPrinter();
// The printer's name for the preview's label; "PDF" when there is none.
QString PrinterName();
// 0 when the current printer takes the paper (always for a PDF file, and
// for a printer that lists no paper sizes); non-zero when its listed paper
// sizes lack it.
int PaperError(int paper, int orientation);
// What the user is told when the printer lacks the document's paper.
inline const QString kNoPaperText = QStringLiteral("このプリンタでは印刷できません。");

enum class Result { Done, Failed, Cancelled };
// Prints every page of the document with the progress box; a printer that
// lacks the document's paper fails before anything is drawn or sent (a
// driver would shrink the pages onto a paper it has). Done only when
// the printer accepted every page: a CUPS queue that refuses jobs or is
// stopped prints nothing, and the job must have been created. Without a
// printer asks for a PDF file, proposing the document's name in the user's
// documents folder. The document's title names the job and the file; docName
// serves when it has none.
Result PrintDocument(const Print::PrintDoc& doc, QWidget* parent, const QString& docName = QString());
// Why the last PrintDocument failed, in words for the user; empty when it
// did not fail or nothing more is known.
QString FailureReason();
// "印刷できませんでした。" titled "エラー", with the reason of the last failure;
// kNoPaperText, with no title of its own, when the paper was missing.
void ReportFailure(QWidget* parent);
// PrintDocument, then says how it ended: "印刷が終了しました" titled "印刷完了"
// once the printer took every page, ReportFailure on a failure, nothing on a
// cancel.
Result PrintAndReport(const Print::PrintDoc& doc, QWidget* parent, const QString& docName = QString());
// A document's title from its parts, blanks between, empty parts left out:
// DocTitle({"レシピ", name, "2012-03-21"}).
QString DocTitle(const QStringList& parts);
// The day of a recipe in a title: "2012-03-21", or "No.12" in the
// calendar's numbered mode.
QString DayTitle(const QDate& date, int spno);
// The file name proposed for a document printed to PDF: its title made a
// file name, in the user's documents folder (the home folder without one).
QString ProposedPdfPath(const QString& title);
// The printer dialog on the paper, orientation and 10 mm margins given;
// true when the user chose a printer (which becomes the current one).
bool PrinterDialog(int paper, int orientation, QWidget* parent);

// Texts of the progress box, shared by every preview.
namespace Texts {
inline const QString kTitle = QStringLiteral("印刷中...");
inline const QString kDevice = QStringLiteral("出力先 %1 ( %2 )");
inline const QString kPage = QStringLiteral("%1 ﾍﾟｰｼﾞ目を印刷中");
inline const QString kCancel = QStringLiteral("ｷｬﾝｾﾙ");
inline const QString kPdfTitle = QStringLiteral("PDFファイルに印刷");
} // namespace Texts

// Test seams.
struct TestPrinter {
    QString name = QStringLiteral("TestPrinter");
    // Paper sizes it lists; empty lists nothing (no paper error).
    QList<QPageSize::PageSizeId> sizes;
    // The "paper": a PDF file.
    QString pdfPath;
    // Pages it accepts before failing; -1 accepts all.
    int acceptPages = -1;
};
void setTestPrinter(const TestPrinter& p);
// A test printer that takes every page into that PDF file.
inline void setTestPdf(const QString& pdfPath) {
    TestPrinter p;
    p.pdfPath = pdfPath;
    setTestPrinter(p);
}
// As if no printer were installed.
void setNoPrinter();
// Back to the system's printers.
void clearTest();
// The next printer dialog is answered: accepted with that printer, or cancelled.
void pushDialogAnswer(bool accept, const QString& printerName = QString());
// The progress box's cancel is pressed when page (1-based) comes up; -1 never.
void setCancelAtPage(int page);
// The progress texts shown by the last print, in order.
const QStringList& progressShown();
// The CUPS server asked for printers and jobs: a socket path or host:port;
// empty for the system's.
void useCupsServer(const QString& server);

} // namespace Printers
