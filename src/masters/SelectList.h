#pragma once
// The list behind the selection window, without widgets: the items of one
// class of a master (ingredients, dishes or suppliers) or of the master's
// unclassified rows, thirty to a page, with the selected place, and the
// commands that change the master rows through it (copy, reorder, delete).
// Database failures throw DbError; every multi-row write runs in one
// transaction and leaves the list as it was when it fails.
#include <QString>
#include <QVector>
#include <functional>

struct SelItem {
    QString text;
    int ID = 0;
    // Back colour in the stored form; 0 means none of its own.
    int color = 0;
    // Non-zero: the green marker stands beside the item.
    int marker = 0;
};

class SelectList {
  public:
    static constexpr int kPageSize = 30;
    static constexpr int kModeIngredients = 0;
    static constexpr int kModeDishes = 1;
    static constexpr int kModeSuppliers = 2;

    explicit SelectList(int md = kModeIngredients) : md_(md) {}

    int mode() const { return md_; }
    // Sets the mode and empties the list.
    void setMode(int md);
    // Master table of a mode (ZMASTER, KMASTER, SMASTER).
    static QString GetMstTbl(int md);

    // Loads the items of a class: an ingredient class (ZKIND), a dish class
    // (KKIND; groupId is the chosen main class whose prefix labels the
    // dishes, 0 for none) or a food group (ZKIND2) for suppliers.
    void LoadClass(int classId, int groupId = 0);
    // Loads every item of the master whose classification no longer exists,
    // through the work table WORKZ, which is gone again afterwards. progress
    // gets the name of every twentieth row read.
    void LoadUnclassified(const std::function<void(const QString&)>& progress = {});
    // Empties the list (the class box offers nothing to list).
    void Clear();
    // Repeats the last load.
    void Reload();

    const QVector<SelItem>& items() const { return items_; }
    int count() const { return items_.size(); }

    int page() const { return page_; }
    void setPage(int p) { page_ = p; }
    // -1 when nothing is selected, else 0 to 29 on the shown page.
    int selPlace() const { return sel_; }
    void clearSel() { sel_ = -1; }
    // List position of place p on the shown page, -1 when it shows no item.
    int posOfPlace(int p) const;
    // List position of the selected item, -1 for none.
    int selPos() const { return sel_ < 0 ? -1 : posOfPlace(sel_); }
    // ID of the selected item, -1 for none.
    int SelID() const;

    // Selects the item with this ID (the write of SelID): clears the
    // selection, then page and place of the first item carrying it. False
    // when it is not in the list (the page stays).
    bool SelectID(int id);
    // After a reload: -1 changes nothing; else page 0, nothing selected, then
    // the same search.
    void FindSel(int id);
    // Page and place of list position n.
    void SetSelPos(int n);
    // Selects place p when it shows an item; false (no change) otherwise.
    bool SelectPlace(int p);
    // Paging; false (nothing changes) where the user hears a beep.
    bool PrevPage();
    bool NextPage();

    // Ingredient mode: the food group of ingredient class bb, -1 when the
    // class does not exist.
    static int GroupOfClass(int bb);

    // Copies the selected ingredient right after it (name with "[Copy]"),
    // renumbers the list and selects the copy. Returns the new ID, or -1 when
    // nothing is selected or the source row is gone. Throws DbError (a name
    // too long for its column among them) with nothing written.
    int CopySelected();
    // Moves the selected item one place up or down and stores the order.
    // False when nothing moved.
    bool MoveUp();
    bool MoveDown();
    // Writes 0, 1, 2, ... as ODR of the listed items in list order (nothing
    // in dish mode), in one transaction.
    void SaveOdr();
    // Deletes the selected item's rows (a dish's lines, a supplier's links) in
    // one transaction, then a dish's picture files inside kpicDir. Leaves
    // nothing selected; the caller reloads. False when nothing is selected.
    bool DeleteSelected(const QString& kpicDir);
    // How many recipes use the dish, through a dish row or an ingredient line
    // (each recipe counted once).
    static int RecipesUsingDish(int kid);

    // A picture name of a dish row, as a file inside the picture folder; empty
    // when it is not a bare file name.
    static QString PicturePath(const QString& kpicDir, const QString& name);
    static QString IngredientText(const QString& name, const QString& supplier);

  private:
    enum class Source { None, Class, Unclassified };
    bool move(int from, int to);

    int md_ = kModeIngredients;
    QVector<SelItem> items_;
    int page_ = 0;
    int sel_ = -1;
    Source source_ = Source::None;
    int classId_ = 0;
    int groupId_ = 0;
};
