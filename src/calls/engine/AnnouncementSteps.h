#pragma once

#include <QObject>
#include <QStringList>

class Wave;

// The ten announcement steps (Combo1(0) to Combo1(9)): each names a wave file, is "NONE" or empty (skip),
// or is "You Are #" (the caller's queue position). Stored per user as "Wave_list"/"combo1<i>".
class AnnouncementSteps : public QObject
{
    Q_OBJECT

public:
    static constexpr int StepCount = 10;
    static inline const QString None = QStringLiteral("NONE");
    static inline const QString YouAre = QStringLiteral("You Are #");

    explicit AnnouncementSteps(QObject *parent = nullptr);

    QString step(int index) const { return m_steps.value(index); }
    void setStep(int index, const QString &text);
    // Nothing to play at this step: "NONE" or empty.
    bool isSkipped(int index) const;
    bool isQueuePosition(int index) const { return step(index) == YouAre; }

    // The entries each step offers: "NONE", "You Are #", then the wave list in order.
    static QStringList choices(const Wave &waves);

    // Reads the ten texts from the store; a missing text reads as the step's number.
    void LoadSteps();
    void SaveSteps() const;

signals:
    void stepChanged(int index, const QString &text);

private:
    QStringList m_steps;
};
