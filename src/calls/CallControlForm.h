#pragma once

#include <QMainWindow>

// The main window. For now a plain window titled with the application title; it grows the call handling,
// the PBX login and the settings tabs.
class CallControlForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit CallControlForm(QWidget *parent = nullptr);
};
