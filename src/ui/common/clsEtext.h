#pragma once
// Edit texts: a text box under an input mode, with a range check on Enter and
// when the focus leaves it, a canonical text per mode, and a modified flag.
// clsExtTexts is the collection one window keeps of them.
#include "data/Money.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Etext {

inline const QString kRangeMsg = QStringLiteral("範囲を超えています。");
inline const QString kRangeTitle = QStringLiteral("設定エラー");
// The largest whole number a box checked in tenths can hold (its tenths fit
// 32 bits): the range of a whole-number box without a narrower one.
inline constexpr int kWholeMax = 214748364;

// Val of the text times ten, rounded halves to even; 0 when it does not fit
// 32 bits.
int Tenths(const QString& text);
// The value of a money-mode text (13, 14: one leading backslash dropped;
// 11: as it stands); nullopt beyond the money range.
std::optional<Money> MoneyValue(int mode, const QString& text);
// True when the text passes the range check of the mode. With a range set,
// a number too large to be compared (tenths beyond 32 bits, money beyond its
// range) is out of range.
bool RangeOk(int mode, const QString& text, Money min, Money max);
// The canonical text of a mode.
QString CanoText(int mode, const QString& text);
// The refusal of a box's range, naming it: "範囲を超えています。(0 ～ 32767)".
QString RangeText(Money min, Money max);
} // namespace Etext

class clsEtext : public QObject {
    Q_OBJECT
  public:
    explicit clsEtext(QObject* parent = nullptr);

    int TxtMode = 0;
    Money TxtMin;
    Money TxtMax;
    bool ModiFlag = false;

    // The wrapped box: QLineEdit, QPlainTextEdit or QTextEdit (not owned).
    QWidget* txtAny() const { return box_; }
    void setTxtAny(QWidget* box);

    // Rewrites the text into the canonical form of the mode.
    void Cano();
    // Back colour of the box (stored colour value).
    void Bcolor(int color);
    // The range check: on acceptance the text is made canonical; on refusal
    // the message is shown, the text selected and the focus kept. Empty texts
    // are accepted untouched.
    bool Check();

    QString text() const;
    void setText(const QString& t);

  signals:
    // Enter was pressed and the text passed the check (its canonical form is
    // in the box): what the window runs on Enter.
    void Entered();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void selectAll();
    void checkAfterFocusLeft();

    QPointer<QWidget> box_;
    bool checking_ = false;
};

class clsExtTexts {
  public:
    clsExtTexts() = default;
    clsExtTexts(const clsExtTexts&) = delete;
    clsExtTexts& operator=(const clsExtTexts&) = delete;

    clsEtext* Add(QWidget* txtAny, int md, Money minV = {}, Money maxV = {}, const QString& Key = {});
    void ClrModiFlag();
    // Check of every box in order; false at the first refusal (its box keeps
    // the focus), so that a save never stores a refused value.
    bool CheckAll();
    bool ModiFlag() const;
    void Cano();
    int Bcolor() const { return bcolor_; }
    void Bcolor(int color);

    int count() const { return static_cast<int>(items_.size()); }
    clsEtext* Item(int i) const;
    clsEtext* Item(const QString& key) const;

  private:
    struct Entry {
        std::unique_ptr<clsEtext> obj;
        QString key;
    };
    std::vector<Entry> items_;
    int bcolor_ = 0;
};
