#pragma once

#include <QWidget>

// The splash window, shown while the program finishes an update hand-over.
class FrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit FrmSplash(QWidget *parent = nullptr);
};
