#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One ring-extension row: Ext(i), Text1(i) and Label25(i).
struct RingRow
{
    bool selected = false; // the row takes part in ringing
    QString extension; // the number to call
    QString state; // the state of the row's current leg: "", "Trying", ... "Closed", "Error"

    // Idle: no leg, or the last one ended.
    bool isIdle() const;
};

// The ten ring-extension rows and gCount, the number of ticked rows as decimal text.
class RingRows : public QObject
{
    Q_OBJECT

public:
    static constexpr int RowCount = 10;

    explicit RingRows(QObject *parent = nullptr);

    const RingRow &row(int index) const { return m_rows[index]; }
    void setSelected(int index, bool selected);
    void setExtension(int index, const QString &extension);
    void setState(int index, const QString &state);

    QString gCount() const { return m_gCount; }
    // gCount as a number (text that is no number counts as 0).
    int gCountValue() const { return m_gCount.toInt(); }
    void setGCount(const QString &count);
    // The number of ticked rows, which the check boxes' handler stores in gCount.
    int selectedCount() const;

signals:
    void rowChanged(int index);
    void gCountChanged(const QString &count);

private:
    QList<RingRow> m_rows;
    QString m_gCount = QStringLiteral("0");
};
