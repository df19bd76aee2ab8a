#pragma once
// A head office and a store for the exchange tests and benchmark: two
// databases of the current layout in one program folder ("HO.MDB" and the
// store's RECIPE.MDB), and small writers of the rows the exchange moves:
// rows with HID, store ingredients of a received name, publication limits,
// renaming rows. The writers work on the shared connection.
#include "data/Money.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace ExFix {

// The code rows both sides start from (same IDs on both): one food group
// and class, one dish main class and class, one unit "g:kg", two recipe
// kinds "A定食" (short name "A") and "B定食" ("B").
struct Codes {
    int zkind = 0, kkind = 0, unit = 0, kindA = 0, kindB = 0;
};
Codes AddCodes();

struct Zai {
    explicit Zai(const QString& n) : name(n) {}
    Zai& Price(Money m) {
        price = m;
        return *this;
    }
    Zai& Netp(int v) {
        netp = v;
        return *this;
    }
    Zai& Hid(const QVariant& v) {
        hid = v;
        return *this;
    }
    Zai& Grade(const QString& kikaku_, const QString& ktanka_, const QString& maker_) {
        kikaku = kikaku_;
        ktanka = ktanka_;
        maker = maker_;
        return *this;
    }
    Zai& Shiire(int v) {
        shiire = v;
        return *this;
    }
    Zai& Bunrui(int v) {
        bunrui = v;
        return *this;
    }
    QString name;
    Money price = Money::fromInt(1000); // per kg
    int netp = 0;
    QVariant hid; // Null = own row
    QString ktanka, kikaku, maker;
    int shiire = 0;
    int bunrui = 0; // 0 = the codes' class
};
int AddZai(const Zai& z);

struct Line {
    int zid;
    double wei;
};
// A dish with its ingredient list; pic2 "" for none.
int AddDish(const QString& name, const QVector<Line>& lines, const QString& pic2 = QString(),
            const QVariant& hid = QVariant(), int bunrui = 0);
// A recipe of the kind on the day with one dish group per dish; its lines
// copy the dishes' ingredient lists, priced from the ingredients.
int AddRecipe(int kind, const QDate& day, const QVector<int>& dishes, const QString& pic = QString(),
              const QVariant& hid = QVariant());
void AddLimit(int storeNo, int kind);
void AddRename(const QString& name, const QString& name2, const QString& logo);

// Counts and simple reads for expectations.
int Count(const QString& sqlFromWhere, const QVariantList& binds = {});
QVariant Value(const QString& sql, const QVariantList& binds = {});

} // namespace ExFix

// The program folder with both databases; the shared connection is on one.
class ExchangeWorld {
  public:
    ExchangeWorld();
    void useHo();
    void useStore();
    QString hoPath() const { return hoPath_; }
    ProgDir& prog() { return prog_; }
    ExFix::Codes codes;

  private:
    ProgDir prog_;
    QString hoPath_;
};
