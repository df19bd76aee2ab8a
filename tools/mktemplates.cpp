// Writes the four order-sheet templates into a folder:
//   mktemplates [--if-missing] <folder>
// With --if-missing a template already there is kept (users may adjust them).
//
// Small forms (発注表S*.xlsx): two blocks one above the other, each with its
// own supplier name (SNAME above block A, SNAMEB above block B), 20 lines
// each, the block's delivery-date column B. Large forms (発注表L*.xlsx): one
// supplier per page, its name in SNAME; block A in columns A.., block B
// beside it, 50 lines each. The forms with "2" add the use-date column.
#include "xlsx/Sheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

using Xlsx::Border;
using Xlsx::HAlign;

struct Form {
    const char* file;
    bool large;
    bool useDates;
};

const QString kSuffix = QStringLiteral(" 御中");

// One block: captions on headRow, lines on first..last, base column c.
void block(Xlsx::Sheet& s, int headRow, int first, int last, int c, bool useDates, const QString& tag) {
    const int w = useDates ? 3 : 2;
    const QStringList heads = {QStringLiteral("納品日"), QStringLiteral("品名"), QStringLiteral("数量"),
                               QStringLiteral("使用日")};
    for (int i = 0; i <= w; ++i)
        s.setText(headRow, c + i, heads[i]);
    s.setAlign(headRow, c, headRow, c + w, HAlign::Center);
    s.setNumFormat(first, c, last, c + w, QStringLiteral("@"));
    s.setAlign(first, c + 2, last, c + 2, HAlign::Right);
    if (useDates) s.setAlign(first, c + 3, last, c + 3, HAlign::Center);
    s.setGrid(headRow, c, last, c + w, Border::Thin);
    s.setEdge(headRow, c, headRow, c + w, Xlsx::Bottom, Border::Double);
    s.defineName(QStringLiteral("納品日%1T").arg(tag), first, c);
    s.defineName(QStringLiteral("納品日%1E").arg(tag), last, c);
}

void widths(Xlsx::Sheet& s, int c, bool useDates) {
    s.setColWidth(c, 10);
    s.setColWidth(c + 1, 30);
    s.setColWidth(c + 2, 14);
    if (useDates) s.setColWidth(c + 3, 11);
}

Xlsx::Sheet makeForm(const Form& f) {
    Xlsx::Sheet s;
    const int w = f.useDates ? 3 : 2;
    constexpr double kLineH = 18, kTitleH = 27;
    if (!f.large) {
        // Rows: 1 title, 2 name A, 3 captions, 4..23 lines, 24 blank, 25 name B,
        // 26 captions, 27..46 lines, 47 end of page.
        const int c = 2;
        s.setText(1, c, QStringLiteral("発　注　書"));
        s.setText(2, c, kSuffix);
        s.defineName(QStringLiteral("SNAME"), 2, c);
        block(s, 3, 4, 23, c, f.useDates, QStringLiteral("A"));
        s.defineName(QStringLiteral("SNAMEB"), 25, c);
        block(s, 26, 27, 46, c, f.useDates, QStringLiteral("B"));
        s.setText(47, c + w, QString());
        s.defineName(QStringLiteral("PEND"), 47, c + w);
        s.setColWidth(1, 2);
        widths(s, c, f.useDates);
        for (int r = 1; r <= 48; ++r)
            s.setRowHeight(r, r == 1 ? kTitleH : kLineH);
        s.setPage(80);
    } else {
        // Rows: 1 title, 2 name, 3 blank, 4 captions, 5..54 lines, 55 end of page.
        const int cA = 1, cB = cA + w + 2;
        s.setText(1, cA, QStringLiteral("発　注　書"));
        s.setText(2, cA, kSuffix);
        s.defineName(QStringLiteral("SNAME"), 2, cA);
        block(s, 4, 5, 54, cA, f.useDates, QStringLiteral("A"));
        block(s, 4, 5, 54, cB, f.useDates, QStringLiteral("B"));
        s.setText(55, cB + w, QString());
        s.defineName(QStringLiteral("PEND"), 55, cB + w);
        widths(s, cA, f.useDates);
        s.setColWidth(cA + w + 1, 2);
        widths(s, cB, f.useDates);
        for (int r = 1; r <= 56; ++r)
            s.setRowHeight(r, r == 1 ? kTitleH : kLineH);
        s.setPage(f.useDates ? 48 : 55);
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mktemplates [--if-missing] <folder>\n");
        return 2;
    }
    const QDir dir(args[0]);
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "mktemplates: cannot make %s\n", qPrintable(dir.path()));
        return 1;
    }
    const Form forms[] = {{"発注表S.xlsx", false, false},
                          {"発注表S2.xlsx", false, true},
                          {"発注表L.xlsx", true, false},
                          {"発注表L2.xlsx", true, true}};
    for (const Form& f : forms) {
        const QString path = dir.filePath(QString::fromUtf8(f.file));
        if (ifMissing && QFileInfo::exists(path)) continue;
        const QString tmp = path + QStringLiteral(".new");
        const QString err = makeForm(f).write(tmp);
        if (!err.isEmpty() || !(QFile::remove(path) || !QFileInfo::exists(path)) || !QFile::rename(tmp, path)) {
            QFile::remove(tmp);
            std::fprintf(stderr, "mktemplates: %s: %s\n", qPrintable(path), qPrintable(err));
            return 1;
        }
    }
    return 0;
}
