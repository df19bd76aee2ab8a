#pragma once
// One recipe being edited, without any widget: its lines grouped by dish, its
// header values, costs, picture and comment, and every operation the recipe
// editor window runs on them (load, default dishes, dish groups, line
// commands, quantity and subtotal entry, rescaling, taking a dish back from
// the dish editor, save and delete). The window shows this state and routes
// its events here; nothing here draws or asks.
//
// Line indexes are 0-based (grid row r shows line r - 1). Operations that
// change the lines set DataModi; the window's own text boxes (servings, sales
// count, name) keep their modified state in the window.
#include "calc/Genka.h"
#include "data/DishHandOver.h"
#include "data/Money.h"
#include "data/Records.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// How an entry typed into a cell of the ingredient grid went. A refused entry
// changes nothing; the window shows Message in the "エラー" box and keeps the
// cell editing with the typed text.
struct CellEdit {
    bool accepted = true;
    QString Message;    // refusal text
    QString EditorText; // canonical text of the accepted value ("" = keep)
};

// Outcome of a save or delete. On failure nothing was written (the
// transaction was rolled back); Message says why, for the window to show.
// Refused: the kind already has another recipe on the recipe's day (or
// under its number); shown in the "エラー" box like the other refusals of 登録.
struct DocResult {
    enum Status { Ok, Refused, DbFailed, PictureFailed };
    Status status = Ok;
    QString Message;
    bool ok() const { return status == Ok; }
};

class RecipeDoc {
  public:
    RecipeDoc();

    // The most servings a box takes (txtQT, txtQT2): counts multiply amounts,
    // weights and money, and stay far inside every figure they feed.
    static constexpr int kServingsMax = 99999;

    // ---- State (names as the window and the other recipe-editor parts use them)
    int CurCode = -1;      // RECIPE.ID; -1 = not saved yet
    RecipeLines RcpLines;  // the lines, dish groups contiguous, in display order
    bool DataModi = false; // anything but the three text boxes changed
    int DispType = 0;      // 0 レシピ１, 1 発注表, 2 重量調整, 3 レシピ２
    QDate RcpDate;         // the recipe's day
    int SpNo = 0;          // special-order number; 0 = none
    int Kind = -1;         // recipe kind (RKIND.ID) chosen in the kind list
    QString Name;          // recipe title (txtName)
    QString MemoText;      // recipe comment (RECIPE.MEMOTX)
    int Qt = 1;            // servings as typed (txtQT), whole; GetQT reads it
    int Qt2 = 0;           // sales servings (txtQT2)
    int Qtf = 0;           // 0 "1食", 1 "食数"
    GenkaRec TargetGenka;  // the kind's targets
    GenkaRec ActualGenka;  // the recipe's own costs, set price and man-hours
    QString PicName;       // RECIPE.PIC as loaded
    QImage Picture;        // null = no picture
    // The stored picture file that could not be read (not an image, empty,
    // beyond the decoding limit): kept by a save until the user replaces or
    // clears the picture; "" = none.
    QString PictureKept;

    // ---- Servings
    // Servings count: Qt, 1 when below 1.
    int GetQT() const;
    // Count the grid and group sums are worked out for: 1 in "1食" mode.
    int GetDispQT() const;
    // The user's changes of the servings: typing a count selects "食数".
    void SetServings(int qt);
    void SetServingsMode(int qtf);
    // Set price and man-hours typed into the cost table.
    void SetSetPrice(Money uri);
    void SetManHours(int tekazu);
    // An edit of the cost table: column 2 or 3, row 15 the set price, row 16
    // the man-hours (whole); other cells store nothing.
    CellEdit SetCostText(int row, int col, const QString& t);
    void SetMemo(const QString& text);
    // A picture imported (only after it loaded) or cleared.
    void SetPicture(const QImage& img);
    void ClearPicture();

    // ---- Load and set-up
    // Loads recipe id; a missing recipe leaves CurCode -1 and the rest as it
    // was. Either way the editor ends unmodified with its costs split.
    void LoadRecipe(int id);
    // A new recipe: date, kind, number; the kind's default dishes and targets.
    void SetDef(const QDate& dt, int rtype, int sno);
    // The kind's default dishes (KOTEI), not counted as a change.
    void SetDefDishes();
    // The kind's cost targets into TargetGenka.
    void LoadKindTarget();
    // The user chose a kind. An untouched new recipe (textsModified is the
    // window's text-box state) takes the new kind's default dishes; returns
    // true then, so that the window clears its text flags. Targets reload in
    // every case.
    bool ChangeKind(int kind, bool textsModified);
    // Date or number as the header shows it.
    QString HeaderText() const;

    // ---- Sums
    void UpdGrpSum();
    // Side-dish weight per serving for GetDispQT servings, also put into
    // ActualGenka.OKAZU.
    Money UpdOkazuWei();
    // Cost split of the lines into ActualGenka.
    void CalcCost();

    // ---- Dish groups
    int GetFreeRgrp() const;
    // i becomes the first line of line i's group, n its line count.
    void GetGrpRange(int& i, int& n) const;
    int GetAdjCount(int grp) const;
    // Appends dish id as a new group (with pending adopted lines applied);
    // false when the dish has no ingredient lines or no master row.
    bool AddDish(int id);
    void ApplyAdopt(int base, int cnt);
    // Removes the group of line i; false when there is no such line.
    bool DelDish(int i);
    // Moves; each returns the line index the cursor goes to, -1 when nothing
    // moved.
    int MoveGroupUp(int i);
    int MoveGroupDown(int i);
    int MoveLineUp(int i);
    int MoveLineDown(int i);
    // Swaps the group of cnt lines at cr with the group behind it.
    void ExChg(int cr, int cnt);
    // Whether ↑/↓ in column col moves the whole group (columns 0, 1 and those
    // right of the maker column) rather than the line.
    static bool MovesGroup(int col, int makerCol);

    // ---- Ingredient lines
    // 材料追加: ingredient zid behind line i's group; returns the new line's
    // index, -1 when there is no line i.
    int AddZai(int i, int zid);
    // 材料変更: line i takes ingredient zid (nullopt = none chosen); the
    // line's price and the costs are worked out again in either case.
    void ChgZai(int i, std::optional<int> zid);
    // 材料削除.
    bool DelZai(int i);
    // The order mark of line i toggled (1 <-> 2).
    void ToggleStock(int i);
    // Grade texts changed in the grade dialog (規格).
    void SetKikaku(int i, const QString& kikaku, const QString& ktanka, const QString& ktani,
                   const QString& maker);

    // ---- Cell entry (the validation of the ingredient grid)
    CellEdit SetQtyText(int i, const QString& t);      // 1人当
    CellEdit SetCntText(int i, const QString& t);      // 盛付量 of a dish in pieces
    CellEdit SetPriceText(int i, const QString& t);    // 単価
    CellEdit SetWeiSubText(int i, const QString& t);   // 重量小計
    CellEdit SetPriceSubText(int i, const QString& t); // 価格小計
    CellEdit SetOrderQtyText(int i, const QString& t); // 発注量
    // Texts the editor of a cell starts with (単価, 重量小計, 価格小計).
    QString PriceStartText(int i) const;
    QString WeiSubStartText(int i) const;
    QString PriceSubStartText(int i) const;

    // ---- Group values and rescaling
    void SetGrpCnt(int grp, Money cnt);
    void SetGrpSumWF(int grp, Money weight);
    // Adjustable lines of grp from the current subtotal C to the target T.
    void ScaleGrp(int grp, Money T, Money C);
    // Amounts of grp from the dish master.
    void ResetGrpWei(int grp);

    // ---- The dish editor
    // What to hand the dish editor for line i's group; kindName is the text
    // of the kind list.
    DishHandOver DishEditArgs(int i, const QString& kindName) const;
    // Rebuilds line i's group from what the dish editor returned after 採用.
    void TakeDishBack(int i, const DishHandOver& back);

    // ---- Save and delete
    // Writes the recipe, its lines and dish rows in one transaction, then its
    // picture. On a refusal or a database failure nothing is written and
    // CurCode stays; on a picture failure the recipe is stored but stays
    // modified.
    DocResult SaveRecipe();
    DocResult DelRecipe();
    // "R" + id + ".jpg" in the recipe picture folder.
    static QString PicturePath(int id);

    // ---- Helpers for the window
    // A typed count (basSub::ReadNumber), halves to even; nullopt when the
    // text is no number or the count does not fit in 32 bits.
    static std::optional<int> ReadCount(const QString& t);
    // The 市況 cell: the market price as a whole number per kg, or "---".
    static QString SikyouText(const ZaiInfo& z);
    // The arrangement-instruction workbook of the kind and day; "" when the
    // kind's received short name is not a bare file name.
    // name (when given) receives the file name asked for, bare or not.
    QString MoriBookPath(QString* name = nullptr) const;
    // "(" date or number "、" kind ")" for the dish card.
    QString PrnStr(const QString& kindName) const;
    // 印刷 and 作業指示表 ask to register first when anything changed or the
    // recipe was never registered (the sheets are made from stored rows).
    bool NeedsRegisterFirst(bool textsModified) const;
    QString RegisterFirstText() const;
    // The dish groups in line order: name of the first line and group number.
    std::vector<std::pair<QString, int>> DishList() const;

  private:
    void commonEnd();
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(RcpLines.size()); }
};
