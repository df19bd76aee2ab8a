/*
 * Records a print document as per-page lists of drawing operations in twips and replays one page
 * at a time onto any QPainter. Drawing calls read the current font, pen, fill, alignment and clip
 * and append an Op to the last page, so settings must come before the calls they should affect;
 * StartDoc begins a fresh first page and NewPage carries the clip onto the next. Render scales the
 * painter so one unit is one twip on the device. Helpers convert millimetres, points and measure
 * strings to twips, map paper codes to Qt page sizes and decode pictures through a small cache
 * shared by all documents.
 */
#include "print/PrintDoc.h"

#include "ui/common/Fonts.h"
#include "ui/common/VbColor.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <cmath>

namespace Print {

namespace {

// Integer n / d rounded to the nearest whole number, halves to even (d > 0).
long long divHalfEven(long long n, long long d) {
    // Example: 7 / 2 gives 3 remainder 1, an exact half with odd 3, so 4; 5 / 2 stays 2; -5 / 2
    // first becomes -3 remainder 1, then -2.
    long long q = n / d, r = n % d;
    // C++ division truncates toward zero; this moves a negative remainder into 0 to d - 1 so the
    // comparison below also holds for negative n.
    if (r < 0) {
        r += d;
        --q;
    }
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
}

constexpr double kPixTwips = 1440.0 / 300.0; // one pixel at 300 dpi

const QPalette& paperPalette() {
    static const QPalette pal = [] {
        QPalette p;
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            p.setColor(role, Qt::white);
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            p.setColor(role, Qt::black);
        return p;
    }();
    return pal;
}

} // namespace

// Example: 210 mm gives v = 2100000, and 151200000 / 12700 = 11905.51, so 11906 twips; integer
// arithmetic keeps the half-even rounding exact.
int MmToTwips(double mm) {
    // mm x 1440 / 25.4 on ten-thousandths of a millimetre: v x 72 / 12700.
    const long long v = std::llround(mm * 10000.0);
    return static_cast<int>(divHalfEven(v * 72, 12700));
}

int WholeTwips(double twips) {
    return static_cast<int>(std::nearbyint(twips)); // the default rounding takes halves to even
}

// Case and surrounding spaces are ignored and a space may separate number and unit: "5 mm" gives 5
// x kTwipsPerMm, "10pix" gives 48 twips, a bare number is already twips. Negative, infinite and
// unreadable values give nothing.
std::optional<double> ParseMeasure(const QString& text) {
    QString t = text.trimmed().toLower();
    double scale = 1.0;
    if (t.endsWith(QLatin1String("mm"))) {
        t.chop(2);
        scale = kTwipsPerMm;
    } else if (t.endsWith(QLatin1String("pix"))) {
        t.chop(3);
        scale = kPixTwips;
    }
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
    return v * scale;
}

// Paper codes without a mapping give an invalid page size, which PaperTwips turns into an empty
// size.
QPageSize PageSizeOf(int paper) {
    switch (paper) {
    case PaperA3:
        return QPageSize(QPageSize::A3);
    case PaperA4:
        return QPageSize(QPageSize::A4);
    case PaperA5:
        return QPageSize(QPageSize::A5);
    case PaperB4:
        return QPageSize(QPageSize::JisB4);
    default:
        return QPageSize();
    }
}

QSize PaperTwips(int paper, int orientation) {
    const QPageSize ps = PageSizeOf(paper);
    if (!ps.isValid()) return QSize();
    const QSizeF mm = ps.size(QPageSize::Millimeter);
    const QSize s(MmToTwips(mm.width()), MmToTwips(mm.height()));
    return orientation == Landscape ? s.transposed() : s;
}

QPageLayout PageLayoutOf(int paper, int orientation) {
    return QPageLayout(PageSizeOf(paper),
                       orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

// Large pictures are scaled while decoding to at most 300 dpi at the box size: a one-inch box
// (1440 twips) allows 300 by 300 pixels, so a 3000 by 2000 picture is read at 300 by 200. Any read
// failure gives a null image.
QImage decodePicture(const QString& path, QSize boxTwips) {
    QImageReader r(path);
    r.setAllocationLimit(kPictureAllocMb);
    r.setAutoTransform(true);
    const QSize full = r.size();
    if (full.isValid() && boxTwips.width() > 0 && boxTwips.height() > 0) {
        const QSize most(std::max(1, int(std::ceil(boxTwips.width() / kPixTwips))),
                         std::max(1, int(std::ceil(boxTwips.height() / kPixTwips))));
        if (full.width() > most.width() || full.height() > most.height())
            r.setScaledSize(full.scaled(most, Qt::KeepAspectRatio));
    }
    QImage img;
    if (!r.read(&img)) return QImage();
    return img;
}

// The pictures decoded last. A sheet is built again for every preview and
// every paper; decoding a camera picture costs more than the rest of the
// sheet. A file rewritten since (another time or size) is decoded again.
struct KeptPicture {
    QString path;
    QDateTime modified, changed;
    qint64 bytes = 0;
    QSize box;
    QImage image;
};
constexpr int kKeptPictures = 4;
// 32 MiB, both the largest single picture kept and the total over all kept pictures.
constexpr qint64 kKeptBytes = 32ll << 20;

QList<KeptPicture>& keptPictures() {
    static QList<KeptPicture> kept;
    return kept;
}

} // namespace

// Entries match on absolute path, both file times, size and box, so the same file at another box
// is decoded anew; a hit moves to the front, keeping the list most recently used first.
QImage LoadPicture(const QString& path, QSize boxTwips) {
    const QFileInfo fi(path);
    if (!fi.isFile()) return QImage();
    KeptPicture key{
        fi.absoluteFilePath(), fi.lastModified(), fi.metadataChangeTime(), fi.size(), boxTwips, {}};
    QList<KeptPicture>& kept = keptPictures();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const KeptPicture& k = kept[i];
        if (k.path == key.path && k.modified == key.modified && k.changed == key.changed &&
            k.bytes == key.bytes && k.box == key.box) {
            kept.move(i, 0);
            return kept.constFirst().image;
        }
    }
    key.image = decodePicture(path, boxTwips);
    // Null pictures and any larger than the whole budget are returned without being kept.
    if (key.image.isNull() || key.image.sizeInBytes() > kKeptBytes) return key.image;
    kept.prepend(key);
    qint64 total = 0;
    // Trims from the back: the first entry that exceeds kKeptPictures entries or kKeptBytes in
    // total is dropped with all after it. The new picture at index 0 always stays, being within
    // the budget alone.
    for (qsizetype i = 0; i < kept.size(); ++i) {
        total += kept[i].image.sizeInBytes();
        if (i >= kKeptPictures || total > kKeptBytes) {
            kept.resize(i);
            break;
        }
    }
    return key.image;
}

// ToQColor gets a fixed palette of white backgrounds and black texts, independent of the screen's
// theme.
QColor PaperColor(int vb) {
    return basSub::ToQColor(vb, paperPalette());
}

PrintDoc::PrintDoc() : fm_(QFont()) {
    // Font substitutions are installed once per process, by the first document built.
    static const bool fonts = (Fonts::installSubstitutions(), true);
    Q_UNUSED(fonts);
    fontName_ = kGothic;
    pen_ = QPen(Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    fontChanged();
}

// Font, pen, fill and alignment settings survive; only pages, title, cursor and clip are reset,
// the clip without recording an Op.
void PrintDoc::StartDoc() {
    pages_.clear();
    pages_.append(QVector<Op>());
    ended_ = false;
    title_.clear();
    curX_ = curY_ = 0;
    clip_ = QRect();
}

void PrintDoc::NewPage() {
    pages_.append(QVector<Op>());
    curX_ = curY_ = 0;
    // A clip in force goes on on the new page.
    const QRect c = clip_;
    // Clearing clip_ first defeats SetClip's equality check, so the clip is recorded again on the
    // new page; with no clip in force nothing is recorded.
    clip_ = QRect();
    SetClip(c);
}

int PrintDoc::OpCount(int page) const {
    return page >= 0 && page < pages_.size() ? pages_[page].size() : 0;
}

void PrintDoc::add(Op&& op) {
    if (pages_.isEmpty()) pages_.append(QVector<Op>());
    pages_.last().append(std::move(op));
}

QFont PrintDoc::refFont() const {
    QFont f(fontName_);
    // Whole twips on the reference: the same glyph advances on every device.
    f.setPixelSize(sizeTwips_);
    f.setBold(bold_);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void PrintDoc::fontChanged() {
    font_ = refFont();
    fm_ = QFontMetricsF(font_);
}

void PrintDoc::SetFontName(const QString& name) {
    if (name == fontName_) return;
    fontName_ = name;
    fontChanged();
}

void PrintDoc::SetFontSize(double points) {
    if (!std::isfinite(points)) return;
    // Points x 20 gives twips: 10.5 pt is 210; sizes rounding below 1 become 1, and NaN or
    // infinite sizes are ignored.
    const int t = std::max(1, WholeTwips(points * 20.0));
    if (t == sizeTwips_) return;
    sizeTwips_ = t;
    fontChanged();
}

void PrintDoc::SetFontBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    fontChanged();
}

bool PrintDoc::SetPenWidth(const QString& measure) {
    // An unreadable measure leaves the pen as it was and returns false.
    const auto w = ParseMeasure(measure);
    if (!w) return false;
    pen_.setWidthF(*w); // 0 is the device's thinnest line
    return true;
}

void PrintDoc::SetClip(const QRect& box) {
    const QRect b = box.normalized();
    // An empty box is recorded like any other and turns clipping off when replayed.
    if (b == clip_) return;
    clip_ = b;
    Op op{Op::Clip, QRectF(b), {}, {}, {}, 0, 0, {}, {}};
    add(std::move(op));
}

void PrintDoc::SetPenStyle(int style) {
    penStyle_ = (style == PenDash || style == PenDot) ? style : PenSolid;
    pen_.setStyle(penStyle_ == PenDash ? Qt::DashLine : penStyle_ == PenDot ? Qt::DotLine : Qt::SolidLine);
}

double PrintDoc::TextWidth(const QString& text) const {
    return fm_.horizontalAdvance(text);
}

double PrintDoc::TextHeight(const QString&) const {
    return fm_.height();
}

void PrintDoc::DrawLine(int x1, int y1, int x2, int y2) {
    Op op{Op::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)), pen_, {}, {}, 0, 0, {}, {}};
    add(std::move(op));
}

void PrintDoc::DrawRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
    // Fill style 0 fills with fillColor_; any other value leaves the inside empty.
    const QBrush b = fillStyle_ == 0 ? QBrush(fillColor_) : QBrush(Qt::NoBrush);
    // Negative corner sizes count as 0; Render halves the corner width and height into radii.
    Op op{Op::Rect,
          QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(),
          pen_,
          b,
          {},
          qreal(std::max(0, cornerW)),
          qreal(std::max(0, cornerH)),
          {},
          {}};
    add(std::move(op));
}

// Unwrapped with kept breaks splits at each CR LF, CR or LF; unwrapped without them gives one
// line, each break (a CR LF pair too) becoming one space; wrapped breaks each paragraph to the
// width and keeps empty paragraphs as blank lines.
QStringList PrintDoc::layoutLines(const QString& text, int width, bool wrap) const {
    if (!wrap && keepBreaks_) {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return t.split(QLatin1Char('\n'));
    }
    if (!wrap) {
        QString one = text;
        one.replace(QLatin1String("\r\n"), QLatin1String(" "));
        one.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return {one};
    }
    QStringList out;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& para : t.split(QLatin1Char('\n'))) {
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        // Most cells fit on one line: no layout needed.
        if (fm_.horizontalAdvance(para) <= std::max(1, width)) {
            out << para;
            continue;
        }
        // Wider paragraphs break at word boundaries, or anywhere when one word alone is too wide;
        // widths below 1 are taken as 1.
        QTextLayout tl(para, font_);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            line.setLineWidth(std::max(1, width));
            out << para.mid(line.textStart(), line.textLength());
        }
        tl.endLayout();
    }
    return out;
}

int PrintDoc::TextBox(const QString& text, int x, int y, int w, int h, bool wrap, bool measureOnly) {
    if (text.isEmpty()) return 0;
    const QStringList lines = layoutLines(text, w, wrap);
    // spacing_ is a percentage of the font height: a 240-twip line at 150 gives 360 per line, so
    // three lines total 1080.
    const double lh = fm_.height() * spacing_ / 100.0;
    const double total = lh * lines.size();
    // Measuring returns the same rounded height drawing would, without recording anything.
    if (measureOnly) return WholeTwips(total);
    double top = y;
    // Middle alignments centre the block in h: with h = 1440 and total 1080 the first line starts
    // 180 below y. Other alignments start at y, and the block may run past h.
    if (align_ == AlignLeftMiddle || align_ == AlignCenterMiddle || align_ == AlignRightMiddle)
        top = y + (h - total) / 2.0;
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            const double lw = fm_.horizontalAdvance(line);
            double left = x;
            if (align_ == AlignRightTop || align_ == AlignRightMiddle)
                left = x + w - lw;
            else if (align_ == AlignCenterMiddle || align_ == AlignCenterTop)
                left = x + (w - lw) / 2.0;
            QPen p(textColor_);
            // Text is placed at its baseline, one ascent below the line top, as drawText at a
            // point expects.
            Op op{Op::Text, QRectF(QPointF(left, top + fm_.ascent()), QSizeF()), p, {}, font_, 0, 0, line,
                  {}};
            add(std::move(op));
        }
        top += lh;
    }
    return WholeTwips(total);
}

// Draws at the cursor and moves it down one line height even for empty text; curX_ stays.
void PrintDoc::PrintText(const QString& text) {
    if (!text.isEmpty()) {
        Op op{Op::Text,
              QRectF(QPointF(curX_, curY_ + fm_.ascent()), QSizeF()),
              QPen(textColor_),
              {},
              font_,
              0,
              0,
              text,
              {}};
        add(std::move(op));
    }
    curY_ += WholeTwips(fm_.height());
}

void PrintDoc::DrawPicture(const QImage& image, int x, int y, int w, int h, int mode) {
    if (image.isNull() || w <= 0 || h <= 0) return;
    QRectF target(x, y, w, h);
    // Mode 10 fits the picture inside the box keeping its proportions and centres it; any other
    // mode stretches it to the box.
    if (mode == 10) {
        const double s = std::min(double(w) / image.width(), double(h) / image.height());
        const QSizeF fit(image.width() * s, image.height() * s);
        target = QRectF(QPointF(x + (w - fit.width()) / 2.0, y + (h - fit.height()) / 2.0), fit);
    }
    // Nothing finer than 300 dpi at the size printed is kept.
    const QSize most(std::max(1, int(std::ceil(target.width() / kPixTwips))),
                     std::max(1, int(std::ceil(target.height() / kPixTwips))));
    // Example: a two-inch box (2880 twips) keeps at most 600 pixels per side.
    QImage kept = image;
    if (image.width() > most.width() || image.height() > most.height())
        kept = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Op op{Op::Picture, target, {}, {}, {}, 0, 0, {}, kept};
    add(std::move(op));
}

QVector<QPointF> PrintDoc::PageTextPositions(int page) const {
    QVector<QPointF> out;
    if (page < 0 || page >= pages_.size()) return out;
    for (const Op& op : pages_[page])
        if (op.kind == Op::Text) out << op.rect.topLeft();
    return out;
}

QStringList PrintDoc::PageTexts(int page) const {
    QStringList out;
    if (page < 0 || page >= pages_.size()) return out;
    for (const Op& op : pages_[page])
        if (op.kind == Op::Text) out << op.text;
    return out;
}

void PrintDoc::Render(QPainter& p, int page) const {
    if (page < 0 || page >= pages_.size()) return;
    // save and restore keep this page's scale, pen, brush, font and clip from reaching the caller
    // or the next page.
    p.save();
    const QPaintDevice* d = p.device();
    // Logical DPI over 1440 makes one unit one twip on this device.
    p.scale(d->logicalDpiX() / double(kTwipsPerInch), d->logicalDpiY() / double(kTwipsPerInch));
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QFont* lastFont = nullptr;
    for (const Op& op : pages_[page]) {
        switch (op.kind) {
        case Op::Line:
            p.setPen(op.pen);
            p.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        case Op::Rect:
            p.setPen(op.pen);
            p.setBrush(op.brush);
            if (op.cornerW > 0 || op.cornerH > 0)
                p.drawRoundedRect(op.rect, op.cornerW / 2.0, op.cornerH / 2.0);
            else
                p.drawRect(op.rect);
            break;
        case Op::Text:
            // The font is set only when it differs from the last one set, sparing repeated font
            // changes across runs of same-font text.
            if (!lastFont || !(*lastFont == op.font)) {
                p.setFont(op.font);
                lastFont = &op.font;
            }
            p.setPen(op.pen);
            p.drawText(op.rect.topLeft(), op.text);
            break;
        case Op::Picture:
            p.drawImage(op.rect, op.image);
            break;
        case Op::Clip:
            if (op.rect.isEmpty())
                p.setClipping(false);
            else
                p.setClipRect(op.rect);
            break;
        }
    }
    p.restore();
}

} // namespace Print
