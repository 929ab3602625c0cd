#pragma once

#include <QWidget>

// The artwork, version and company block that the splash and loading windows share.
class ProgramBadge : public QWidget
{
    Q_OBJECT
public:
    explicit ProgramBadge(QWidget *parent = nullptr);

    // "Version " and major "." minor "." revision of the version record.
    static QString versionText();
};
