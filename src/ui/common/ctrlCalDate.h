#pragma once
// One day of the half-month calendar: the recipe's picture, its title, a
// bottom line of calories and cost ratio, and back colours for "has a recipe"
// and "marked". It knows nothing of the database; its owner sets everything.
#include <QDate>
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QPainter;

class ctrlCalDate : public QWidget {
    Q_OBJECT
  public:
    explicit ctrlCalDate(QWidget* parent = nullptr);

    // Day number, kept as the caption of the hidden lblDay.
    int dt() const;
    void setDt(int n);
    // The day has a recipe: white, else light grey.
    bool Value() const { return value_; }
    void setValue(bool v);
    // Marked: a light blue rim around the picture area.
    void setSelected(bool md);
    // Full path of the picture file; "" (or a file that cannot be read) shows none.
    void setImg(const QString& fname);
    QString TitleName() const;
    void setTitleName(const QString& s);
    QString MsgCal() const;
    void setMsgCal(const QString& s);
    QDate ctDt() const { return cellDate_; }
    void setCtDt(const QDate& d) { cellDate_ = d; }
    // A picture is held and drawn.
    bool PicLoaded() const { return picLoaded_; }

    // Decodes a picture file within a memory limit; a null image for a missing,
    // unreadable or oversized file.
    static QImage ReadPicture(const QString& path);
    // Stretches the whole picture over target, pixels dropped or repeated.
    static void Stretch(QPainter& p, const QRect& target, const QImage& img);

    QWidget* picRecipe = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblCal = nullptr;
    QLabel* lblDay = nullptr;

  signals:
    void SelDate();
    void Mark();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void SetBackColor();
    void DrawImg(QPainter& p);

    QDate cellDate_;
    bool value_ = false;
    bool selected_ = false;
    bool picLoaded_ = false;
    bool afterDouble_ = false;
    QImage picLoad_;
    QColor back_;
    QColor picBack_;
    int marginW_ = 0;
    int marginH_ = 0;
};
