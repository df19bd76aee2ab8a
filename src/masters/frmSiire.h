#pragma once
#include <QDialog>

class frmSiire : public QDialog {
    Q_OBJECT
  public:
    explicit frmSiire(QWidget* parent = nullptr);
    void setBunrui(int classId); // `Bunrui`: class of a new item
    void setCurCode(int id);     // loads row id, enables 上書登録
    int CurCode() const;         // after exec(): saved id, or -1

  private:
    int curCode_ = -1;
};
