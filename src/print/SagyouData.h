#pragma once
// The kitchen data of one stored recipe that only the work-instruction sheet
// prints: the person in charge, the arranging steps, per line the use and
// order texts, preparation and storage marks and stock count, per dish group
// the printed name. Loaded, edited in memory and stored back in one
// transaction; beside them the cells the editor shows, with the batch counts,
// serving weights and quantities computed for the planned servings.
#include "data/Records.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace Sagyou {

// Columns of the editor's grid.
enum Col : int {
    ColName = 0, // dish name (SZNAME of the group)
    ColBT,       // batch count in 10 kg trays
    ColMori,     // serving weight or pieces
    ColZai,      // ingredient print name
    ColSiire,    // supplier
    ColPrice,    // KTANI and KTANKA
    ColKikaku,   // KIKAKU
    ColShiyou,   // SHIYOU, else the computed use quantity
    ColOrder,    // TMQTS, else the computed order quantity
    ColSksj,     // preparation instruction
    ColReizou,   // BASYOC
    ColReitou,   // BASYOI
    ColJouon,    // BASYO
    ColSkm,      // preparation mark
    ColZaiko,    // stock count
    ColCount
};

// The texts of the recipe row, as the boxes hold them (TEJUN with CR LF).
struct Texts {
    QString Tantou;
    QString Tejun;
    QString Title1;
    QString Title2;
};

// One dish group of the walk over the lines: the group mark alternates from
// the second group on, so that equal neighbouring groups stay apart.
struct Group {
    int first = 0;
    int count = 0;
    int batch = 0; // servings per 10 kg tray; 0 = none
    bool mark = false;
};

struct RowCells {
    std::array<QString, ColCount> text;
    int zaiColor = 0; // stored colour of the ingredient's summary group
};

struct SaveResult {
    bool ok = true;
    bool wrote = false;
    QString Message; // why it failed, for the "エラー" box
};

// The recipe's day as the editor and the sheet head it: "3月5日(木)", or
// "No.12" in the calendar's numbered mode; "" for a recipe not found.
QString DayText(const QDate& date, int spno, bool found);

// Characters a typed text keeps in a column (its database width); 0 for the
// columns that are not typed into.
int ColWidth(int col);
bool Editable(int col);

class SagyouData {
  public:
    int RecipeId = 0;
    int Servings = 1; // RECIPE.QT, at least 1
    int Kind = 0;
    QDate Date;
    int Spno = 0; // special-order number (numbered mode)
    bool Found = false;
    QString KindName;
    Texts Loaded; // the recipe's texts as read
    RecipeLines Lines;
    bool LineModi = false; // a line or dish name changed since loading or saving

    // Reads the recipe and its lines and computes the group weights for the
    // planned servings. A recipe without a row leaves no lines.
    void Load(int rid);

    QString DateText() const;  // DayText of the recipe
    QString SyokuText() const; // "予定数 200食"

    std::vector<Group> Groups() const;
    // The group holding line i (a default group when i is out of range).
    Group GroupOf(int i) const;
    RowCells Row(int i, const Group& g) const;

    // The dish name of line i without the group mark (what an edit of
    // column 0 starts with).
    QString NameText(int i) const;
    // Takes a typed text into line i (column 0: every line of its group),
    // cut at the column's width. True when a stored value changed.
    bool SetCell(int i, int col, const QString& text);
    // Order quantity of every seasoning line set to one blank, so that it
    // shows and prints blank. True when a line changed.
    bool ClearAgiOrders();

    // Stores the texts (when textsModified) and every line with the dish rows
    // (when LineModi) in one transaction; writes nothing when neither is set.
    // A failure rolls everything back and keeps the edits.
    SaveResult Save(const Texts& texts, bool textsModified);

  private:
    QString* field(int i, int col);
};

} // namespace Sagyou
