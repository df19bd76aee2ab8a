#pragma once
// Openers of windows that live in other folders (or above the windows that
// open them). The app fills them at start-up; tests set fakes. A command
// whose opener is unset stays disabled.
#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace WindowLinks {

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
    // The selection list: list mode 0 ingredients, 1 dishes, 2 suppliers;
    // maint 1 for maintenance use.
    std::function<void(QWidget* parent, int listMode, int maint)> select;
    // The weekly pamphlet of the week holding date, for one recipe kind.
    std::function<void(QWidget* parent, const QString& kindName, int kindId, const QDate& date)> pamphlet;
    // The order sheets, preset from start to six days later.
    std::function<void(QWidget* parent, const QDate& start, int mode, int kind)> order;
    // The summary workbook for the half month holding date.
    std::function<void(QWidget* parent, const QDate& date, int kindId, const QString& kindName)> summary;
    // The store download; returns nothing, however it ended.
    std::function<void(QWidget* parent)> storeDownload;
};

// The one table of the running program.
Links& links();

} // namespace WindowLinks
