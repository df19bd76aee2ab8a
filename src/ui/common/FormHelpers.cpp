#include "ui/common/FormHelpers.h"

#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "ui/common/Registry.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>
#include <QValidator>
#include <QWidget>
#include <cmath>

namespace basSub {
namespace {

const QString kWinPos = QStringLiteral("WINPOS");
constexpr int kTwipsPerPx = 15;

int toPx(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPx));
}

// A window whose size the user cannot change keeps its designed size.
bool isSizable(const QWidget* w) {
    if (w->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)) return false;
    if (w->layout() && w->layout()->sizeConstraint() == QLayout::SetFixedSize) return false;
    return w->minimumSize() != w->maximumSize();
}

bool toNumber(const QString& s, double& out) {
    bool ok = false;
    out = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

// Our grid derives from QTableView; the month calendar's own day table is no grid.
bool isGrid(const QWidget* c) {
    return qobject_cast<const QTableView*>(c) && !qobject_cast<const QCalendarWidget*>(c->parentWidget());
}

// Grid internals and other windows parented to this one keep their fonts.
bool skipForFont(const QWidget* c, const QWidget* top) {
    for (const QWidget* p = c; p && p != top; p = p->parentWidget())
        if (isGrid(p) || p->isWindow()) return true;
    return false;
}

double pointSize(const QFont& f) {
    const double s = f.pointSizeF();
    return s > 0 ? s : QFontInfo(f).pointSizeF();
}

// Widest line of the caption in the font.
double captionWidth(const QFont& f, const QString& text) {
    const QFontMetricsF fm(f);
    double w = 0;
    for (const QString& line : text.split('\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

} // namespace

void LoadWinPos(const QString& key, QWidget* w) {
    if (!w) return;
    const QString v = GetSetting(kWinPos, key);
    if (v.isEmpty()) return;
    const QStringList f = v.split(',');
    double state = 0;
    if (!toNumber(f.value(0), state)) return; // hand-edited value: keep the design
    if (state == 0) {
        const bool sizable = isSizable(w);
        const int need = sizable ? 5 : 3;
        if (f.size() < need) return;
        double n[4] = {0, 0, 0, 0};
        for (int i = 0; i < need - 1; ++i)
            if (!toNumber(f[i + 1], n[i])) return;
        // The client area's place and size: the frame around it is the window
        // system's, known only once shown and lost again when hidden.
        const QPoint at(toPx(n[0]), toPx(n[1]));
        w->setGeometry(QRect(at, sizable ? QSize(toPx(n[2]), toPx(n[3])) : w->size()));
    } else if (state == 2) {
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
}

void SaveWinPos(const QString& key, QWidget* w) {
    if (!w) return;
    const int state = w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0;
    // The client area, as LoadWinPos places it: never the frame, whose
    // margins the window system reports late or not at all.
    const QRect r = w->geometry();
    SaveSetting(kWinPos, key,
                QStringLiteral("%1,%2,%3,%4,%5")
                    .arg(state)
                    .arg(r.x() * kTwipsPerPx)
                    .arg(r.y() * kTwipsPerPx)
                    .arg(r.width() * kTwipsPerPx)
                    .arg(r.height() * kTwipsPerPx));
}

void DelWinPos(const QString& key) {
    DeleteSetting(kWinPos, key);
}

void SetFont(QWidget* w) {
    if (!w) return;
    const QList<QWidget*> children = w->findChildren<QWidget*>();
    // Pin each grid's family first so that a container's new font does not
    // reach it by inheritance.
    for (QWidget* c : children) {
        if (isGrid(c)) {
            QFont f = c->font();
            f.setFamily(f.family());
            c->setFont(f);
        }
    }
    for (QWidget* c : children) {
        if (skipForFont(c, w)) continue;
        QFont f = c->font();
        f.setFamily(gFontName);
        c->setFont(f);
    }
}

void FitLabelFont(QLabel* label) {
    if (!label) return;
    const QString text = label->text();
    if (text.trimmed().isEmpty()) return;
    QFont f = label->font();
    const double measured = std::nearbyint(captionWidth(f, text)); // halves to even
    const int lw = label->width();
    if (lw > measured) return;
    double size = pointSize(f);
    if (measured > 0) size = size * lw / measured;
    // The label may be too narrow for any size; stop at one point.
    constexpr double kMinSize = 1.0;
    size = std::max(size, kMinSize);
    f.setPointSizeF(size);
    while (captionWidth(f, text) >= lw && size > kMinSize) {
        size = std::max(kMinSize, size - 0.5);
        f.setPointSizeF(size);
    }
    label->setFont(f);
}

void PaintGrad(QWidget* w, QPainter& p) {
    if (!w) return;
    const int W = w->width(), H = w->height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 257; ++i) {
        const int a = i / 4;
        p.setPen(QColor(std::min(241 + a, 255), 188 + a, 189 + a));
        p.drawLine(W - i, H, W, H - i);
    }
    p.restore();
}

void SetIme(QWidget* w, int open) {
    // Linux input methods have no "open status"; the nearest is allowing
    // composition on the widget or asking for Latin input only.
    if (!w) return;
    if (open) {
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        w->setInputMethodHints(w->inputMethodHints() & ~Qt::ImhLatinOnly);
    } else {
        w->setInputMethodHints(w->inputMethodHints() | Qt::ImhLatinOnly);
    }
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImHints | Qt::ImEnabled);
}

void SetComboByData(QComboBox* c, int value) {
    if (!c) return;
    for (int i = 0; i < c->count(); ++i) {
        const QVariant d = c->itemData(i, Qt::UserRole);
        if (d.isValid() && d.toInt() == value) {
            c->setCurrentIndex(i);
            return;
        }
    }
}

int GetComboData(QComboBox* c) {
    if (!c || c->count() == 0) return 0;
    const int i = c->currentIndex() < 0 ? 0 : c->currentIndex();
    return c->itemData(i, Qt::UserRole).toInt();
}

int GetOptIndex(const QVector<QRadioButton*>& group) {
    for (int i = 0; i < group.size(); ++i)
        if (group[i] && group[i]->isChecked()) return i;
    return -1;
}

void SetOptIndex(const QVector<QRadioButton*>& group, int index) {
    if (index >= 0 && index < group.size() && group[index]) group[index]->setChecked(true);
}

void SetOpt(QRadioButton* b) {
    if (b) b->setChecked(true);
}

void ToggleCheck(QCheckBox* c) {
    if (!c) return;
    c->setCheckState(c->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

namespace {
// The box's own limit cuts what is typed at the limit in UTF-16 units; this
// takes back the first half of a character whose second half was cut.
class WholeChars : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& text, int& pos) const override {
        DropHalfChars(text, pos);
        return Acceptable;
    }
};
} // namespace

bool DropHalfChars(QString& text, int& pos) {
    bool dropped = false;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            i += 2;
        } else if (text[i].isSurrogate()) {
            text.remove(i, 1);
            if (i < pos) --pos;
            dropped = true;
        } else {
            ++i;
        }
    }
    return dropped;
}

void SetMaxLen(QLineEdit* box, int width) {
    if (!box) return;
    box->setMaxLength(width);
    if (!box->validator()) box->setValidator(new WholeChars(box));
}

void SetMaxLen(QLineEdit* box, const QString& table, const QString& column) {
    const TableDef* t = Schema::table(table);
    const ColDef* c = t ? t->col(column) : nullptr;
    if (box && c && c->type == ColType::Text && c->width > 0) SetMaxLen(box, c->width);
}

} // namespace basSub
