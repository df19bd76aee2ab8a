#pragma once
// The supplier editor: one SMASTER row with its food-group links (SMBUN).
// The opener creates it, calls setBunrui (new supplier) or setCurCode
// (existing one), exec()s it and reads CurCode (-1: not saved).
#include "ui/common/GuardedDialog.h"

#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class clsExtTexts;

namespace basSiire {

struct SiireRow {
    QString NAME, TEL, FAX, ADR, TANTOU;
};

std::optional<SiireRow> Load(int id);
// Food groups (SMBUN.BUN) linked to the supplier, Nulls left out.
QVector<int> Links(int id);
// True when a supplier other than exceptId (-1: any) has the name.
bool NameTaken(const QString& name, int exceptId);
// The first column whose text does not fit, or nullopt; width gives its size.
std::optional<QString> TooLong(const SiireRow& r, int& width);
// Writes the row over curCode (a new row when curCode is -1 or has no row)
// and its links afresh, in one transaction. Returns the supplier's ID.
int Save(const SiireRow& r, int curCode, const QVector<int>& groups);

} // namespace basSiire

class frmSiire : public GuardedDialog {
    Q_OBJECT
  public:
    explicit frmSiire(QWidget* parent = nullptr);
    ~frmSiire() override;

    // `Bunrui`: ticks only the food group of a new item.
    void setBunrui(int classId);
    // Loads supplier id and enables 上書登録.
    void setCurCode(int id);
    // After exec(): saved id, or -1.
    int CurCode() const { return curCode_; }

    bool isModified() const override;
    // Identifiers of the ticked food groups, top down.
    QVector<int> checkedGroups() const;

    QLineEdit *txtName = nullptr, *txtTel = nullptr, *txtFax = nullptr, *txtAdr = nullptr,
              *txtTantou = nullptr;
    QPushButton* cmdSelAll = nullptr;
    QListWidget* lstKind = nullptr;
    QPushButton *cmdAddNew = nullptr, *cmdRegist = nullptr, *cmdCancel = nullptr;

  private:
    void discarded() override;
    void LoadSiire(int id);
    bool CheckInput(bool addNew);
    bool SaveSiire(int target);
    void setAllChecks(bool on, int onlyId = -1);

    int curCode_ = -1;
    bool listChanged_ = false;
    int applying_ = 0;
    std::unique_ptr<clsExtTexts> texts_;
};
