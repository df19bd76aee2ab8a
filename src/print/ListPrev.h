#pragma once
// The list-preview protocol by which the master-list chooser drives either
// list preview, and the base both list previews share: a document of tables
// with page header and footer, built into the preview window.
#include "print/ColumnLayout.h"
#include "print/PreviewWindow.h"
#include "print/PrintTable.h"

#include <QString>
#include <QVector>

class QWidget;

class ListPrev {
  public:
    virtual ~ListPrev() = default;
    // Reads the list's column layout file and starts a new document (the
    // one held before is dropped). False when the layout file cannot be read
    // or holds too little: no document is started then.
    virtual bool Setup(int md) = 0;
    // Ends the current table and starts a new page.
    virtual void NewPage() = 0;
    // Adds the rows of the group's masters; a group without any adds nothing.
    virtual void DrawTbl(int idx) = 0;
    // Ends the current table and the document.
    virtual void Commit() = 0;
    // The printer dialog on the list's paper.
    virtual void SetupPrinter() = 0;
    // Shows the preview modally over owner until it is hidden.
    virtual void ShowModal(QWidget* owner) = 0;
    // The layout file Setup read last (for the message on a failure).
    virtual QString LayoutFile() const = 0;
};

namespace Print {

// What the two list previews share: A document with 10 mm left and right
// margins, the page header and footer in the 1-inch top and bottom margins,
// today's date as "yyyy/MM/dd", tables laid out by the column layout.
class ListPrevWindow : public PreviewWindow, public ListPrev {
    Q_OBJECT
  public:
    ListPrevWindow(const PreviewDesign& design, QWidget* parent);

    void NewPage() override;
    void Commit() override;
    void SetupPrinter() override { PreviewWindow::SetupPrinter(); }
    void ShowModal(QWidget* owner) override;
    QString LayoutFile() const override { return layoutFile_; }

    TablePrinter& Table() { return table_; }
    // Today's date as the page header shows it.
    static QString Today();

  protected:
    // Reads the layout and starts the document; false when the file fails.
    bool startDoc(const QString& layoutFile, int columns, SlashRule rule, const QString& docName, int paper,
                  int orientation);
    // Starts a table under the page header "left|centre|right".
    void startTable(const QString& header, const QVector<int>& bodyAlign);

    QVector<FmtCol> fmt_;

  private:
    TablePrinter table_;
    QString layoutFile_;
};

} // namespace Print
