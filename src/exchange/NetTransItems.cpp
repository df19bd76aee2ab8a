/*
 * Keeps the upload's transfer items as one ordered list that every method reads or edits by
 * position. Add and SetNdt append at the end, and the setters and Renumber change dates in place,
 * so positions from Positions survive appends but not Del or Clear.
 */
#include "exchange/NetTransItems.h"

bool NetTransItems::Add(int kind, const QDate& today) {
    if (count() >= kAddLimit) return false;
    items_.push_back({kind, today, today.addDays(14)});
    return true;
}

void NetTransItems::Del(int index) {
    // An index outside the list is ignored, here and in SetSrc and SetDst.
    if (index >= 0 && index < count()) items_.removeAt(index);
}

bool NetTransItems::SetNdt(int kind, const QDate& dt) {
    // Appending here is allowed up to kMax, one item more than Add allows.
    if (count() >= kMax) return false;
    items_.push_back({kind, dt, dt.addMonths(1)});
    return true;
}

void NetTransItems::SetSrc(int index, const QDate& d) {
    if (index >= 0 && index < count()) items_[index].SrcDate = d;
}

void NetTransItems::SetDst(int index, const QDate& d) {
    if (index >= 0 && index < count()) items_[index].DstDate = d;
}

void NetTransItems::Renumber(const QDate& first) {
    QDate d = first;
    for (int i = 0; i < count(); ++i) {
        // Example: when the first date is a Saturday, the second item gets the following Monday,
        // since the Sunday is skipped.
        if (i > 0) {
            d = d.addDays(1);
            if (d.dayOfWeek() == Qt::Sunday) d = d.addDays(1);
        }
        items_[i].DstDate = d;
    }
}

QVector<int> NetTransItems::Positions(int kind) const {
    QVector<int> out;
    for (int i = 0; i < count(); ++i)
        if (items_[i].KIND == kind) out.push_back(i);
    return out;
}

QString NetTransItems::LineText(int index) const {
    // The index must be in range; unlike Del and the setters, nothing checks it here.
    const auto& it = items_.at(index);
    return GetDateText(it.SrcDate) + QStringLiteral(" --> ") + GetDateText(it.DstDate);
}

QString NetTransItems::GetDateText(const QDate& d) {
    static const QString days[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                   QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                   QStringLiteral("日")};
    if (!d.isValid()) return QString();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one into the table.
    return d.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char('(') + days[d.dayOfWeek() - 1] + QLatin1Char(')');
}

bool NetTransItems::ChkDstDate() const {
    for (int i = 0; i < count(); ++i)
        for (int j = i + 1; j < count(); ++j)
            if (items_[i].KIND == items_[j].KIND && items_[i].DstDate == items_[j].DstDate) return true;
    return false;
}

bool NetTransItems::ChkSrcDate() const {
    for (int i = 0; i < count(); ++i)
        for (int j = i + 1; j < count(); ++j)
            if (items_[i].KIND == items_[j].KIND && items_[i].SrcDate == items_[j].SrcDate) return true;
    return false;
}
