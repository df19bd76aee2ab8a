/*
 * Makes a button ignore double-click events through an event filter installed on it.
 */
#include "exchange/OneClick.h"

#include <QAbstractButton>
#include <QEvent>

namespace {

class DropDoubleClick : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) return true;
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

namespace Exchange {

void OneClickOnly(QAbstractButton* button) {
    // Parented to the button, the filter is deleted with it.
    button->installEventFilter(new DropDoubleClick(button));
}

} // namespace Exchange
