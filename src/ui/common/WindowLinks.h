#pragma once
// Openers of windows that live in other folders (or above the windows that
// open them). The app fills them at start-up; tests set fakes. A command
// whose opener is unset stays disabled.
#include "data/DishHandOver.h"

#include <QDate>
#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QWidget;

namespace WindowLinks {

// The paged selection list of the masters, as its callers use it: SetMode
// first, then SetBun / setSelID as needed, exec() any number of times while
// it lives (it keeps its class, page and selection), SelID() after each.
class SelectWindow {
  public:
    virtual ~SelectWindow() = default;
    // md: 0 ingredients, 1 dishes, 2 suppliers; md2: 0 picking, 1 maintenance.
    virtual void SetMode(int md, int md2) = 0;
    // Ingredient mode: preselect the food group and class of an ingredient class.
    virtual void SetBun(int bunId) = 0;
    // Selects id when it is in the loaded list.
    virtual void setSelID(int id) = 0;
    // Shows the list modally.
    virtual int exec() = 0;
    // The adopted id after exec(), -1 for none.
    virtual int SelID() const = 0;
};

// What the calendar hands the recipe editor: an existing recipe by id, or a
// new one (id -1) for the date, kind and special-order number.
struct RecipeRequest {
    int id = -1;
    QDate date;
    int kind = 0;
    int number = 0;
};

struct Links {
    // The settings window, modal over parent.
    std::function<void(QWidget* parent)> ment;
    // The recipe editor, modal; returns its CurCode after it closed.
    std::function<int(QWidget* parent, const RecipeRequest& r)> recipe;
    // A new selection list (its callers give it no owner).
    std::function<std::unique_ptr<SelectWindow>()> select;
    // The weekly pamphlet of the week holding date, for one recipe kind.
    std::function<void(QWidget* parent, const QString& kindName, int kindId, const QDate& date)> pamphlet;
    // The order sheets: mode 0 the seven days from start, no kind ticked;
    // otherwise the one day start with kind ticked.
    std::function<void(QWidget* parent, const QDate& start, int mode, int kind)> order;
    // The summary workbook of one kind for the week or the month (the
    // window's option) holding date.
    std::function<void(QWidget* parent, const QDate& date, int kindId, const QString& kindName)> summary;
    // The store download; returns nothing, however it ended.
    std::function<void(QWidget* parent)> storeDownload;
    // The head-office upload, its items emptied and its date picker preset
    // to firstDay; returns nothing, however it ended.
    std::function<void(QWidget* parent, const QDate& firstDay)> headUpload;
    // What the selection list hands the dish editor. The editor is driven in
    // the order its callers rely on: Bunrui2 and Bunrui (only when
    // setBunrui), CurCode, SetMode(mode, 0), Dmake, then shown modally.
    struct DishEditRequest {
        bool setBunrui = false;
        int bunrui2 = 0;  // main class (KKIND2)
        int bunrui = 0;   // dish class (KKIND); 0 matches none
        int curCode = -1; // -1 a new dish (also in mode 2; dish.CurCode is not read)
        int mode = 0;     // 0 maintenance, 1 picking (its 採用 enabled)
        // 2: a recipe's dish (the recipe editor's 献立マスター), handed over in
        // the editor's calling order: SetMode(2, PersonWei), PrnStr, CurCode,
        // AWmode, ShokuCnt, KRV3, SetListData per line, the texts given (not
        // empty / not 0), UpdateListData, Dmake.
        DishHandOver dish{};
    };
    // What the dish editor leaves once hidden: its CurCode (-1 when closed
    // without saving or adopting) and gAdoptCnt (lines adopted with 採用).
    struct DishEditResult {
        int curCode = -1;
        int adoptCnt = 0;
        // Mode 2: CloseMode (1 = 採用, taken back), then in dish what the
        // getters return ("" / 0 for values equal to the dish master's);
        // dish.CurCode is curCode.
        int closeMode = 0;
        DishHandOver dish{};
    };
    // The dish editor, modal over parent.
    std::function<DishEditResult(QWidget* parent, const DishEditRequest& r)> dishEditor;
    // The where-used search: md 0 ingredient, 1 dish; name is its title.
    std::function<void(QWidget* parent, int md, int id, const QString& name)> srcRef;
    // The master-list chooser: md 0 ingredient list, 1 dish list.
    std::function<void(QWidget* parent, int md)> masterPrint;
    // The market-price download window.
    std::function<void(QWidget* parent)> marketPrices;
    // The recipe sheet's print setup: SetID(recipeId), SetList(name, group)
    // per dish in order, shown modally over parent.
    std::function<void(QWidget* parent, int recipeId, const QVector<QPair<QString, int>>& dishes)>
        recipeSheet;
    // The work-instruction editor of a stored recipe, modal; it may write the
    // recipe's lines.
    std::function<void(QWidget* parent, int recipeId)> workSheet;
    // The grid-layout card preview of a stored dish, modal over parent: nin
    // persons, ppn the serving's weight text, nn servings per 10 kg batch,
    // pstr the heading.
    std::function<void(QWidget* parent, int dishId, int nin, const QString& ppn, int nn, const QString& pstr)>
        dishCard;
    // The fixed-layout card of a recipe's dish, which also prints the
    // recipe's servings and pieces (count: the piece count replaces weights).
    std::function<void(QWidget* parent, int dishId, int nin, const QString& ppn, int nn, const QString& pstr,
                       int servings, int pieces, bool count)>
        recipeDishCard;
    // The market-price view of one ingredient, modal.
    std::function<void(QWidget* parent, int zid, const QString& name)> marketPrice;
    // The picture zoom viewer, modal (maximised), on a copy of picture.
    std::function<void(QWidget* parent, const QImage& picture, const QString& title)> picZoom;
};

// The one table of the running program.
Links& links();

} // namespace WindowLinks
