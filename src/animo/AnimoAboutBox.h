#pragma once

#include <QDialog>

// The library's fixed about window: who made the control, and one button that closes it.
class AnimoAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AnimoAboutBox(QWidget *parent = nullptr);
};
