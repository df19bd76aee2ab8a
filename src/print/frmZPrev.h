#pragma once
// The ingredient master list ("ZPPV"), A3 landscape: master data ("基本",
// "zp1.fmt", a table per food group on a page of its own) or nutrients
// ("栄養", "zp2.fmt", one table over every chosen group).
#include "print/ListPrev.h"

#include <QHash>

class frmZPrev : public Print::ListPrevWindow {
    Q_OBJECT
  public:
    explicit frmZPrev(QWidget* parent = nullptr);

    bool Setup(int md) override;
    void DrawTbl(int idx) override;

    // The text shortened from its end until it is narrower than the width
    // (twips) less one "亜" in the document's font (at least 1 twip).
    QString FitStr(const QString& text, int widthTwips);
    // "name:larger name", "name" or "" for a unit code.
    static QString UnitText(int code);

    int ListType() const { return listType_; }

  private:
    void StartTbl(const QString& groupName);
    QString supplier(int id);

    int listType_ = 0;
    bool tableStarted_ = false;
    QHash<int, QString> suppliers_; // names read for this document
};
