#pragma once

#include <QWidget>

class OptionSettings;
class QCheckBox;

// Tab 10 ("Master"): the master utilities' boxes, each stored per user as it changes.
class MasterTab final : public QWidget
{
    Q_OBJECT

public:
    explicit MasterTab(OptionSettings &options, QWidget *parent = nullptr);

    QCheckBox *TCP_log, *TCP_status, *Open_Full;
};
