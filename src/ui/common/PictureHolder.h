#pragma once
// The picture box of the editors: holds one picture and shows it scaled to
// fit, its proportions kept, centred. Reports a click and a double-click.
#include <QFrame>
#include <QImage>

class PictureHolder : public QFrame {
    Q_OBJECT
  public:
    explicit PictureHolder(QWidget* parent = nullptr);

    void setImage(const QImage& img); // a null image empties the holder
    QImage image() const { return image_; }
    void clear();
    bool hasPicture() const { return !image_.isNull(); }
    // Where the picture is drawn inside the frame (empty without a picture).
    QRect pictureRect() const;

    enum class Import { Loaded, Cancelled, Failed };
    // Asks for a picture file through the file-dialog seam under title and
    // loads it. The held picture is replaced only when the file decoded; a
    // cancel changes nothing; a failure says so in a message box and changes
    // nothing either.
    Import importPicture(QWidget* dialogParent = nullptr, const QString& title = QStringLiteral("写真読み込み"));

    // Decodes a picture file with bounded memory; a null image on failure.
    static QImage readPicture(const QString& path);

  signals:
    void clicked();
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    QImage image_;
    QString lastDir_;
};
