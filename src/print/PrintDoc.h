#pragma once
// The printed document: pages of drawing operations in twips from the
// paper's top-left corner, built once and replayed as often as a device asks
// (the preview repaints, the printer and PDF writer print). Every text is
// measured on one 1440-dpi reference, so preview, PDF and paper lay out and
// break pages alike; margins move nothing.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPen>
#include <QString>
#include <QVector>
#include <algorithm>
#include <optional>

class QPainter;

namespace Print {

constexpr int kTwipsPerInch = 1440;
constexpr double kTwipsPerMm = kTwipsPerInch / 25.4;
// The sheets' design fonts, drawn in their IPA substitutes.
inline const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Millimetres to whole twips (mm x 1440 / 25.4), halves to the even
// neighbour. The value is taken as a fixed-point number of four decimals.
int MmToTwips(double mm);
// A fractional twip measure to whole twips, halves to even.
int WholeTwips(double twips);
// A measure text: "12.6mm", "3pix" (pixels at 300 dpi) or a bare number of
// twips. Returns nothing when the text is no measure.
std::optional<double> ParseMeasure(const QString& text);

// Paper sizes of the print control.
enum Paper { PaperA3 = 8, PaperA4 = 9, PaperA5 = 11, PaperB4 = 12 };
enum Orientation { Portrait = 0, Landscape = 1 };
// B4 is the Japanese B4 (257 x 364 mm). Invalid for another number.
QPageSize PageSizeOf(int paper);
// Width and height of the paper in whole twips, as oriented.
QSize PaperTwips(int paper, int orientation);
QPageLayout PageLayoutOf(int paper, int orientation);

// Text alignments in a text box.
enum Align {
    AlignLeftTop = 0,
    AlignCenterTop = 1,
    AlignRightTop = 2,
    AlignLeftMiddle = 6,
    AlignCenterMiddle = 7,
    AlignRightMiddle = 8
};

// A picture file for printing, decoded under an allocation limit and, for a
// box (twips) given, at no more than 300 dpi of the box. A file that is
// missing, damaged or too large gives a null image, which prints nothing.
// The last few pictures are kept: the same file, unchanged, for the same box
// is not decoded again.
QImage LoadPicture(const QString& path, QSize boxTwips = QSize());
constexpr int kPictureAllocMb = 128;

// Colours on paper: system colours resolve to black text on white paper.
QColor PaperColor(int vb);

// What drawing needs of a print control; positions and sizes in twips from
// the paper's corner. The document implements it; tests record it.
class PrintTarget {
  public:
    virtual ~PrintTarget() = default;
    virtual void SetFontName(const QString& name) = 0;
    // The font takes whole twips (1/20 pt): the size it reports may exceed
    // the size set by up to half a twip.
    virtual void SetFontSize(double points) = 0;
    virtual double FontSize() const = 0;
    virtual void SetFontBold(bool bold) = 0;
    virtual void SetTextAlign(int align) = 0;
    virtual int TextAlign() const = 0;
    virtual void SetTextColor(int vb) = 0;
    virtual void SetPenColor(int vb) = 0;
    virtual void SetFillColor(int vb) = 0;
    virtual int FillColor() const = 0;
    // 0 solid, 1 outlines only.
    virtual void SetFillStyle(int style) = 0;
    // "0" the thinnest, "Npix", "N.Nmm" or a bare number of twips; false
    // (nothing changed) for another text.
    virtual bool SetPenWidth(const QString& measure) = 0;
    virtual void SetCurrentX(int twips) = 0;
    virtual void SetCurrentY(int twips) = 0;
    virtual int CurrentX() const = 0;
    virtual int CurrentY() const = 0;
    // One line of the text in the current font, twips with fractions.
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TextHeight(const QString& text) const = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Rounded corners when the corner ellipse's width and height are given.
    virtual void DrawRect(int x1, int y1, int x2, int y2, int cornerW = 0, int cornerH = 0) = 0;
    // Text in the box in the current alignment; one line unless wrap. Returns
    // the height the text needs (whole twips); measureOnly draws nothing.
    virtual int TextBox(const QString& text, int x, int y, int w, int h, bool wrap = false,
                        bool measureOnly = false) = 0;
    // Text starting at the current position, its top at the current y.
    virtual void PrintText(const QString& text) = 0;
    // Mode 10: fitted into the box keeping its proportions, centred.
    virtual void DrawPicture(const QImage& image, int x, int y, int w, int h, int mode = 10) = 0;

    // Later additions; a target that lacks one keeps today's behaviour.
    // Pen style of lines and outlines (PenSolid, PenDash, PenDot).
    virtual void SetPenStyle(int style) { Q_UNUSED(style); }
    virtual int PenStyle() const { return 0; }
    // Later drawing is clipped to the box (twips); an empty box clips nothing.
    virtual void SetClip(const QRect& box) { Q_UNUSED(box); }
    virtual QRect Clip() const { return QRect(); }
    // A new, empty page after the last one.
    virtual void NewPage() {}
    // Paper and orientation of the document; PageTwips gives its size.
    virtual void SetPageSize(int paper, int orientation) {
        Q_UNUSED(paper);
        Q_UNUSED(orientation);
    }
    virtual QSize PageSizeTwips() const { return QSize(); }
    // true: a line break (CR LF, CR or LF) in a text box without word wrap
    // starts a new line instead of becoming a blank.
    virtual void SetKeepBreaks(bool keep) { Q_UNUSED(keep); }
    virtual bool KeepBreaks() const { return false; }
    // Line spacing of text boxes in per cent of single spacing (100 and up).
    virtual void SetLineSpacing(int percent) { Q_UNUSED(percent); }
    virtual int LineSpacing() const { return 100; }
};

enum PenStyleKind { PenSolid = 0, PenDash = 1, PenDot = 2 };

class PrintDoc : public PrintTarget {
  public:
    PrintDoc();

    void SetPaper(int paper) { paper_ = paper; }
    int Paper() const { return paper_; }
    void SetOrientation(int orientation) { orientation_ = orientation; }
    int Orientation() const { return orientation_; }
    QSize PageTwips() const { return PaperTwips(paper_, orientation_); }
    QPageLayout PageLayout() const { return PageLayoutOf(paper_, orientation_); }

    // Drops any document held (its title too) and starts one with one empty
    // page.
    void StartDoc();
    // The document's name: the printer's job title and the name proposed for
    // a PDF file ("レシピ 春の献立 2012-03-21").
    void SetTitle(const QString& title) { title_ = title; }
    QString Title() const { return title_; }
    void NewPage() override;
    void EndDoc() { ended_ = true; }
    bool Ended() const { return ended_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int OpCount(int page) const;

    // Draws page (0-based) on a painter whose origin is the paper's corner in
    // device pixels; repeatable.
    void Render(QPainter& p, int page) const;

    // PrintTarget
    void SetFontName(const QString& name) override;
    void SetFontSize(double points) override;
    double FontSize() const override { return sizeTwips_ / 20.0; }
    void SetFontBold(bool bold) override;
    QString FontName() const { return fontName_; }
    void SetTextAlign(int align) override { align_ = align; }
    int TextAlign() const override { return align_; }
    void SetTextColor(int vb) override { textColor_ = PaperColor(vb); }
    void SetPenColor(int vb) override { pen_.setColor(PaperColor(vb)); }
    void SetFillColor(int vb) override {
        fillVb_ = vb;
        fillColor_ = PaperColor(vb);
    }
    int FillColor() const override { return fillVb_; }
    void SetFillStyle(int style) override { fillStyle_ = style; }
    bool SetPenWidth(const QString& measure) override;
    void SetCurrentX(int twips) override { curX_ = twips; }
    void SetCurrentY(int twips) override { curY_ = twips; }
    int CurrentX() const override { return curX_; }
    int CurrentY() const override { return curY_; }
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawRect(int x1, int y1, int x2, int y2, int cornerW = 0, int cornerH = 0) override;
    int TextBox(const QString& text, int x, int y, int w, int h, bool wrap = false,
                bool measureOnly = false) override;
    void PrintText(const QString& text) override;
    void DrawPicture(const QImage& image, int x, int y, int w, int h, int mode = 10) override;

    void SetPenStyle(int style) override;
    int PenStyle() const override { return penStyle_; }
    void SetClip(const QRect& box) override;
    QRect Clip() const override { return clip_; }
    void SetPageSize(int paper, int orientation) override {
        paper_ = paper;
        orientation_ = orientation;
    }
    QSize PageSizeTwips() const override { return PageTwips(); }
    void SetKeepBreaks(bool keep) override { keepBreaks_ = keep; }
    bool KeepBreaks() const override { return keepBreaks_; }
    void SetLineSpacing(int percent) override { spacing_ = std::clamp(percent, 100, 1000); }
    int LineSpacing() const override { return spacing_; }

    // The texts of a page in drawing order (tests and checks).
    QStringList PageTexts(int page) const;
    // Where each text of a page stands: its box's left and baseline (twips).
    QVector<QPointF> PageTextPositions(int page) const;

  private:
    struct Op {
        enum Kind : quint8 { Line, Rect, Text, Picture, Clip } kind; // Clip: rect, empty for none
        QRectF rect; // line: p1 = topLeft, p2 = bottomRight
        QPen pen;
        QBrush brush;
        QFont font;
        qreal cornerW = 0, cornerH = 0;
        QString text;
        QImage image;
    };
    void add(Op&& op);
    QFont refFont() const;
    void fontChanged();
    QStringList layoutLines(const QString& text, int width, bool wrap) const;

    int paper_ = PaperA4;
    int orientation_ = Portrait;
    QVector<QVector<Op>> pages_;
    bool ended_ = false;
    QString title_;

    QString fontName_;
    int sizeTwips_ = 180;
    bool bold_ = false;
    QFont font_;
    QFontMetricsF fm_;
    int align_ = AlignLeftTop;
    QColor textColor_ = Qt::black;
    QPen pen_;
    int fillVb_ = 0xFFFFFF;
    QColor fillColor_ = Qt::white;
    int fillStyle_ = 0;
    int curX_ = 0, curY_ = 0;
    int penStyle_ = 0;
    QRect clip_;
    bool keepBreaks_ = false;
    int spacing_ = 100;
};

} // namespace Print
