#pragma once
// An editor dialog whose 閉じる button, Esc and close box all ask before
// throwing edits away (isModified() says whether there are any; a cell still
// being typed in counts too), and whose
// placement is kept under placeKey. A subclass connects its 閉じる button to
// onCancel, closes after a save with acceptSaved, and overrides discarded()
// for what a close without saving leaves for the opener.
#include "ui/common/PlacedDialog.h"

#include <QString>

class QCloseEvent;

class GuardedDialog : public PlacedDialog {
    Q_OBJECT
  public:
    GuardedDialog(const QString& placeKey, QWidget* parent = nullptr);

    // True when closing would lose something.
    virtual bool isModified() const = 0;

  public slots:
    void reject() override;
    void done(int r) override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    // The 閉じる button: asks when something is modified, then rejects.
    void onCancel();
    // True when nothing is modified or the user agrees to discard it.
    bool confirmDiscard();
    // Called when the user closes without saving, before the window hides.
    virtual void discarded() {}
    // Closes with Accepted after a save, asking nothing.
    void acceptSaved();

  private:
    bool cellTyped() const;
    bool closing_ = false;
};
