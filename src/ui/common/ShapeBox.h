#pragma once
// The blue rectangle drawn around a group of controls; clicks pass through it.
#include <QWidget>

class ShapeBox : public QWidget {
  public:
    explicit ShapeBox(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent*) override;
};
