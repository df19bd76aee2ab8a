#pragma once
// The dish recipe card on the layout grid ("KPPV"): one A4 portrait page of a
// stored dish, every item placed between the numbered lines of "kp1.fmt".
#include "data/Records.h"
#include "print/PreviewWindow.h"

#include <vector>

// The card's grid primitives: thin names over the layout grid's operations.
// Texts that overflow a block are clipped to its cell.
namespace KGrid {
using Print::LayoutGrid;
using Print::PrintTarget;
inline void GridBox(LayoutGrid& g, int a, int b, int c, int d) { g.DrawCellBox(a, b, c, d); }
inline void GridRoundBox(LayoutGrid& g, int a, int b, int c, int d) { g.DrawCellRBox(a, b, c, d); }
inline void FillRoundBox(LayoutGrid& g, int a, int b, int c, int d, int colour) { g.FillRoundBox(a, b, c, d, colour); }
inline void GridHLine(LayoutGrid& g, int a, int b, int c) { g.DrawCellHLine(a, b, c); }
inline void GridVLine(LayoutGrid& g, int a, int b, int c) { g.DrawCellVLine(a, b, c); }
inline void GridCText(LayoutGrid& g, int a, int b, int c, int d, const QString& t) { g.CenterText(a, b, c, d, t); }
inline void GridLText(LayoutGrid& g, int a, int b, int c, int d, const QString& t) { g.LeftText(a, b, c, d, t); }
inline void GridRText(LayoutGrid& g, int a, int b, int c, int d, const QString& t) { g.RightText(a, b, c, d, t); }
inline void GridVText(LayoutGrid& g, int a, int b, int c, int d, const QString& t) { g.DrawCellVText(a, b, c, d, t); }
inline void FitText(LayoutGrid& g, int a, int b, int c, int d, double maxPt, const QString& t) {
    g.FitText(a, b, c, d, maxPt, t);
}
// Left-top, 2 mm inside the cell, wrapped at its width, clipped to the cell.
void GridBlock(LayoutGrid& g, PrintTarget& t, int a, int b, int c, int d, const QString& text);
} // namespace KGrid

class frmKPrev : public Print::PreviewWindow {
    Q_OBJECT
  public:
    explicit frmKPrev(QWidget* parent = nullptr);

    // Builds the card of dish CurID for nin persons. Without a readable
    // layout file the preview stays empty after the layout message.
    void SetID(int CurID, int nin, int pmd, const QString& ppn, int nn, const QString& pstr);
    void InitPrinter(int pmd);

  private:
    void DrawCard(int id, const QString& ppn, int nn, const QString& pstr);
    void DrawFrame();
    void DrawMoritsuke(const QString& ppn, int nn, const QString& pstr);
    void DrawPicFrame();
    void DrawZList();
    void font(const QString& name, double pt);
    void textMM(double left, double top, double width, double height, const QString& text);

    int nin_ = 1;
    std::vector<ZaiInfo> zai_;
};

namespace basPrint {
// The grid-layout card of a stored dish, modal over owner; the window goes
// when it has been closed.
void ShowKPrev(int CurID, int nin, const QString& ppn, int nn, const QString& pstr, QWidget* owner);
} // namespace basPrint
