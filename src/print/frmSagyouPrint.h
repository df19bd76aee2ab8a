#pragma once
// The kitchen's work-instruction sheet ("SAGYOUP") of one stored recipe on
// A3 upright paper. Everything printed is read from the database by SetID.
#include "data/Records.h"
#include "print/PreviewWindow.h"

#include <QDate>
#include <QString>

class frmSagyouPrint : public Print::PreviewWindow {
    Q_OBJECT
  public:
    explicit frmSagyouPrint(QWidget* parent = nullptr);

    // Draw the two boxes under the table (the right one holds the arranging
    // steps).
    void SetWaku(bool on) { waku_ = on; }
    // Builds the whole sheet of the recipe and shows it; pmd other than 0
    // also prints it as soon as it is built.
    void SetID(int recipeId, int pmd = 0);

    // What the sheet read and where its table ended (tests).
    int Servings() const { return ninzu_; }
    const RecipeLines& Lines() const { return lines_; }
    // y (twips) under the last table row, on the last page of the table.
    int TableBottom() const { return tableBottom_; }

    // Sheet geometry: the grid is built from these, never from a file.
    static constexpr int kGridXCount = 28;
    static constexpr int kGridYCount = 11;

  private:
    void InitLayout();
    void LoadData(int id);
    void PrintHeader(int mode);
    void PrintTitle(int n);
    void DrawSheet();
    void DrawWaku(int& y, int& p);
    void newPage(int& p, int headerMode);
    void gothic(double pt);
    void mincho(double pt);
    // Grid entries in millimetres; the grid always holds every index used.
    int X(int i) { return Grid().GridX.at(i); }
    int Y(int i) { return Grid().GridY.at(i); }

    bool waku_ = false;
    bool found_ = false;
    int ninzu_ = 1;
    QDate date_;
    int spno_ = 0;
    QString kindName_;
    QString name_; // the recipe's name, for the document's title
    QString tantou_;
    QString tejun_;
    RecipeLines lines_;
    int tableBottom_ = 0;
};
