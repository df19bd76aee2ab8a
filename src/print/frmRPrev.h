#pragma once
// The recipe sheet's preview ("RPPV"): SetID builds the whole sheet of a
// stored recipe on the paper chosen with SetPtype (A4 landscape: only the
// dish groups given with SetRejList), then the window shows and prints it.
#include "calc/Genka.h"
#include "data/Records.h"
#include "print/PreviewWindow.h"

#include <QDate>
#include <QVector>
#include <vector>

class frmRPrev : public Print::PreviewWindow {
    Q_OBJECT
  public:
    explicit frmRPrev(QWidget* parent = nullptr);

    // 0 A3, 1 B4, 2 A4 upright, 3 A4 landscape.
    void SetPtype(int type) { ptype_ = (type >= 0 && type <= 3) ? type : 0; }
    // Paper type 3: the dish groups printed.
    void SetRejList(int count, const QVector<int>& groups);
    // Builds the document (mode 0 for preview, else printed when built);
    // status becomes non-zero when the printer cannot take the paper.
    void SetID(int id, int mode, int& status);

    // What the sheet read (tests).
    int Servings() const { return ninzu_; }
    const std::vector<RecipeLine>& Lines() const { return lines_; }

  private:
    bool IsInRejList(int grp) const;
    void LoadData(int id);
    void DrawHeader(bool compact);
    void DrawDate(bool compact);
    void DrawGenka();
    void DrawEiyou();
    void DrawPicture(const QString& path);
    void DrawZList(bool compact);
    void DrawPageNo(int n);
    void gothic(double pt);
    void mincho(double pt);
    void textMm(const QString& text, double x, double y, double w, double h);
    void fitTwips(int x, int y, int w, int h, double maxPt, const QString& text);

    int ptype_ = 0;
    QVector<int> rej_;
    bool hasRej_ = false;
    // Recipe
    int ninzu_ = 0;
    int storedNinzu_ = 0;
    bool allFlag_ = false;
    int qt2_ = 0;
    QString name_;
    QDate date_;
    int spno_ = 0;
    QString pic_;
    QString kindName_;
    std::vector<RecipeLine> lines_;
    GenkaRec target_, actual_;
    basFile::GenkaTotal genka_;
};
