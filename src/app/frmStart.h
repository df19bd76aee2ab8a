#pragma once
#include <QDialog>

class frmStart : public QDialog {
    Q_OBJECT
public:
    explicit frmStart(QWidget* parent = nullptr);
};
