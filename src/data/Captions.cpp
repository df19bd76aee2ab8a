/*
 * Maps a database table and column name to the Japanese caption the screens show for it. all()
 * builds the entry list once, on its first call, as a function-local static that later calls
 * return unchanged. of() scans that list for the pair, ignoring case in both names, and converts
 * the matching UTF-8 caption to a QString. A column name such as NAME occurs under several tables
 * and is told apart only by the table, so callers must pass both names.
 */
#include "data/Captions.h"

namespace Captions {

const std::vector<Entry>& all() {
    // Each entry holds table, column and caption as narrow literals; the captions are UTF-8 and
    // the names are plain ASCII, as of() expects.
    static const std::vector<Entry> entries = {
        // Ingredient editor; its nutrient grid by the grid's headers.
        {"ZMASTER", "NAME", "材料名"},
        {"ZMASTER", "PNAME", "印刷材料名"},
        {"ZMASTER", "KIKAKU", "規格"},
        {"ZMASTER", "MAKER", "メーカー"},
        {"ZMASTER", "KTANKA", "価格"},
        {"ZMASTER", "KTANI", "単位"},
        {"ZMASTER", "CODE", "食品コード"},
        {"ZMASTER", "SCODE", "市況コード"},
        {"ZMASTER", "HAKI", "廃棄率"},
        {"ZMASTER", "TBL", "改訂"},
        {"ZMASTER", "KAKAKUW", "指定量"},
        {"ZMASTER", "IRI", "入り数"},
        {"ZMASTER", "NAIYOU", "内容量"},
        {"ZMASTER", "SOURYOU", "総量"},
        {"ZMASTER", "TW", "単位重量"},
        {"ZMASTER", "KAKAKU", "単価"},
        {"ZMASTER", "SIKYOU", "市況価格"},
        {"ZMASTER", "FUE", "増え率"},
        {"ZMASTER", "BUDOM", "歩留り"},
        {"ZMASTER", "CAL", "カロリー"},
        {"ZMASTER", "PROT", "蛋白質"},
        {"ZMASTER", "OIL", "脂質"},
        {"ZMASTER", "HC", "炭水化物"},
        {"ZMASTER", "Na", "ナトリウム"},
        {"ZMASTER", "Ka", "カリウム"},
        {"ZMASTER", "Ca", "カルシウム"},
        {"ZMASTER", "P", "リン"},
        {"ZMASTER", "Fe", "鉄"},
        {"ZMASTER", "VA", "V.A"},
        {"ZMASTER", "VD", "V.D"},
        {"ZMASTER", "VB1", "V.B1"},
        {"ZMASTER", "VB2", "V.B2"},
        {"ZMASTER", "VC", "V.C"},
        {"ZMASTER", "COL", "コレステロール"},
        {"ZMASTER", "Fb", "食物繊維"},
        {"ZMASTER", "NaCl", "食塩"},
        // Supplier editor.
        {"SMASTER", "NAME", "仕入先名"},
        {"SMASTER", "TEL", "電話"},
        {"SMASTER", "FAX", "FAX"},
        {"SMASTER", "ADR", "住所"},
        {"SMASTER", "TANTOU", "担当者"},
        // Dish editor and its page of cooking texts.
        {"KMASTER", "NAME", "献立名"},
        {"KMASTER", "PNAME", "印刷献立名"},
        {"KMASTER", "KNO", "No."},
        {"KMASTER", "QNIN", "人数"},
        {"KMASTER", "QWEI", "重量"},
        {"KMASTER", "QKK", "価格"},
        {"KMASTER", "SHIKOMI", "仕込み"},
        {"KMASTER", "TOUJITSU", "当日調理"},
        {"KMASTER", "MAKE", "作り方"},
        {"KMASTER", "DEKI", "出来上り"},
        {"KMASTER", "ADV", "アドバイス"},
        {"KMASTER", "COMBI", "組み合せ"},
        {"KMASTER", "WPP", "分量"},
        {"KMASTER", "NPR", "パット"},
        // Recipe editor, its grade box, the work instructions and today's memo.
        {"RECIPE", "NAME", "レシピ名"},
        {"RECIPE", "QT", "食数"},
        {"RECIPE", "QT2", "販売食数"},
        {"RECIPE", "MEMOTX", "メモ"},
        {"RECIPE", "TANTOU", "担当"},
        {"RECIPE", "FTTL1", "タイトル 1"},
        {"RECIPE", "FTTL2", "タイトル 2"},
        {"RECIPE", "TEJUN", "盛付手順"},
        {"DISHORA", "SZNAME", "献立名"},
        {"ZAIRYOU", "KIKAKU", "規格"},
        {"ZAIRYOU", "KTANKA", "価格"},
        {"ZAIRYOU", "KTANI", "単位"},
        {"ZAIRYOU", "MAKER", "メーカー"},
        {"ZAIRYOU", "SHIYOU", "使用量"},
        {"ZAIRYOU", "TMQTS", "発注量"},
        {"ZAIRYOU", "SKSJ", "仕込指示"},
        {"ZAIRYOU", "BASYOC", "冷蔵"},
        {"ZAIRYOU", "BASYOI", "冷凍"},
        {"ZAIRYOU", "BASYO", "常温"},
        {"ZAIRYOU", "SKM", "仕込"},
        {"ZAIRYOU", "ZAIKO", "在庫数"},
        // Code-table editor: each table by its column's header.
        {"ZKIND", "DTV", "材料種別"},
        {"ZKIND2", "DTV", "材料大分類"},
        {"KKIND", "DTV", "献立種別"},
        {"KKIND2", "DTV", "献立大分類"},
        {"KKIND2", "PRFX", "献立大分類の「:」より前"},
        {"TKIND", "DTV", "単位種別"},
        {"RKIND", "DTV", "レシピ種別"},
        {"RKIND", "NAME2", "略称"},
        {"RKIND", "PIC", "ロゴ"},
        {"SKIND", "DTV", "仕入先分類"},
        {"S4KIND", "DTV", "季節区分"},
        {"CUKIND", "DTV", "料理区分"},
        // Network settings: the renaming table.
        {"RNMCHG", "VV", "変換後の名前"},
        {"RNMCHG", "NAME2", "略称"},
        {"RNMCHG", "LOGO", "ロゴ"},
        // Calendar message editor.
        {"SYSMEMO", "MSGMEMO", "半月画面のメッセージ"},
    };
    return entries;
}

QString of(const QString& table, const QString& column) {
    // A linear scan, where the first match wins. For example, of("zmaster", "na") matches
    // {"ZMASTER", "Na"} and returns "ナトリウム".
    for (const Entry& e : all())
        if (table.compare(QLatin1String(e.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(e.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(e.caption);
    // An unknown table or column gives an empty string rather than the column name.
    return QString();
}

} // namespace Captions
