#pragma once
// The dish master list ("KLPPV"), A4 portrait: a table per main dish class on
// a page of its own, four columns laid out by "kpl1.fmt".
#include "print/ListPrev.h"

class frmKLPrev : public Print::ListPrevWindow {
    Q_OBJECT
  public:
    explicit frmKLPrev(QWidget* parent = nullptr);

    // md is not used.
    bool Setup(int md) override;
    void DrawTbl(int idx) override;
};
