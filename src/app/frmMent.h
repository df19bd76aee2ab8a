#pragma once
// The settings window: settings of the settings file that are not network
// settings, the editors of the classification tables, summary groups and
// network settings, and backup and restore of the database. Whenever it
// closes it stores its fields and rewrites the settings file.
#include <QDialog>
#include <QVector>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;
class clsExtTexts;

class frmMent : public QDialog {
    Q_OBJECT
  public:
    explicit frmMent(QWidget* parent = nullptr);
    ~frmMent() override;

    QComboBox* comboFont = nullptr;
    QLineEdit* txtZei = nullptr;
    QLineEdit* txtHost = nullptr;
    QLineEdit* txtID = nullptr;
    QLineEdit* txtPass = nullptr;
    QLineEdit* txtShijo = nullptr;
    QVector<QRadioButton*> optKSel;
    QLineEdit* txtKW = nullptr;
    QLineEdit* txtKN = nullptr;
    QLineEdit* txtKama = nullptr;
    QLineEdit* txtBackup = nullptr;
    QLabel* lblFontLoading = nullptr;
    QLabel* Label2 = nullptr;
    QVector<QLabel*> Label1;

    QPushButton *cmdFontTest, *cmdClose, *cmdRecipeBun, *cmdTani, *cmdDisBun2, *cmdDisBun, *cmdZaiBun2,
        *cmdZaiBun, *cmdSeasn, *cmdCuisine, *cmdSiire, *cmdGohan, *cmdAgi, *cmdSheet, *cmdMiso, *cmdNet,
        *cmdBackup, *cmdRestore, *cmdKotei, *cmdMemo2W, *cmdOpt, *Command1, *cmdGzip, *cmdSqlSvr, *cmdGzipWin;

    // Fills the font list once (the first time the window shows).
    void FillFontList();

  public slots:
    void done(int r) override;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void storeSettings();
    void openCodeTable(int kind);
    void openSummaryGroup(int group);

    std::unique_ptr<clsExtTexts> texts_;
    bool stored_ = false;
    QString zeiShown_; // the tax box as loaded
};
