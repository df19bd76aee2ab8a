#pragma once
// "イラスト編集": fetches a dish picture from a scanner or the clipboard, or
// clears it. The opener puts a copy of its picture into LEAD1, exec()s the
// tool, takes LEAD1's picture back when Tag is not "0", then empties LEAD1.
#include <QDialog>
#include <QString>

class QPushButton;
class PictureHolder;

class frmIllust : public QDialog {
    Q_OBJECT
  public:
    explicit frmIllust(QWidget* parent = nullptr);

    QString Tag = QStringLiteral("0"); // "1" 登録, "0" 取り消し or the close box

    // Commands (the buttons' clicks).
    void Scan();
    void ScanSelect();
    void Paste();
    void ClearPicture();
    void Cancel();
    void Register();

    PictureHolder* LEAD1 = nullptr;
    QPushButton *cmdScan = nullptr, *cmdClip = nullptr, *cmdClear = nullptr, *cmdScanSelect = nullptr;
    QPushButton *cmdCancel = nullptr, *cmdOk = nullptr;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
};
