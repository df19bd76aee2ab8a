/*
 * Turns what a user types into checked numbers and canonical texts for each input mode, and wraps
 * each text box so that Enter and leaving the box both run that check. The Etext functions do the
 * reading: scaled turns a double into exact tenths rounded half to even, Value strips what a mode
 * writes around the number, Refusal compares the result with the box's range, and CanoText
 * rewrites the text. clsEtext filters its box's events: it checks at once on Enter, and on
 * focus-out only after the focus change completes. clsExtTexts owns one window's wrappers and runs
 * checks, rewriting and colours over them in the order they were added.
 */
#include "ui/common/clsEtext.h"

#include "calc/NumFormat.h"
#include "data/Fields.h"
#include "ui/common/MsgBox.h"
#include "ui/common/VbColor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <cmath>
#include <limits>

namespace Etext {
namespace {

// Loops n times; callers keep n at 18 or below, the largest power of ten an int64 holds.
int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// v × 10^places as a whole number, taking v at 15 significant digits (its
// decimal value) and rounding halves to even.
std::optional<int64_t> scaled(double v, int places) {
    if (!std::isfinite(v)) return std::nullopt;
    if (v == 0) return 0;
    // Fifteen significant digits in scientific form: 2.25 gives "2.25000000000000e+00". Without
    // its point, the mantissa is an exact 15-digit integer, and the exponent says where the
    // decimal point belongs.
    const QString e = QString::number(std::fabs(v), 'e', 14);
    const int epos = e.indexOf('e');
    QString mant = e.left(epos);
    mant.remove('.');
    const int64_t digits = mant.toLongLong();
    // The digits stand for the value × 10^14 at exponent 0, and shift is the power of ten still to
    // apply. For 2.25 at one place it is 0 − 14 + 1 = −13.
    const int shift = e.mid(epos + 1).toInt() - 14 + places;
    int64_t r = 0;
    if (shift >= 0) {
        // A shift above 18, or a product beyond int64, gives nullopt, which every caller treats as
        // out of range.
        if (shift > 18 || __builtin_mul_overflow(digits, pow10(shift), &r)) return std::nullopt;
    } else if (-shift <= 17) {
        const int64_t p = pow10(-shift);
        int64_t q = digits / p;
        const int64_t twice = (digits % p) * 2;
        // Rounds half to even. For 2.25, q = 22 and the remainder is exactly half with q even, so
        // the result is 22 tenths; for 2.35, q = 23 is odd, so it becomes 24.
        if (twice > p || (twice == p && (q % 2) == 1)) ++q;
        r = q;
    }
    return v < 0 ? -r : r;
}

// Tenths ÷ 10 rounded halves to even.
int64_t wholeHalfEven(int64_t tenths) {
    int64_t q = tenths / 10, r = tenths % 10;
    // C++ division truncates toward zero, so a negative remainder is moved into 0..9 and the
    // quotient lowered. For −15, q = −2 and r = 5; q is even, so −1.5 rounds to −2.
    if (r < 0) {
        r += 10;
        --q;
    }
    if (r > 5 || (r == 5 && (q % 2) != 0)) ++q;
    return q;
}

// "M" and two digits, from the number that follows an "M".
QString mForm(const QString& rest) {
    const double v = basSub::Val(rest);
    const double n = std::nearbyint(v); // halves to even
    // A value outside 0..99, or one that is not finite, writes M00.
    const int k = (n < 0 || n > 99 || !std::isfinite(n)) ? 0 : static_cast<int>(n);
    return QStringLiteral("M%1").arg(k, 2, 10, QLatin1Char('0'));
}

// One leading yen sign, as the money modes write it ("\\" shows as the yen
// sign in Japanese fonts; the input method may type "￥" or "¥").
QString stripOneYen(const QString& t) {
    if (t.startsWith(QChar(0x5C)) || t.startsWith(QChar(0xA5)) || t.startsWith(QChar(0xFFE5)))
        return t.mid(1);
    return t;
}

bool isMoneyMode(int mode) {
    return mode == 11 || mode == 13 || mode == 14;
}

// What a mode writes after the number, taken back when it is read.
QStringList suffixes(int mode) {
    switch (mode) {
    case 4:
        return {QStringLiteral("℃")};
    case 5:
        return {QStringLiteral("sec")};
    case 6:
        return {QStringLiteral("msec")};
    case 7:
        return {QStringLiteral("℃/sec")};
    case 11:
        return {QStringLiteral("V")};
    case 12:
        return {QStringLiteral("%")};
    case 13:
        return {QStringLiteral("円")};
    default:
        return {};
    }
}

// The largest whole amount money holds.
constexpr int64_t kMoneyWhole = Money::kMaxRaw / Money::kScale;

void selectText(QWidget* box) {
    if (auto* le = qobject_cast<QLineEdit*>(box))
        le->selectAll();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(box))
        pe->selectAll();
    else if (auto* te = qobject_cast<QTextEdit*>(box))
        te->selectAll();
}

} // namespace

int Tenths(const QString& text) {
    const auto s = scaled(basSub::Val(text), 1);
    // A text whose tenths exceed 32 bits reads as 0 rather than wrapping.
    if (!s || *s > std::numeric_limits<int32_t>::max() || *s < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int>(*s);
}

bool ReadsWhole(int mode) {
    return (mode >= 2 && mode <= 7) || (mode >= 11 && mode <= 14);
}

std::optional<double> Value(int mode, const QString& text) {
    if (!ReadsWhole(mode)) return basSub::Val(text);
    QString t = basSub::Narrow(text).trimmed();
    if (mode == 13 || mode == 14) {
        const QString bare = stripOneYen(t).trimmed();
        // Only one yen sign is dropped before trimming, and a text holding nothing but the sign is
        // no number rather than an empty text.
        if (bare.isEmpty() && !t.isEmpty()) return std::nullopt; // a lone yen sign
        t = bare;
    }
    return basSub::ReadNumber(t, suffixes(mode));
}

std::optional<Money> MoneyValue(int mode, const QString& text) {
    const std::optional<double> v = Value(mode, text);
    if (!v) return std::nullopt;
    return Money::fromDoubleChecked(*v);
}

QString Refusal(int mode, const QString& text, Money min, Money max) {
    if (text.isEmpty()) return QString();
    if (!ReadsWhole(mode)) {
        // Free texts and the hexadecimal and "M" forms: only a set range is
        // compared, on the tenths of the number the text starts with.
        if (min == max) return QString();
        // Val reads the number the text starts with; trailing text is ignored here.
        const auto tenths = scaled(basSub::Val(text), 1);
        if (!tenths || *tenths > std::numeric_limits<int32_t>::max() ||
            *tenths < std::numeric_limits<int32_t>::min())
            return RangeText(min, max);
        const Money v = Money::fromRaw(*tenths * (Money::kScale / 10));
        return min <= v && v <= max ? QString() : RangeText(min, max);
    }
    const std::optional<double> v = Value(mode, text);
    if (!v) return basSub::kNotNumberMsg;
    if (isMoneyMode(mode)) {
        // Without a range of its own the box takes what money holds.
        const Money lo = min == max ? Money::fromInt(-kMoneyWhole) : min;
        const Money hi = min == max ? Money::fromInt(kMoneyWhole) : max;
        // A value beyond what money holds fails fromDoubleChecked and is refused with the range
        // text, never clamped.
        const std::optional<Money> m = Money::fromDoubleChecked(*v);
        return m && lo <= *m && *m <= hi ? QString() : RangeText(lo, hi);
    }
    // Compared in tenths: 10 × min ≤ tenths ≤ 10 × max. Without a range of
    // its own the box takes what its tenths hold in 32 bits, rather than
    // showing a larger number as 0.
    const Money lo = min == max ? Money::fromInt(-kWholeMax) : min;
    const Money hi = min == max ? Money::fromInt(kWholeMax) : max;
    // In mode 2 with no range, "300000000" gives 3,000,000,000 tenths, which is above int32, so
    // the text naming ±kWholeMax comes back.
    const std::optional<int64_t> tenths = scaled(*v, 1);
    if (!tenths || *tenths > std::numeric_limits<int32_t>::max() ||
        *tenths < std::numeric_limits<int32_t>::min())
        return RangeText(lo, hi);
    const Money m = Money::fromRaw(*tenths * (Money::kScale / 10));
    return lo <= m && m <= hi ? QString() : RangeText(lo, hi);
}

bool RangeOk(int mode, const QString& text, Money min, Money max) {
    return Refusal(mode, text, min, max).isEmpty();
}

QString CanoText(int mode, const QString& text) {
    const QString trimmed = text.trimmed().toUpper();
    if (!ReadsWhole(mode)) {
        const int64_t t = Tenths(trimmed);
        const double units = static_cast<double>(t) / 10;
        switch (mode) {
        case 8: {
            // Adds 65536 before keeping the last four hex digits, so negatives wrap into 16 bits:
            // 255 gives 0x100FF, written "&H00FF", and −1 gives 0xFFFF, written "&HFFFF".
            const auto u = static_cast<uint32_t>(wholeHalfEven(t) + 65536);
            return QStringLiteral("&H") + QString::number(u, 16).toUpper().right(4);
        }
        case 9:
            // Mode 9 keeps an M form as M plus two digits; any other text becomes its leading
            // number taken to tenths.
            if (trimmed.startsWith('M')) return mForm(trimmed.mid(1));
            return calc::CStr(units);
        case 10:
            // Mode 10 always writes the M form, with or without a leading M: "7" becomes "M07".
            return mForm(trimmed.startsWith('M') ? trimmed.mid(1) : trimmed);
        default:
            return text;
        }
    }
    // A text that is no number stays as typed: the check refuses it, and
    // nothing shows a number the user did not type.
    const std::optional<double> v = Value(mode, text);
    if (!v) return text;
    switch (mode) {
    case 3:
        // These modes format the value itself rather than its tenths, so their two or three
        // decimals survive; mode 14 writes the yen sign before the number.
        return Format(*v, QStringLiteral("0.00"));
    case 11:
        return Format(*v, QStringLiteral("0.000V"));
    case 13:
        return Format(*v, QStringLiteral("0.00円"));
    case 14:
        return '\\' + Format(*v, QStringLiteral("0.00"));
    default:
        break;
    }
    const std::optional<int64_t> s = scaled(*v, 1);
    // Tenths beyond 32 bits leave the text as typed; Refusal turns it down with the range text.
    if (!s || *s > std::numeric_limits<int32_t>::max() || *s < std::numeric_limits<int32_t>::min())
        return text;
    const int64_t t = *s;
    const double units = static_cast<double>(t) / 10; // tenths ÷ 10
    switch (mode) {
    case 2:
        // "2.5" gives 25 tenths, and half to even makes 2.
        return QString::number(wholeHalfEven(t));
    case 4:
        return Format(units, QStringLiteral("0.0℃"));
    case 5:
        return Format(units, QStringLiteral("0.0 sec"));
    case 6:
        return Format(units, QStringLiteral("0 msec"));
    case 7:
        return Format(units, QStringLiteral("0.0℃/sec"));
    case 12:
        return Format(units, QStringLiteral("##0\\%"));
    default:
        return text;
    }
}

QString RangeText(Money min, Money max) {
    if (min == max) return kRangeMsg;
    return basSub::RangeMsg(calc::CStr(min), calc::CStr(max));
}

bool CausesValidation(const QWidget* control) {
    if (!control) return true;
    const QVariant cv = control->property("CausesValidation");
    // Null, or a control that never had the property set, asks for checks; only an explicit false
    // opts out.
    return !cv.isValid() || cv.toBool();
}

void SetCausesValidation(QWidget* control, bool on) {
    control->setProperty("CausesValidation", on);
}

void CheckWhenFocusLeft(QObject* context, const QFocusEvent* e, QWidget* box, std::function<void()> check) {
    const auto reason = e->reason();
    // A focus loss from window activation, a popup or any other reason runs no check.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason &&
        reason != Qt::ShortcutFocusReason)
        return;
    // The control taking the focus is known only now: a quick click on a
    // button that leaves the window runs before the check would.
    QWidget* taker = QApplication::focusWidget();
    if (!CausesValidation(taker)) return;
    // The check is put off to the event loop so no message box opens inside the focus change. Both
    // widgets are watched through QPointer because either may be destroyed before the timer fires,
    // and the timer is dropped along with context.
    QTimer::singleShot(
        0, context,
        [box = QPointer<QWidget>(box), taker = QPointer<QWidget>(taker), check = std::move(check)] {
            if (!box || QApplication::focusWidget() == box) return;
            if (!box->isVisible()) return; // its window was left meanwhile
            if (MsgBox::isUp()) return;
            // Both the taker and the current focus holder are asked, since a second quick move may
            // have landed on a control that wants no check.
            if (!CausesValidation(taker) || !CausesValidation(QApplication::focusWidget())) return;
            check();
        });
}

void ShowRefusal(QWidget* box, const QString& why) {
    // The box may be destroyed while the message is shown; kept then turns null, and the selection
    // and focus steps are skipped.
    const QPointer<QWidget> kept(box);
    MsgBox::show(why, kRangeTitle, QMessageBox::Ok, QMessageBox::Warning, box->window());
    if (!kept) return;
    selectText(kept);
    kept->setFocus(Qt::OtherFocusReason);
}

} // namespace Etext

// ---------------------------------------------------------------------------

clsEtext::clsEtext(QObject* parent) : QObject(parent) {}

void clsEtext::setTxtAny(QWidget* box) {
    // Detaching the previous box first stops its events and text changes from reaching this
    // wrapper once it is replaced.
    if (box_) {
        box_->removeEventFilter(this);
        disconnect(box_, nullptr, this, nullptr);
    }
    box_ = box;
    if (!box) return;
    box->installEventFilter(this);
    // Every text change sets ModiFlag, whether typed or set by the program; only setText's skip of
    // an equal text leaves it untouched.
    auto changed = [this] { ModiFlag = true; };
    if (auto* le = qobject_cast<QLineEdit*>(box))
        connect(le, &QLineEdit::textChanged, this, changed);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(box))
        connect(pe, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* te = qobject_cast<QTextEdit*>(box))
        connect(te, &QTextEdit::textChanged, this, changed);
}

QString clsEtext::text() const {
    if (auto* le = qobject_cast<QLineEdit*>(box_)) return le->text();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(box_)) return pe->toPlainText();
    if (auto* te = qobject_cast<QTextEdit*>(box_)) return te->toPlainText();
    return QString();
}

void clsEtext::setText(const QString& t) {
    if (t == text()) return; // an unchanged text is no change
    if (auto* le = qobject_cast<QLineEdit*>(box_))
        le->setText(t);
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(box_))
        pe->setPlainText(t);
    else if (auto* te = qobject_cast<QTextEdit*>(box_))
        te->setPlainText(t);
}

void clsEtext::Cano() {
    if (!box_) return;
    setText(Etext::CanoText(TxtMode, text()));
}

void clsEtext::Bcolor(int color) {
    if (!box_) return;
    QPalette pal = box_->palette();
    pal.setColor(QPalette::Base, basSub::ToQColor(color, QPalette()));
    box_->setPalette(pal);
}

bool clsEtext::Check() {
    if (!box_) return true;
    QString t = text();
    if (t.isEmpty()) return true;
    // Numbers typed with the Japanese input method ("３０") read as ASCII.
    if (TxtMode >= 2) {
        const QString narrow = basSub::Narrow(t);
        // Writing the narrowed text back lets both the box and the check see the ASCII form; like
        // any change, this sets ModiFlag.
        if (narrow != t) setText(t = narrow);
    }
    const QString why = refusal(t);
    if (why.isEmpty()) {
        Cano();
        return true;
    }
    // checking_ stays set while the refusal is up, so the focus moving to the message box starts
    // no second check.
    checking_ = true;
    Etext::ShowRefusal(box_, why);
    checking_ = false;
    return false;
}

std::optional<QString> clsEtext::Accepted() {
    // Checked whether or not it was typed and wherever the focus is: a
    // number loaded from a stored row was never left, so nothing else
    // checks it.
    if (!Check()) return std::nullopt;
    return text();
}

QString clsEtext::refusal(const QString& t) const {
    if (t.isEmpty()) return QString();
    // A Checker replaces the mode's check entirely, including the not-a-number test; empty texts
    // pass before either one runs.
    return Checker ? Checker(t) : Etext::Refusal(TxtMode, t, TxtMin, TxtMax);
}

bool clsEtext::Acceptable() const {
    if (!box_) return true;
    // Narrows as Check does for modes 2 and up, but writes nothing back, so the answer matches
    // what Check would decide.
    return refusal(TxtMode >= 2 ? basSub::Narrow(text()) : text()).isEmpty();
}

bool clsEtext::eventFilter(QObject* o, QEvent* e) {
    if (o != box_) return false;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Enter with Ctrl or Alt, and any Enter in mode 1, goes on to the box unchanged.
        if (enter && TxtMode != 1) {
            const bool ok = Check();
            // The text is selected whether or not it passed, so the next typing replaces it.
            Etext::selectText(box_);
            if (ok) emit Entered();
            return true; // no new line, no default button
        }
    } else if (e->type() == QEvent::FocusOut && !checking_) {
        Etext::CheckWhenFocusLeft(this, static_cast<QFocusEvent*>(e), box_, [this] {
            if (!checking_) Check();
        });
    }
    return false;
}

// ---------------------------------------------------------------------------

clsEtext* clsExtTexts::Add(QWidget* txtAny, int md, Money minV, Money maxV, const QString& Key) {
    // The collection owns each wrapper, and the returned pointer stays valid as long as the
    // collection does.
    auto obj = std::make_unique<clsEtext>();
    obj->setTxtAny(txtAny);
    obj->TxtMode = md;
    obj->TxtMin = minV;
    obj->TxtMax = maxV;
    clsEtext* p = obj.get();
    items_.push_back({std::move(obj), Key});
    return p;
}

void clsExtTexts::ClrModiFlag() {
    for (auto& e : items_)
        e.obj->ModiFlag = false;
}

bool clsExtTexts::CheckAll() {
    for (auto& e : items_)
        if (!e.obj->Check()) return false;
    return true;
}

bool clsExtTexts::Accepted(std::initializer_list<const QWidget*> boxes) {
    for (const QWidget* b : boxes) {
        clsEtext* e = Of(b);
        Q_ASSERT(e); // only boxes of the collection are read through it
        if (e && !e->Accepted()) return false;
    }
    return true;
}

bool clsExtTexts::ModiFlag() const {
    for (const auto& e : items_)
        if (e.obj->ModiFlag) return true;
    return false;
}

void clsExtTexts::Cano() {
    for (auto& e : items_)
        e.obj->Cano();
}

void clsExtTexts::Bcolor(int color) {
    // The colour is stored so that Bcolor() returns it, but only the wrappers present now are
    // recoloured.
    bcolor_ = color;
    for (auto& e : items_)
        e.obj->Bcolor(color);
}

clsEtext* clsExtTexts::Item(int i) const {
    return i >= 0 && i < count() ? items_[static_cast<size_t>(i)].obj.get() : nullptr;
}

clsEtext* clsExtTexts::Item(const QString& key) const {
    // Entries added without a key can be reached only by index or by their box.
    if (key.isEmpty()) return nullptr;
    for (const auto& e : items_)
        if (e.key == key) return e.obj.get();
    return nullptr;
}

clsEtext* clsExtTexts::Of(const QWidget* box) const {
    if (!box) return nullptr;
    for (const auto& e : items_)
        if (e.obj->txtAny() == box) return e.obj.get();
    return nullptr;
}
