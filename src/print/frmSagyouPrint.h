#pragma once
// The kitchen's work-instruction sheet ("SAGYOUP") of one stored recipe on
// A3 upright paper. Everything printed is read from the database by SetID.
#include "print/PreviewWindow.h"

class frmSagyouPrint : public Print::PreviewWindow {
    Q_OBJECT
  public:
    explicit frmSagyouPrint(QWidget* parent = nullptr);

    // Draw the two boxes under the table (the right one holds the arranging
    // steps).
    void SetWaku(bool on) { waku_ = on; }
    // Builds the whole sheet of the recipe and shows it.
    void SetID(int recipeId);

  private:
    bool waku_ = false;
};
