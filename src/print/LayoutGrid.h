#pragma once
// The millimetre layout grid of a sheet and the drawing operations placed on
// it: boxes, rules and texts between grid points or at millimetre positions,
// shrink-to-fit and vertical texts. The grid keeps no drawing state of its
// own: every operation works on the print target's current settings.
#include "print/PrintDoc.h"

#include <QString>
#include <QVector>

namespace Print {

// "レイアウトファイル「<name>」を読み込めません。"
QString LayoutErrorText(const QString& fileName);

class LayoutGrid {
  public:
    explicit LayoutGrid(PrintTarget* target = nullptr) : t_(target) {}
    void SetTarget(PrintTarget* target) { t_ = target; }

    QVector<int> GridX;
    QVector<int> GridY;

    // Reads pair n (0-based) of the layout file in the program folder: lines
    // of whole millimetres separated by ",", CP932, CR LF. Fails, leaving the
    // grid as it was, when the file cannot be read, ends before the pair,
    // holds a field that is no whole number, or gives fewer than needX /
    // needY entries.
    bool LoadGrid(const QString& fileName, int n = 0, int needX = 0, int needY = 0);
    // True when the grid has entries 0 to nx - 1 and 0 to ny - 1.
    bool Holds(int nx, int ny) const { return GridX.size() >= nx && GridY.size() >= ny; }
    // Operations refused for an index outside the grid (they draw nothing).
    int Refused() const { return refused_; }

    // At millimetre positions.
    void DrawBox(int x1, int y1, int x2, int y2);
    void DrawHLine(int x1, int x2, double y);
    void DrawVLine(int x, int y1, int y2);
    void PutText(int x, int w, int y, int h, const QString& text);
    void DrawVText(int x, int w, int y, int h, const QString& text);
    void FitTextAt(int x1, int x2, int yTwips, int hTwips, double maxPt, const QString& text);
    void FitTextMm(int x1, int x2, int y1, int y2, double maxPt, const QString& text);

    // On grid cells: boxes and lines take corner points (column, row, column,
    // row); texts take both columns, then both rows.
    void DrawCellBox(int c1, int r1, int c2, int r2);
    void DrawCellRBox(int c1, int r1, int c2, int r2);
    void DrawCellRBoxOfs(int c1, int r1, int c2, int r2, int dx);
    void FillRoundBox(int c1, int r1, int c2, int r2, int colour);
    void DrawCellHLine(int c1, int c2, int r);
    void DrawCellHLineOfs(int c1, int c2, int r, int dx);
    void DrawCellVLine(int col, int r1, int r2);
    void DrawCellVText(int c1, int c2, int r1, int r2, const QString& text);
    void CenterText(int c1, int c2, int r1, int r2, const QString& text);
    void CenterTextOfs(int c1, int c2, int r1, int r2, const QString& text, int dx);
    void LeftText(int c1, int c2, int r1, int r2, const QString& text);
    void BlockText(int c1, int c2, int r1, int r2, const QString& text);
    void RightText(int c1, int c2, int r1, int r2, const QString& text);
    void FitText(int c1, int c2, int r1, int r2, double maxPt, const QString& text);

    // Text at a position.
    void PrintAt(int col, int row, const QString& text);
    void PrintAtY(int col, int yTwips, const QString& text);
    void PrintUline(int col, int row, const QString& text, int flag);

    // The smallest size a fitted text takes.
    static constexpr double kMinFitPt = 1.0;

  private:
    bool okX(int i) const { return i >= 0 && i < GridX.size(); }
    bool okY(int i) const { return i >= 0 && i < GridY.size(); }
    bool ok(std::initializer_list<int> xs, std::initializer_list<int> ys);
    void fit(int W, int H, double maxPt, const QString& text, int x, int y, int w, int h, bool setAlign);
    void rbox(int x1, int y1, int x2, int y2);

    PrintTarget* t_;
    int refused_ = 0;
};

} // namespace Print
