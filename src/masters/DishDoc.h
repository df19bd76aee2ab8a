#pragma once
// One dish of the dish master being edited, without any widget: its row
// values, ingredient lines, texts and picture, and every operation the dish
// editor window runs on them (load, numbering, input check, head-office rule,
// save, delete, 採用, quantity entry, line commands, scaling, the members the
// recipe editor uses, row texts and totals, the print values). The window
// shows this state, keeps its text boxes' modified flags itself and copies
// their texts in and out; nothing here draws or asks.
//
// Line indexes are 0-based (grid row r shows line r - 1).
#include "data/Money.h"
#include "data/Records.h"

#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <vector>

// How an entry typed into the quantity column went. A refused entry changes
// nothing; the window shows Message in the "エラー" box (information icon) and
// keeps the cell editing.
struct DishCellEdit {
    bool accepted = true;
    QString Message;
    QString EditorText; // canonical text the cell keeps
};

// Outcome of a save or delete. DbFailed: nothing was written (rolled back);
// PictureFailed: the rows are stored but the picture file is not; Refused:
// nothing was tried. Title and Message are for the window's box.
struct DishResult {
    enum Status { Ok, Refused, DbFailed, PictureFailed };
    Status status = Ok;
    QString Title;
    QString Message;
    bool ok() const { return status == Ok; }
};

// The texts of one grid row, columns 0 to 9, and the text colour of columns
// 0 to 5 (a system colour value for the window text).
struct DishRowTexts {
    std::array<QString, 10> cells;
    int color = 0;
};

// The totals area above the grid.
struct DishTotals {
    QString SubW; // 重量合計
    QString SubK; // 価格合計
    QString Nbun; // "125人分" or ""
    QString Ntan; // "1人分 80g" or ""
    int N = 0;    // batch head count after the totals
};

// What the dish card is printed with.
struct DishPrintValues {
    int nin = 1; // head count of the card's quantities
    QString ppn; // weight text of a serving, or the piece count and "ヶ"
    int nn = 0;  // servings per 10 kg batch
};

class DishDoc {
  public:
    DishDoc();

    // ---- State (names as the dish-editor window uses them)
    int CurCode = -1;      // KMASTER.ID; -1 = a new dish
    ZaiInfoList ZaiList;   // the lines in display order
    bool DataModi = false; // anything but the wrapped text boxes changed
    bool SubModi = false;  // the last texts-page run returned changes
    int EditMode = 0;      // 0 maintenance, 1 picking, 2 dish of a recipe
    int CloseMode = 0;     // 0 閉じる, 1 採用, 2 上書登録, 3 新規登録
    float PersonWei = 0;   // serving weight in g from the recipe editor
    QString PrnStr;        // heading of the printed card
    int ShokuCnt = 0;      // servings of the recipe
    int KRV3 = 0;          // pieces per serving of the recipe's dish

    // Values of the wrapped text boxes: the load fills them, the window shows
    // them and hands back what the user typed before a save.
    QString Name;     // txtName
    QString PName;    // txtPname
    QString Shikomi;  // txtShikomi
    QString Toujitsu; // txtToujitsu
    QString NoText;   // txtNo: "新規", or the dish number
    QString QninText; // txtQnin
    QString MWText;   // txtMW
    QString MMText;   // txtMM
    // What the adjustment takes: from 1 to 9999 people, a weight in g as a
    // line holds it (seven digits of a Single), a price in yen of that size.
    static constexpr int kAdjPeopleMax = 9999;
    static constexpr int kAdjWeightMax = 9999999;
    static constexpr int kAdjPriceMax = 9999999;

    // Choices: the window's combos, drop-downs and check boxes.
    int Bunrui2 = 0;    // main class (KKIND2.ID); 0 = none selected
    int Bunrui = 0;     // class (KKIND.ID); 0 = none (a main class without classes)
    int Season = 0;     // S4KIND.ID; 0 = none
    int Cuis = 0;       // CUKIND.ID; 0 = none
    bool Wcont = false; // 調味料を含む (WAGIF 1)
    bool Kosu = false;  // 個数指定 (WAGIF 2)
    bool Entry = true;  // 人数分表示
    int EntryQT = 0;    // batch head count N (the hidden box txtEntryQT)

    // Texts of the texts page and the values loaded from the master row.
    QString MakeText, KumiText, AdvText, DekiText;
    float Wpp = 0, Np = 0;
    QString MstMake, MstKumi, MstAdv, MstDeki, MstShikomi, MstToujitsu;
    float MstWpp = 0, MstNp = 0;

    // The dish's one picture: every holder shows it and the save writes it.
    QImage Picture; // null = none
    // The stored picture file that could not be read: kept by a save until
    // the user replaces or clears the picture; "" = none.
    QString PictureKept;

    // ---- Window load and the openers' members
    // The state of a freshly loaded window: first main class and its first
    // class, base people and weight, N, CloseMode 0, unmodified.
    void FormLoad();
    // CurCode let: -1 resets the texts-page values first; then the dish is
    // loaded (its lines only outside mode 2).
    void SetCurCode(int id);
    void LoadDish();
    void SetMode(int md, float vv);
    // Preselect a main class or a class; an ID not offered changes nothing.
    // Both end unmodified.
    void SetBunrui2(int id);
    void SetBunrui(int id);
    // The user chose a main class: its first class is chosen.
    void ChooseMainClass(int id);
    // The texts page returned (changed: its ModiFlag; picChanged: its
    // picture was imported or cleared there).
    void TakeTexts(bool changed, const QString& make, const QString& kumi, const QString& adv,
                   const QString& deki, float wpp, float np, const QImage& pic, bool picChanged);
    // 出来上り of a new dish.
    static QString DekiTemplate();

    // ---- Numbering, checks, save
    // Highest number within the main class Bunrui2; 0 when none is chosen.
    int GetMaxKno() const;
    // "" when the dish may be saved (flag 0 上書登録, 1 新規登録); else the
    // message for the "入力エラー" box.
    QString CheckInput(int flag) const;
    static QString InputErrorTitle() { return QStringLiteral("入力エラー"); }
    // 1 no head-office ingredient; 2 there is one and askYes (given the
    // question for the "登録確認" box) answered Yes; 0 declined.
    int CheckHonbu(const std::function<bool(const QString& question)>& askYes) const;
    // Row, removed lines and new lines in one transaction, then the picture
    // file. keepNo 1 stores NoText as the number; 0 numbers a dish without ID
    // anew. On a database failure nothing is written and CurCode stays.
    DishResult SaveDish(int keepNo, bool honbu);
    // Lines and row in one transaction, then the picture files.
    DishResult DeleteDish();
    // "K" (head-office ingredients) or "L", the ID and "b.jpg".
    static QString PictureName(int id, bool honbu);

    // ---- Closing
    // Whether 閉じる asks the discard question (textsModified: the window's
    // text boxes).
    bool NeedsDiscardQuestion(bool textsModified) const { return textsModified || DataModi; }
    // 閉じる went through.
    void CloseNoSave();
    // 採用: false (nothing happens) without lines. Outside mode 2 the lines
    // are handed over in gAdoptLines; in mode 2 the recipe editor reads them
    // through GetListData and nothing stays pending.
    bool Adopt();
    // What the selection list reads as gAdoptCnt after the editor hid: the
    // pending lines only when it closed with 採用.
    int AdoptedCount() const;
    // The save buttons' end: 上書登録 (2) or 新規登録 (3).
    DishResult Register(bool asNew, bool honbu);

    // ---- Grid
    // The display head count of a redraw: N while 人数分表示, else 1.
    int DispCount() const;
    // N brought up to date from the lines (the batch figures of the totals).
    void UpdateN();
    DishRowTexts RowTexts(int i, int n) const;
    // Recomputes the totals area and N.
    DishTotals ShowTotal();
    // Column 1 header.
    QString QtyHeader() const;
    // Quantity typed into column 1 of line i.
    DishCellEdit SetQtyText(int i, const QString& t);

    // ---- Line commands
    void AddZai(int zid);
    bool DelLine(int i);
    // Exchanges lines i and i + 1; false when there is no such pair.
    bool SwapLine(int i);
    // Copies the lines in rows (0-based line indexes, in the grid's order)
    // into gZaiClip; false when none.
    bool Copy(const std::vector<int>& lines);
    void Paste();
    // Lines not priced per piece scaled by x / y, per person, divisor 1.
    void ScaleQty(Money x, Money y);
    // 分量調整: "" when done, else the message for the "エラー" box.
    QString AdjustWeight();
    QString AdjustPrice();
    void SetPicture(const QImage& img);
    void ClearPicture();

    // ---- Members for the recipe editor
    void SetListData(int zid, float wei, int wei2, int tekazu);
    void UpdateListData();
    int GetListCount() const { return static_cast<int>(ZaiList.size()); }
    void GetListData(int i, int& zid, float& wei, int& wei2, int& tekazu) const;
    int GetAWmode() const { return (Wcont ? 1 : 0) + (Kosu ? 2 : 0); }
    void SetAWmode(int md);
    // The overrides: "" or 0 when equal to the dish master's value.
    QString GetMakeText() const { return MakeText == MstMake ? QString() : MakeText; }
    QString GetDekiText() const { return DekiText == MstDeki ? QString() : DekiText; }
    QString GetKumiText() const { return KumiText == MstKumi ? QString() : KumiText; }
    QString GetAdvText() const { return AdvText == MstAdv ? QString() : AdvText; }
    float GetWpp() const { return Wpp == MstWpp ? 0.f : Wpp; }
    float GetNp() const { return Np == MstNp ? 0.f : Np; }
    QString GetShikomi() const { return Shikomi == MstShikomi ? QString() : Shikomi; }
    QString GetToujitsu() const { return Toujitsu == MstToujitsu ? QString() : Toujitsu; }

    // ---- Printing
    DishPrintValues PrintValues() const;
    // 印刷: the editor's current values are written as a temporary dish of
    // their own (number as shown, no checks, no head-office question, one
    // transaction, picture "L" ID "b.jpg"), card shows that dish, and the
    // temporary dish (rows and picture file) is removed however card ends,
    // even by throwing. CurCode comes back as it was and DataModi becomes the
    // modified state before printing (textsModified: the window's text
    // boxes). When the temporary dish cannot be written, card is not called
    // and the result says why.
    using CardFn = std::function<void(int tempId, const DishPrintValues& v)>;
    DishResult PrintCard(bool textsModified, const CardFn& card);
    // The weight text of the totals: 250g, 12.5g, 1.23kg.
    static QString WeightText(Money grams);

  private:
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(ZaiList.size()); }
    int quantityPeople() const;
    void firstClassOf(int main);
};

namespace DishCalc {
// nin, ppn and nn of the dish card: N and 人数分表示, the weight per person W
// of the lines, the recipe's serving weight in mode 2 (editMode above 1), and
// in mode 2 with 個数指定 the pieces per serving.
DishPrintValues PrintValues(int n, bool entry, Money w, float personWei, int editMode, bool kosu, int krv3);
} // namespace DishCalc
