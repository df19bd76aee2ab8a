#include "ui/common/BoxText.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {

constexpr const char* kOwnTip = "boxTextTip"; // the tooltip we set, to tell it from the program's

// The room of the closed box's name: the edit field less the icon, as the
// style lays the label out.
int nameRoom(const QStyleOptionComboBox& opt, const QWidget* w, const QStyle* style) {
    QRect r = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
    int room = r.width() - 2; // the label is drawn one pixel in from each side
    if (!opt.currentIcon.isNull()) room -= opt.iconSize.width() + 4;
    return std::max(0, room);
}

QStyleOptionComboBox optionOf(const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    opt.currentText = c->currentText();
    if (c->currentIndex() >= 0) opt.currentIcon = c->itemIcon(c->currentIndex());
    opt.iconSize = c->iconSize();
    return opt;
}

QString elided(const QString& text, const QFontMetrics& fm, int room) {
    if (fm.horizontalAdvance(text) <= room) return text;
    return fm.elidedText(text, Qt::ElideRight, room);
}

// The application's style with the closed combo box's label elided.
class ElideStyle : public QProxyStyle {
  public:
    ElideStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* w) const override {
        const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (element == CE_ComboBoxLabel && cb && !cb->editable) {
            QStyleOptionComboBox opt = *cb;
            opt.currentText = elided(cb->currentText, cb->fontMetrics, nameRoom(*cb, w, this));
            QProxyStyle::drawControl(element, &opt, p, w);
            return;
        }
        QProxyStyle::drawControl(element, option, p, w);
    }
};

QStyle* elideStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new ElideStyle;
        style->setParent(qApp);
    }
    return style;
}

// Keeps the tooltip in step with whether the name is cut.
class ComboTip : public QObject {
  public:
    explicit ComboTip(QComboBox* c) : QObject(c), c_(c) {
        c->installEventFilter(this);
        connect(c, &QComboBox::currentTextChanged, this, [this] { update(); });
    }

    void update() {
        const QString shown = basSub::ComboShownText(c_);
        const QString own = c_->property(kOwnTip).toString();
        // A tooltip the program set itself stays.
        if (!c_->toolTip().isEmpty() && c_->toolTip() != own) return;
        const QString tip = shown == c_->currentText() ? QString() : c_->currentText();
        c_->setProperty(kOwnTip, tip);
        c_->setToolTip(tip);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == c_) {
            switch (e->type()) {
            case QEvent::Resize:
            case QEvent::FontChange:
            case QEvent::Show:
            case QEvent::StyleChange:
                update();
                break;
            default:
                break;
            }
        }
        return false;
    }

  private:
    QComboBox* c_;
};

// Puts a text box that the program filled back at the text's start: at once
// when the text changes, and before it paints (setting the same text again
// moves the cursor to the end without a change).
class StartKeeper : public QObject {
  public:
    explicit StartKeeper(QLineEdit* box) : QObject(box), box_(box) {
        // A typed change comes with textEdited just before its textChanged.
        connect(box, &QLineEdit::textEdited, this, [this] { typed_ = true; });
        connect(box, &QLineEdit::textChanged, this, [this] {
            const bool user = typed_;
            typed_ = false;
            if (!user) toStart();
        });
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Typed text (modified) stays where the user left it.
        if (o == box_ && e->type() == QEvent::Paint && !box_->isModified()) toStart();
        return false;
    }

  private:
    void toStart() {
        // Not under the user's hands, and not a selection the program made.
        if (box_->hasFocus() || box_->hasSelectedText() || box_->cursorPosition() == 0) return;
        box_->setCursorPosition(0);
    }

    QLineEdit* box_;
    bool typed_ = false;
};

} // namespace

namespace basSub {

void ElideCombo(QComboBox* c) {
    if (!c || c->property("boxTextElide").toBool()) return;
    c->setProperty("boxTextElide", true);
    c->setStyle(elideStyle());
    auto* tip = new ComboTip(c);
    tip->update();
}

QString ComboShownText(const QComboBox* c) {
    if (!c) return {};
    const QString text = c->currentText();
    if (c->isEditable()) return text;
    const QStyleOptionComboBox opt = optionOf(c);
    return elided(text, c->fontMetrics(), nameRoom(opt, c, c->style()));
}

void OpenAtStart(QLineEdit* box) {
    if (!box || box->property("boxTextStart").toBool()) return;
    box->setProperty("boxTextStart", true);
    new StartKeeper(box);
}

} // namespace basSub
