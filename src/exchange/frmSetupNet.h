#pragma once
// The exchange server's account, the store number and the store's renaming
// table of received recipe kinds. Settings change in memory only; the
// settings window writes the file when it closes.
#include <QDialog>
#include <memory>

class QLineEdit;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QGroupBox;
class clsExtTexts;

class frmSetupNet : public QDialog {
    Q_OBJECT
  public:
    explicit frmSetupNet(QWidget* parent = nullptr);
    ~frmSetupNet() override;

    QLineEdit* txtHost = nullptr;
    QLineEdit* txtID = nullptr;
    QLineEdit* txtPass = nullptr;
    QCheckBox* chkPassive = nullptr;
    QLineEdit* txtMpl = nullptr;
    QLabel* lblMpl = nullptr;
    QLineEdit* txtTHost = nullptr;
    QLineEdit* txtTID = nullptr;
    QLineEdit* txtTPass = nullptr;
    // Renaming table: rows 0..9 stand for rows 1..10; columns 0..2 hold the
    // new name, the logo path (hidden) and the short name.
    QTableWidget* VSFlexGrid1 = nullptr;
    QPushButton* cmdLogo = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* lblMiseNo = nullptr;
    QLineEdit* txtMiseNo = nullptr;
    QGroupBox* fraRename = nullptr;
    QGroupBox* fraTest = nullptr;

    static constexpr int kRows = 10;
    // The price multiplier of the head office's upload: 0 to 100 times.
    static constexpr double kMplMax = 100;
    // The store number, as the transfer file's name carries it.
    static constexpr int kMiseNoMax = 99999;
    enum Col { ColName = 0, ColLogo = 1, ColName2 = 2 };

  private:
    void LoadRnmchg();
    void onOk();
    void onLogo();
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);

    // The multiplier and the store number: read whole, refused with the range.
    std::unique_ptr<clsExtTexts> texts_;
};
