/*
 * Fills an existing .xlsx by editing the XML of its first worksheet in memory and writing it back
 * into a copy of the file. open finds that sheet through workbook.xml and its relationships, loads
 * it with pugixml, reads the shared strings and the single-cell defined names, and indexes the
 * <row> nodes of <sheetData>. Impl holds that DOM, a map from row number to row node, and the
 * largest row and column seen; row() and cell() keep rows and cells in ascending order as they
 * create them. The edit calls change only the DOM, so they act on what the last open loaded. save
 * copies the template file to the target and replaces only the sheet entry inside the copy.
 */
#include "xlsx/Template.h"

#include "xlsx/Sheet.h"

#include <QFile>
#include <QRegularExpression>
#include <QVector>
#include <pugixml.hpp>
#include <cstring>
#include <zip.h>

namespace Xlsx {

std::optional<CellPos> ParseCellRef(const QString& ref) {
    // Accepts one to three upper-case letters and a row of 1 to 9999999, each with an optional
    // '$'; whitespace around the reference is trimmed first, and lower-case letters or ranges give
    // nullopt.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Z]{1,3})\\$?([1-9][0-9]{0,6})$"));
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    int col = 0;
    // Letters are read in bijective base 26: "AB" gives 1 * 26 + 2 = 28, and "Z" gives 26.
    for (const QChar ch : m.captured(1))
        col = col * 26 + (ch.unicode() - 'A' + 1);
    return CellPos{m.captured(2).toInt(), col};
}

namespace {

// Children of <worksheet> in the order the schema requires.
const char* const kSheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
    "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
    "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
    "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};

// Unknown names rank as the list's length, above every listed name, so childInOrder puts a listed
// element before the first unknown element it meets.
int orderOf(const char* name) {
    for (int i = 0; i < int(std::size(kSheetOrder)); ++i)
        if (std::strcmp(kSheetOrder[i], name) == 0) return i;
    return int(std::size(kSheetOrder));
}

// The child of that name, made at its schema place when missing.
pugi::xml_node childInOrder(pugi::xml_node parent, const char* name) {
    // An existing child is returned wherever it stands, even if it is out of schema order.
    if (pugi::xml_node n = parent.child(name)) return n;
    const int mine = orderOf(name);
    // Inserts before the first element sibling that the schema puts later. For example, asking for
    // "rowBreaks" in a sheet that has pageSetup and then drawing places it between those two. With
    // no later sibling the node goes last.
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && orderOf(n.name()) > mine) return parent.insert_child_before(name, n);
    return parent.append_child(name);
}

// Reads a whole archive entry by name. Returns false when the entry is missing, its stat or open
// fails, or fewer bytes arrive than its recorded size.
bool readEntry(zip_t* z, const char* name, std::string& out) {
    const zip_int64_t idx = zip_name_locate(z, name, 0);
    if (idx < 0) return false;
    zip_stat_t st;
    if (zip_stat_index(z, zip_uint64_t(idx), 0, &st) != 0) return false;
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(idx), 0);
    if (!f) return false;
    out.resize(st.size);
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return got == zip_int64_t(st.size);
}

// Serves both shared-string <si> and inline-string <is> nodes. Run formatting is dropped and only
// the characters are joined, in order.
QString nodeText(pugi::xml_node si) {
    // A plain <t> or the runs of a rich text.
    if (pugi::xml_node t = si.child("t")) return QString::fromUtf8(t.child_value());
    QString s;
    for (pugi::xml_node r = si.child("r"); r; r = r.next_sibling("r"))
        s += QString::fromUtf8(r.child("t").child_value());
    return s;
}

// Collects pugixml's output in memory so that save can hand the sheet to libzip as one buffer.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

struct Template::Impl {
    QString path;
    // Archive path of the first worksheet, found by open and used again by save to replace that
    // entry.
    std::string sheetEntry;
    pugi::xml_document sheet;
    pugi::xml_node data; // <sheetData>
    // Row number to its <row> node, so lookups and sorted insertion need no scan of sheetData.
    std::map<int, pugi::xml_node> rows;
    // Shared strings by index, in the order <c t="s"> cells refer to them.
    QVector<QString> shared;
    // Defined names that point at one cell of the first sheet.
    std::map<QString, CellPos> names;
    // Largest row and column ever read or created. save uses them to rewrite <dimension>. They
    // never shrink, even when clear empties cells.
    int maxRow = 0, maxCol = 0;

    pugi::xml_node row(int r, bool make) {
        auto it = rows.find(r);
        if (it != rows.end()) return it->second;
        if (!make) return {};
        auto next = rows.upper_bound(r);
        // A new row goes just before the next higher existing row, so the <row> elements stay in
        // ascending order.
        pugi::xml_node n = next == rows.end() ? data.append_child("row") : data.insert_child_before("row", next->second);
        n.append_attribute("r") = r;
        rows.emplace(r, n);
        maxRow = std::max(maxRow, r);
        return n;
    }

    static int colOf(pugi::xml_node c) {
        const auto p = ParseCellRef(QString::fromLatin1(c.attribute("r").value()));
        return p ? p->col : 0;
    }

    pugi::xml_node cell(int r, int col, bool make) {
        pugi::xml_node rn = row(r, make);
        if (!rn) return {};
        pugi::xml_node before;
        // Walks the cells in order and stops at the first one whose column exceeds col; that is
        // where a new cell is inserted, which keeps the columns ascending. A cell whose reference
        // cannot be parsed counts as column 0 and is passed over.
        for (pugi::xml_node c = rn.child("c"); c; c = c.next_sibling("c")) {
            const int cc = colOf(c);
            if (cc == col) return c;
            if (cc > col) {
                before = c;
                break;
            }
        }
        if (!make) return {};
        // A spans hint may no longer cover the new column, so it is dropped rather than
        // recomputed.
        rn.remove_attribute("spans");
        pugi::xml_node n = before ? rn.insert_child_before("c", before) : rn.append_child("c");
        n.append_attribute("r") = CellName(r, col).toLatin1().constData();
        maxCol = std::max(maxCol, col);
        return n;
    }

    // Removes every child (value, formula, inline string) and the type, but keeps attributes such
    // as s, so the cell keeps its style.
    static void clearValue(pugi::xml_node c) {
        while (pugi::xml_node ch = c.first_child())
            c.remove_child(ch);
        c.remove_attribute("t");
    }
};

Template::Template() : d_(std::make_unique<Impl>()) {}
Template::~Template() = default;

bool Template::open(const QString& path) {
    // A fresh Impl drops everything loaded by an earlier open before anything new is read.
    d_ = std::make_unique<Impl>();
    d_->path = path;
    int zerr = 0;
    // Opened read-only; the template is only ever read here, and save works on a copy.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zerr);
    if (!z) {
        error_ = QStringLiteral("テンプレートを開けません: %1").arg(path);
        return false;
    }
    // Discards the handle on every return path. Nothing was changed, so no close that writes is
    // needed.
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    std::string wbText, relsText, sheetText, sstText;
    pugi::xml_document wb, rels, sst;
    if (!readEntry(z, "xl/workbook.xml", wbText) || !wb.load_string(wbText.c_str()) ||
        !readEntry(z, "xl/_rels/workbook.xml.rels", relsText) || !rels.load_string(relsText.c_str())) {
        error_ = QStringLiteral("ブックの構成を読めません: %1").arg(path);
        return false;
    }
    // Only the first <sheet> is used. Its r:id is matched against the relationship Ids to find the
    // part that holds it.
    const pugi::xml_node firstSheet = wb.child("workbook").child("sheets").child("sheet");
    const QString sheetName = QString::fromUtf8(firstSheet.attribute("name").value());
    const char* rid = firstSheet.attribute("r:id").value();
    std::string target;
    for (pugi::xml_node r = rels.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
        if (std::strcmp(r.attribute("Id").value(), rid) == 0) target = r.attribute("Target").value();
    if (target.empty()) {
        error_ = QStringLiteral("最初のシートが見つかりません: %1").arg(path);
        return false;
    }
    // A target is relative to xl/ unless it starts with '/', which means the archive root. So
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
    // "xl/worksheets/sheet1.xml".
    d_->sheetEntry = target[0] == '/' ? target.substr(1) : "xl/" + target;
    if (!readEntry(z, d_->sheetEntry.c_str(), sheetText) ||
        !d_->sheet.load_string(sheetText.c_str(), pugi::parse_default | pugi::parse_declaration)) {
        error_ = QStringLiteral("シートを読めません: %1").arg(path);
        return false;
    }
    // A missing or unreadable sharedStrings part is no error; shared-string cells then read as "".
    if (readEntry(z, "xl/sharedStrings.xml", sstText) && sst.load_string(sstText.c_str()))
        for (pugi::xml_node si = sst.child("sst").child("si"); si; si = si.next_sibling("si"))
            d_->shared << nodeText(si);

    // Names of one cell on the first sheet (workbook-wide or local to it).
    for (pugi::xml_node n = wb.child("workbook").child("definedNames").child("definedName"); n;
         n = n.next_sibling("definedName")) {
        const pugi::xml_attribute local = n.attribute("localSheetId");
        // localSheetId counts sheets from 0, so only names local to the first sheet pass here,
        // along with names that have no localSheetId and so apply to the whole workbook.
        if (local && local.as_int() != 0) continue;
        const QString ref = QString::fromUtf8(n.child_value());
        // The last '!' splits the sheet from the cell. For example, 'Price List'!$C$4 gives sheet
        // Price List, with its quotes stripped, and cell C4. A range such as A1:B2 fails
        // ParseCellRef and is left out.
        const int bang = ref.lastIndexOf(QLatin1Char('!'));
        if (bang < 0) continue;
        QString sh = ref.left(bang);
        if (sh.startsWith(QLatin1Char('\'')) && sh.endsWith(QLatin1Char('\''))) sh = sh.mid(1, sh.size() - 2);
        if (sh != sheetName) continue;
        if (const auto p = ParseCellRef(ref.mid(bang + 1))) d_->names[QString::fromUtf8(n.attribute("name").value())] = *p;
    }

    // Creates <sheetData> at its schema place when the sheet has none, so later edits always have
    // a parent.
    d_->data = childInOrder(d_->sheet.child("worksheet"), "sheetData");
    for (pugi::xml_node r = d_->data.child("row"); r; r = r.next_sibling("row")) {
        // A row without an r attribute is indexed as row 0. When two rows share a number, emplace
        // keeps the first.
        const int rn = r.attribute("r").as_int();
        d_->rows.emplace(rn, r);
        d_->maxRow = std::max(d_->maxRow, rn);
        for (pugi::xml_node c = r.child("c"); c; c = c.next_sibling("c"))
            d_->maxCol = std::max(d_->maxCol, Impl::colOf(c));
    }
    // The error text is cleared only once the whole open has succeeded.
    error_.clear();
    return true;
}

std::optional<CellPos> Template::name(const QString& n) const {
    const auto it = d_->names.find(n);
    if (it == d_->names.end()) return std::nullopt;
    return it->second;
}

QString Template::text(int row, int col) const {
    pugi::xml_node c = d_->cell(row, col, false);
    if (!c) return QString();
    // Only string cells give text: "s" looks up the shared table, "inlineStr" joins its runs, and
    // "str" is a formula's cached string. Numbers, booleans and untyped cells give "", and so does
    // a shared index that is missing or out of range.
    const std::string t = c.attribute("t").value();
    if (t == "s") {
        const int i = c.child("v").text().as_int(-1);
        return i >= 0 && i < d_->shared.size() ? d_->shared[i] : QString();
    }
    if (t == "inlineStr") return nodeText(c.child("is"));
    if (t == "str") return QString::fromUtf8(c.child("v").child_value());
    return QString();
}

double Template::rowHeight(int row) const {
    pugi::xml_node r = d_->row(row, false);
    // as_double(0) also gives 0 when the row exists but has no ht.
    return r ? r.attribute("ht").as_double(0) : 0;
}

void Template::setText(int row, int col, const QString& text) {
    pugi::xml_node c = d_->cell(row, col, true);
    Impl::clearValue(c);
    // The row exists by now because cell() made it. Its spans hint is dropped even when the cell
    // was already there.
    d_->row(row, false).remove_attribute("spans");
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = c.append_child("is").append_child("t");
    // Keeps leading and trailing spaces of the text when the file is read back.
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());
}

void Template::clear(int r1, int c1, int r2, int c2) {
    // Visits only rows and cells that already exist, so nothing is created. Merges and row
    // attributes stay as they are.
    for (auto it = d_->rows.lower_bound(r1); it != d_->rows.end() && it->first <= r2; ++it)
        for (pugi::xml_node c = it->second.child("c"); c; c = c.next_sibling("c")) {
            const int col = Impl::colOf(c);
            if (col >= c1 && col <= c2) Impl::clearValue(c);
        }
}

void Template::copyPage(int lastRow, int lastCol, int destRow) {
    // Row r goes to r + shift while columns stay: with destRow 41, row 1 lands on 41 and row 40 on
    // 80.
    const int shift = destRow - 1;
    for (int r = 1; r <= lastRow; ++r) {
        pugi::xml_node src = d_->row(r, false);
        // A destination row whose source row is missing keeps whatever it already had.
        if (!src) continue;
        pugi::xml_node dst = d_->row(r + shift, true);
        dst.remove_attribute("spans");
        // Each listed attribute is replaced by the source's, or removed when the source lacks it,
        // so the copied row matches in style and height.
        for (const char* a : {"s", "customFormat", "ht", "customHeight", "hidden"}) {
            dst.remove_attribute(a);
            if (pugi::xml_attribute v = src.attribute(a)) dst.append_attribute(a) = v.value();
        }
        for (pugi::xml_node c = src.child("c"); c; c = c.next_sibling("c")) {
            const int col = Impl::colOf(c);
            if (col > lastCol) continue;
            // cell() finds or creates the target at its sorted place. The source cell is copied in
            // right before it and the target is then removed, so the copy takes its place with all
            // the source's attributes and children, including s.
            pugi::xml_node target = d_->cell(r + shift, col, true);
            pugi::xml_node copy = dst.insert_copy_before(c, target);
            dst.remove_child(target);
            // The copy still carries the source's reference, so it is rewritten to the new row.
            copy.attribute("r").set_value(CellName(r + shift, col).toLatin1().constData());
        }
    }
    // Merges that lie inside the page.
    pugi::xml_node ws = d_->sheet.child("worksheet");
    if (pugi::xml_node merges = ws.child("mergeCells")) {
        // Merges are collected first, so that the shifted ones appended below are not read back by
        // this loop.
        std::vector<std::pair<CellPos, CellPos>> add;
        for (pugi::xml_node m = merges.child("mergeCell"); m; m = m.next_sibling("mergeCell")) {
            const QStringList parts = QString::fromLatin1(m.attribute("ref").value()).split(QLatin1Char(':'));
            if (parts.size() != 2) continue;
            const auto a = ParseCellRef(parts[0]), b = ParseCellRef(parts[1]);
            // A merge is taken when its bottom-right corner lies within lastRow and lastCol.
            if (a && b && b->row <= lastRow && b->col <= lastCol) add.push_back({*a, *b});
        }
        for (const auto& [a, b] : add) {
            const QString ref = CellName(a.row + shift, a.col) + QLatin1Char(':') + CellName(b.row + shift, b.col);
            merges.append_child("mergeCell").append_attribute("ref") = ref.toLatin1().constData();
        }
        // count is recomputed from the children now present.
        merges.attribute("count").set_value(int(std::distance(merges.children("mergeCell").begin(),
                                                              merges.children("mergeCell").end())));
    }
}

void Template::setRowHeight(int row, double points) {
    pugi::xml_node r = d_->row(row, true);
    r.remove_attribute("ht");
    r.remove_attribute("customHeight");
    // Zero or a negative height leaves the row without its own height. The row is created either
    // way.
    if (points > 0) {
        r.append_attribute("ht") = points;
        r.append_attribute("customHeight") = 1;
    }
}

void Template::addRowBreak(int row) {
    pugi::xml_node rb = childInOrder(d_->sheet.child("worksheet"), "rowBreaks");
    pugi::xml_node b = rb.append_child("brk");
    // id is the last row above the break, counting from 1, so a break before row 41 gets id 40.
    // Each call adds one more <brk>; the same row is not checked for.
    b.append_attribute("id") = row - 1;
    b.append_attribute("max") = 16383;
    b.append_attribute("man") = 1;
    const int n = int(std::distance(rb.children("brk").begin(), rb.children("brk").end()));
    rb.remove_attribute("count");
    rb.remove_attribute("manualBreakCount");
    // Both counts are rewritten from the number of <brk> children.
    rb.append_attribute("count") = n;
    rb.append_attribute("manualBreakCount") = n;
}

bool Template::save(const QString& path) {
    pugi::xml_node ws = d_->sheet.child("worksheet");
    // Rewritten from A1 to the largest row and column seen, so maxRow 80 with maxCol 10 gives
    // "A1:J80". It is left as it was while either one is 0.
    if (d_->maxRow > 0 && d_->maxCol > 0) {
        pugi::xml_node dim = childInOrder(ws, "dimension");
        dim.remove_attribute("ref");
        dim.append_attribute("ref") = (QStringLiteral("A1:") + CellName(d_->maxRow, d_->maxCol)).toLatin1().constData();
    }
    StringWriter w;
    d_->sheet.save(w, "", pugi::format_raw | pugi::format_no_declaration);

    // QFile::copy does not overwrite, so any file already at path is removed first.
    QFile::remove(path);
    if (!QFile::copy(d_->path, path)) {
        error_ = QStringLiteral("ファイルを書けません: %1").arg(path);
        return false;
    }
    // Owner read and write are set so that libzip can rewrite the copy whatever mode it came with.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int zerr = 0;
    // Flags 0 opens the existing copy without creating or truncating it.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &zerr);
    if (!z) {
        error_ = QStringLiteral("ファイルを書けません: %1").arg(path);
        return false;
    }
    // The buffer stays alive until zip_close has written it.
    const zip_int64_t idx = zip_name_locate(z, d_->sheetEntry.c_str(), 0);
    // freep 0 leaves the buffer owned by w, which lives until save returns.
    zip_source_t* src = zip_source_buffer(z, w.out.data(), w.out.size(), 0);
    bool ok = idx >= 0 && src && zip_file_replace(z, zip_uint64_t(idx), src, 0) == 0;
    // A source that zip_file_replace did not take over is still the caller's to free.
    if (!ok && src) zip_source_free(src);
    // Level 9 costs several times the time of 6 for hardly a smaller file.
    ok = ok && zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 6) == 0;
    if (!ok) {
        // On any failure the half-made copy is removed, so no unfinished file stays at path.
        error_ = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(path);
        return false;
    }
    // zip_close writes the archive. Entries other than the sheet come over unchanged from the
    // template copy.
    if (zip_close(z) != 0) {
        error_ = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace Xlsx
