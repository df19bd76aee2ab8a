#pragma once
// A window whose placement is kept under its key in "WINPOS". The place is
// taken whenever the window is hidden, however that happens (its own
// button, the close box, Esc, done()), while it is still shown: once hidden
// its frame is no longer known and the place read then comes back shifted.
// A window destroyed while shown saves too. Shown again, it comes back
// where it was left.
#include <QDialog>
#include <QRect>
#include <QString>

class PlacedDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PlacedDialog(const QString& placeKey, QWidget* parent = nullptr);
    ~PlacedDialog() override;
    void setVisible(bool visible) override;

  protected:
    // Places the window as it was last left.
    void loadPlacement();

  private:
    QString placeKey_;
    QRect left_; // the inner area when last hidden
};
