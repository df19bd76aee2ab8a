/*
 * Book reads the whole archive into memory in its constructor, then load() finds the first sheet
 * through workbook.xml and its relationships and parses that sheet and styles.xml once. Shared
 * strings, custom number formats and defined names are copied into Qt containers at that point, so
 * every accessor afterwards only walks parsed documents. Cell queries go through cell(), which
 * uses rowNode(); a missing row or cell gives a null pugi node, and queries on it read as "" or 0
 * rather than failing. Tests should check ok() first, because sheetXml() uses map::at and throws
 * when no sheet was found.
 */
#pragma once
// Reads a written .xlsx back for tests: the first worksheet's cells (value,
// type, formula, style), its row heights, merges and breaks, the defined
// names, and checks that the zip opens and the sheet's parts are in schema
// order. Unzips with libzip, parses with pugixml.
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <zip.h>

namespace XlsxRead {

// Filled by Book::style(); an empty string means the attribute was absent in styles.xml.
struct CellStyle {
    QString numFmt; // format code; "General" for id 0
    QString align;  // "" = general
    QString border[4]; // left, top, right, bottom: "", "thin", "double"
};

class Book {
  public:
    // Every entry must open and read in full; one short read stops the loop, closes the archive
    // and leaves ok_ false with entries_ partly filled.
    explicit Book(const QString& path) {
        int err = 0;
        zip_t* z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &err);
        if (!z) return;
        const zip_int64_t n = zip_get_num_entries(z, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_index(z, i, 0, &st);
            zip_file_t* f = zip_fopen_index(z, i, 0);
            // Sized from the entry's uncompressed size, so one zip_fread must return exactly that
            // many bytes.
            std::string data(st.size, '\0');
            if (!f || zip_fread(f, data.data(), st.size) != zip_int64_t(st.size)) {
                if (f) zip_fclose(f);
                zip_discard(z);
                return;
            }
            zip_fclose(f);
            entries_[st.name] = data;
        }
        zip_discard(z);
        ok_ = load();
    }
    bool ok() const { return ok_; }
    const std::map<std::string, std::string>& entries() const { return entries_; }
    // Throws std::out_of_range when load() found no sheet path among the entries.
    const std::string& sheetXml() const { return entries_.at(sheetPath_); }

    QString value(const QString& ref) const {
        pugi::xml_node c = cell(ref);
        const std::string t = c.attribute("t").value();
        // A shared-string index past the end of sst_ gives an empty QString, because QList::value
        // returns a default value.
        if (t == "s") return sst_.value(c.child("v").text().as_int());
        if (t == "inlineStr") return QString::fromUtf8(c.child("is").child("t").child_value());
        return QString::fromUtf8(c.child("v").child_value());
    }
    QString type(const QString& ref) const { return QString::fromLatin1(cell(ref).attribute("t").value()); }
    QString formula(const QString& ref) const { return QString::fromUtf8(cell(ref).child("f").child_value()); }
    bool exists(const QString& ref) const { return bool(cell(ref)); }
    CellStyle style(const QString& ref) const {
        CellStyle s;
        pugi::xml_node c = cell(ref);
        // A cell without an s attribute uses xf 0; nth() then takes the xf-th <xf> under cellXfs.
        const int xf = c.attribute("s").as_int(0);
        pugi::xml_node x = nth(styles_.child("styleSheet").child("cellXfs"), "xf", xf);
        const int fmt = x.attribute("numFmtId").as_int(0);
        static const QMap<int, QString> builtIn = {{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                                   {2, QStringLiteral("0.00")},    {3, QStringLiteral("#,##0")},
                                                   {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},
                                                   {10, QStringLiteral("0.00%")},  {49, QStringLiteral("@")}};
        // Custom formats from numFmts override the built-in table; an id found in neither gives
        // "".
        s.numFmt = numFmts_.contains(fmt) ? numFmts_.value(fmt) : builtIn.value(fmt);
        s.align = QString::fromLatin1(x.child("alignment").attribute("horizontal").value());
        pugi::xml_node b = nth(styles_.child("styleSheet").child("borders"), "border", x.attribute("borderId").as_int(0));
        const char* sides[4] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i)
            s.border[i] = QString::fromLatin1(b.child(sides[i]).attribute("style").value());
        return s;
    }
    double rowHeight(int row) const { return rowNode(row).attribute("ht").as_double(0); }
    bool rowHasSpans(int row) const { return bool(rowNode(row).attribute("spans")); }
    QStringList merges() const {
        QStringList m;
        for (pugi::xml_node n : sheet_.child("worksheet").child("mergeCells").children("mergeCell"))
            m << QString::fromLatin1(n.attribute("ref").value());
        return m;
    }
    // Rows before which a manual break stands.
    QList<int> rowBreaks() const {
        QList<int> b;
        for (pugi::xml_node n : sheet_.child("worksheet").child("rowBreaks").children("brk"))
            b << n.attribute("id").as_int() + 1;
        return b;
    }
    const QMap<QString, QString>& names() const { return names_; }
    double colWidth(int col) const {
        for (pugi::xml_node c : sheet_.child("worksheet").child("cols").children("col"))
            if (c.attribute("min").as_int() <= col && col <= c.attribute("max").as_int()) return c.attribute("width").as_double();
        return 0;
    }
    // Sheet parts in schema order, rows and cells ascending, XML declaration kept.
    QString orderFault() const {
        static const char* order[] = {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData",
                                      "sheetProtection", "autoFilter", "mergeCells", "conditionalFormatting",
                                      "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup",
                                      "headerFooter", "rowBreaks", "colBreaks", "drawing", "legacyDrawing",
                                      "tableParts", "extLst"};
        // rfind at position 0 is a starts-with test on the raw sheet text.
        if (sheetXml().rfind("<?xml", 0) != 0) return QStringLiteral("no XML declaration");
        int last = -1;
        for (pugi::xml_node n : sheet_.child("worksheet").children()) {
            int i = 0;
            // A name missing from the list ends with i equal to the list's size, which ranks it
            // after extLst.
            while (i < int(std::size(order)) && std::strcmp(order[i], n.name()) != 0)
                ++i;
            // Equal ranks fail as well, so a repeated element counts as a fault, as does any known
            // element that follows an unknown one.
            if (i <= last) return QStringLiteral("out of order: %1").arg(QString::fromLatin1(n.name()));
            last = i;
        }
        int prevRow = 0;
        for (pugi::xml_node r : sheet_.child("worksheet").child("sheetData").children("row")) {
            // A row without r reads as 0 and fails against the starting prevRow of 0.
            const int rn = r.attribute("r").as_int();
            if (rn <= prevRow) return QStringLiteral("row %1 after %2").arg(rn).arg(prevRow);
            prevRow = rn;
            int prevCol = 0;
            for (pugi::xml_node c : r.children("c")) {
                const int col = colOf(QString::fromLatin1(c.attribute("r").value()));
                if (col <= prevCol) return QStringLiteral("cell %1 out of order").arg(c.attribute("r").value());
                prevCol = col;
            }
        }
        return QString();
    }

    // Base-26 with A=1, stopping at the first non-capital: "AB12" gives 1*26+2 = 28; a ref
    // starting with a digit gives 0.
    static int colOf(const QString& ref) {
        int col = 0;
        for (const QChar ch : ref) {
            if (!ch.isUpper()) break;
            col = col * 26 + (ch.unicode() - 'A' + 1);
        }
        return col;
    }

  private:
    // Returns the i-th child with this name, or a null node when there are fewer; a negative i
    // returns the first.
    static pugi::xml_node nth(pugi::xml_node parent, const char* name, int i) {
        pugi::xml_node n = parent.child(name);
        while (n && i-- > 0)
            n = n.next_sibling(name);
        return n;
    }
    // Linear scan by the r attribute, since rows may be sparse and need not start at 1.
    pugi::xml_node rowNode(int row) const {
        for (pugi::xml_node r : sheet_.child("worksheet").child("sheetData").children("row"))
            if (r.attribute("r").as_int() == row) return r;
        return {};
    }
    pugi::xml_node cell(const QString& ref) const {
        static const QRegularExpression re(QStringLiteral("^[A-Z]+([0-9]+)$"));
        // A ref that does not match the pattern captures nothing; toInt gives 0, and row 0 is
        // never found.
        const int row = re.match(ref).captured(1).toInt();
        for (pugi::xml_node c : rowNode(row).children("c"))
            if (QString::fromLatin1(c.attribute("r").value()) == ref) return c;
        return {};
    }
    bool parse(const std::string& name, pugi::xml_document& doc) const {
        const auto it = entries_.find(name);
        // load_string's result converts to true only when parsing succeeded.
        return it != entries_.end() && doc.load_string(it->second.c_str());
    }
    bool load() {
        pugi::xml_document wb, rels, sst;
        if (!parse("xl/workbook.xml", wb) || !parse("xl/_rels/workbook.xml.rels", rels)) return false;
        // Only the first <sheet> is followed; its id is read from the literal r:id attribute.
        const char* rid = wb.child("workbook").child("sheets").child("sheet").attribute("r:id").value();
        for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
            if (std::strcmp(r.attribute("Id").value(), rid) == 0) sheetPath_ = std::string("xl/") + r.attribute("Target").value();
        if (!parse(sheetPath_, sheet_) || !parse("xl/styles.xml", styles_)) return false;
        // sharedStrings.xml is optional. Only a <t> directly under <si> is read, so strings made
        // of runs come back empty.
        if (parse("xl/sharedStrings.xml", sst))
            for (pugi::xml_node si : sst.child("sst").children("si"))
                sst_ << QString::fromUtf8(si.child("t").child_value());
        for (pugi::xml_node f : styles_.child("styleSheet").child("numFmts").children("numFmt"))
            numFmts_[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
        for (pugi::xml_node n : wb.child("workbook").child("definedNames").children("definedName"))
            names_[QString::fromUtf8(n.attribute("name").value())] = QString::fromUtf8(n.child_value());
        return true;
    }

    bool ok_ = false;
    std::map<std::string, std::string> entries_;
    std::string sheetPath_;
    pugi::xml_document sheet_, styles_;
    // Kept in file order, so a cell's index into the shared strings matches its position here.
    QStringList sst_;
    QMap<int, QString> numFmts_;
    QMap<QString, QString> names_;
};

} // namespace XlsxRead
