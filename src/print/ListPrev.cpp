/*
 * Builds the list previews' document. startDoc loads the column layout and prepares the PrintDoc
 * and TablePrinter, and startTable turns the layout records into table columns. NewPage passes
 * straight to the table, while Commit closes the table and the document and then shows them.
 * startTable relies on fmt_ from a successful startDoc.
 */
#include "print/ListPrev.h"

#include <QDate>

namespace Print {

ListPrevWindow::ListPrevWindow(const PreviewDesign& design, QWidget* parent)
    : PreviewWindow(design, parent), table_(&Doc()) {}

QString ListPrevWindow::Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
}

bool ListPrevWindow::startDoc(const QString& layoutFile, int columns, SlashRule rule, const QString& docName,
                              int paper, int orientation) {
    layoutFile_ = layoutFile;
    QVector<FmtCol> fmt;
    // On failure the document is left untouched, but layoutFile_ already names the file for the
    // error message.
    if (!LoadColumnLayout(layoutFile, columns, rule, fmt)) return false;
    fmt_ = fmt;
    PrintDoc& d = Doc();
    d.SetPaper(paper);
    d.SetOrientation(orientation);
    d.StartDoc();
    d.SetTitle(docName);
    d.SetFontName(kGothic);
    d.SetFontSize(9);
    d.SetFontBold(false);
    d.SetTextColor(0);
    d.SetPenColor(0);
    d.SetPenStyle(PenSolid);
    // The margins are 10 mm left and right and one inch top and bottom.
    table_.SetMargins(MmToTwips(10), kTwipsPerInch, MmToTwips(10), kTwipsPerInch);
    table_.SetHeader(QString());
    table_.SetFooter(QStringLiteral("|- %d -|"));
    table_.BeginDoc();
    return true;
}

void ListPrevWindow::startTable(const QString& header, const QVector<int>& bodyAlign) {
    table_.SetHeader(header);
    QVector<TableColumn> cols;
    for (int c = 0; c < fmt_.size(); ++c)
        cols.push_back({MmToTwips(fmt_[c].widthMm), fmt_[c].caption, fmt_[c].headerPt,
                        c < bodyAlign.size() ? bodyAlign[c] : CellLeft});
    table_.StartTable(cols);
}

void ListPrevWindow::NewPage() {
    table_.NewPage();
}

void ListPrevWindow::Commit() {
    // The table must end before the document does.
    table_.EndTable();
    Doc().EndDoc();
    ShowDoc();
}

void ListPrevWindow::ShowModal(QWidget*) {
    exec(); // the window was made with its owner as parent
}

} // namespace Print
