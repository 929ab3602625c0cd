#pragma once

#include <QObject>

class QWidget;

// The class factory that DllGetClassObject hands out; hosts call CreateInstance by name.
class AnimoFactory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A new control, owned by parent like any child widget.
    Q_INVOKABLE QWidget *CreateInstance(QWidget *parent);
};
