#pragma once

#include <QLabel>

// The caption band over a grid's column headers.
class GridBand final : public QLabel
{
    Q_OBJECT

public:
    explicit GridBand(const QString &caption, QWidget *parent = nullptr);
};
