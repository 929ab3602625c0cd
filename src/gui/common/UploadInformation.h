#pragma once

#include <QGroupBox>

class QLabel;

// The "Information" frame beside the sound file lists: where the PBX takes the wave files and the names
// it knows.
class UploadInformation final : public QGroupBox
{
    Q_OBJECT

public:
    explicit UploadInformation(QWidget *parent = nullptr);

    QLabel *Label35;
    QLabel *Label38; // "Goto upload page"
};
