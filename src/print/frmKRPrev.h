#pragma once
// The fixed-layout dish recipe card of a recipe's dish ("KRPV"): one A4
// page, every item at a fixed place in millimetres (56.7 twips to the
// millimetre), with today's production and the ingredient table per 10 kg.
#include "data/Records.h"
#include "print/PreviewWindow.h"

#include <vector>

class frmKRPrev : public Print::PreviewWindow {
    Q_OBJECT
  public:
    explicit frmKRPrev(QWidget* parent = nullptr);

    void SetSyoku(int scnt) { syoku_ = scnt; }
    void SetID(int CurID, int nin, int pmd, const QString& ppn, int nn, const QString& pstr, int v3, bool ksfkg);
    void InitPrinter(int pmd);

    // Twips of a millimetre value on this card, rounded to the nearest twip.
    static int Tw(double mm);
    // Writes text from (left, top) at the largest size, from (bottom - top)
    // / 20 pt down in 0.5 pt steps, at which it is no wider than the box;
    // 4 pt at the least, clipped to the box there. align 0 left, 1 right,
    // 2 centred. Returns the size used.
    double FitBoxText(const QString& text, int left, int top, int right, int bottom, int align);
    // The long texts: line spacing from 150 % down in steps of 10, then the
    // size from 10 pt down in 0.5 pt steps to 4 pt, until the text measured
    // in the column is no taller than the limit; drawn wrapped in the box.
    // With lines, a text still too tall at 4 pt loses lines from its end for
    // a last line "他 n 品". Returns false when the text had to be cut.
    bool FitLongText(QString text, int mx, int mw, int limit, const QRect& box, bool lines);

    static constexpr int kDarkRed = 160;       // RGB(160, 0, 0)
    static constexpr int kGrey = 0xA0A0A0;
    static constexpr double kMinPt = 4.0;

  private:
    void DrawCard(int id, const QString& ppn, int nn, const QString& pstr, int v3, bool ksfkg);
    void DrawBox(double l, double t, double r, double b, int colour);
    void FitBoxTextMM(const QString& text, double l, double t, double r, double b, int align);
    void BoxText(const QString& text, double l, double t, double r, double b, int colour, int align);
    void DrawTitleBar(const QString& text, double x, double y, double w);
    void TextAt(double x, double y, const QString& text);
    void Box(double l, double t, double w, double h, const QString& text, int align);
    void DrawMoritsuke(const QString& ppn, int nn, const QString& pstr, bool ksfkg);
    void DrawKama(int kama);
    void DrawChouri(const QString& list, int count, int nn, bool trays);
    void DrawZList(int kama, int v3);
    void maru(double pt);

    int syoku_ = 0;
    int nin_ = 1;
    std::vector<ZaiInfo> zai_;
};
