#pragma once
// The picture zoom viewer: one picture as large as the screen allows, with a
// close and a print button. Always opens maximised and keeps no placement.
#include <QDialog>
#include <QImage>
#include <functional>

class PictureHolder;
class QFrame;
class QPushButton;

class frmPicZoom : public QDialog {
    Q_OBJECT
  public:
    explicit frmPicZoom(QWidget* parent = nullptr);

    // The picture to show (a copy; a null image shows an empty box).
    void setBMP(const QImage& picture);
    void setTitle(const QString& title);

    // Prints the picture on one page; the print layer is above this folder,
    // so the app hands it in. 印刷 stays disabled while it is unset.
    std::function<void(QWidget* parent, const QImage& picture)> printPicture;
    void Print();

    PictureHolder* LEAD1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPrint = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

  private:
    // Distances of the design layout, kept while the window resizes.
    int marginW_ = 0;
    int marginH_ = 0;
    int frameRight_ = 0;
};
