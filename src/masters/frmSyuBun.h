#pragma once
// Settings of one summary group: which food groups belong to it, and its
// display colour. Load, SetMode, exec(); the window closes itself.
#include <QDialog>
#include <QString>
#include <QVector>

class QListWidget;
class QPushButton;
class QLabel;

namespace basSyuBun {
// Member food groups (ZKIND2 IDs) of a summary group, as stored.
QVector<int> LoadMembers(int group);
// The group's colour; the window-text colour when none is stored.
int LoadColor(int group);
// Rewrites the group's table and its colour row in one transaction.
void Save(int group, const QVector<int>& members, int color);
} // namespace basSyuBun

class frmSyuBun : public QDialog {
    Q_OBJECT
  public:
    explicit frmSyuBun(QWidget* parent = nullptr);
    ~frmSyuBun() override;

    void SetMode(int md);
    static int GetColorID(int md) { return md >= 0 && md <= 3 ? md + 1 : 0; }

    QListWidget* listSrc = nullptr;
    QListWidget* listBun = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdColor = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOk = nullptr;

    int color() const { return color_; }
    bool changed() const { return changed_; }

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    struct Entry {
        QString text;
        int id = 0;
        bool member = false;
    };
    void ShowLists();
    void moveSelected(QListWidget* from, bool toMember);
    void chooseColor();
    void save();
    bool okToClose();

    int md_ = 0;
    QVector<Entry> groups_;
    int color_ = 0;
    bool changed_ = false;
    bool closing_ = false;
    QLabel* lblSrc_ = nullptr;
    QLabel* lblBun_ = nullptr;
};
