#pragma once

#include <QWidget>

class FileSearchWalk;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

// The file search window: half a second after it loads it looks for AppContext's SearchTarget from the
// root folder, listing the folders still to search and every file seen, and closes itself when the
// file is found, every folder is searched or Stop is pressed. It deletes itself when it closes.
class frmsearch : public QWidget
{
    Q_OBJECT
public:
    explicit frmsearch(const QString &rootFolder = QStringLiteral("/"), QWidget *parent = nullptr);

    QTimer *Timer1;
    QPushButton *cmdend;
    QCheckBox *chkhidelist;
    QLabel *SearchFor;
    QListWidget *lstdirs;
    QListWidget *lstfiles;
    QLabel *lbltime;

private:
    void Timer1_Timer();
    void cmdend_Click();

    FileSearchWalk *m_walk;
};
