#pragma once

#include "platform/callcontrol/CallControl.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// One ring-extension row: Ext(i), Text1(i), extip(i), ExtPort(i) and Label25(i).
struct RingRow
{
    bool selected = false; // the row takes part in ringing; its three text boxes are usable only then
    QString extension; // the number to call
    QString posHost; // the POS terminal beside the extension
    QString posPort;
    std::optional<CallControl::State> state; // the state of the row's current leg; none before the first

    // Idle: no leg, or the last one ended.
    bool isIdle() const;
};

// The ten ring-extension rows, stored in [RingExt] (row i in [ID] = i), and gCount, the number of ticked
// rows as decimal text. The window forwards its boxes' edits and focus changes to the handlers here.
class RingRows : public QObject
{
    Q_OBJECT

public:
    static constexpr int RowCount = 10;
    // A row's text box that a handler sends the focus to.
    enum class Box { Text1, Extip, ExtPort };
    Q_ENUM(Box)

    explicit RingRows(QObject *parent = nullptr);

    const RingRow &row(int index) const { return m_rows[index]; }
    void setSelected(int index, bool selected);
    void setExtension(int index, const QString &extension);
    void setExtip(int index, const QString &host);
    void setExtPort(int index, const QString &port);
    void setState(int index, std::optional<CallControl::State> state);

    QString gCount() const { return m_gCount; }
    // gCount as a number (text that is no number counts as 0).
    int gCountValue() const { return m_gCount.toInt(); }
    void setGCount(const QString &count);
    // The number of ticked rows, which the check boxes' handler stores in gCount.
    int selectedCount() const;

    // Fills the rows from [RingExt] (at most RowCount of them); a row's selection goes through Ext_Click
    // when it changes, as the check box's handler runs when it is given a value.
    void load();

    // Ext(i) was ticked or cleared: saves [ExtSelect], recounts gCount and asks for the extension when
    // the ticked row has none.
    void Ext_Click(int index, bool ticked);
    // Text1(i) lost the focus: refuses an empty extension (the focus goes back), else saves [Ext] and,
    // when the caller-id option is on, asks for a missing POS host.
    void Text1_LostFocus(int index, bool callerIdToPos);
    // extip(i) lost the focus: refuses an empty host, else saves [IP] and asks for a missing port.
    void extip_LostFocus(int index);
    // ExtPort(i) lost the focus: refuses an empty port, else saves [Port].
    void ExtPort_LostFocus(int index);

signals:
    void rowChanged(int index);
    void focusRequested(int index, RingRows::Box box);

private:
    void setText(int index, QString RingRow::*field, const QString &text);
    // Writes one column of row `index`; false when the rows were deleted meanwhile (a busy database is
    // waited for, and a failure shown in a box, with the event loop running).
    bool save(const QString &column, int index, const QVariant &value);
    // A box lost the focus: refuses it when empty, else saves it; true when saved and the rows are still there.
    bool saveBox(int index, QString RingRow::*field, const QString &column, const QString &refusal);

    QList<RingRow> m_rows;
    QString m_gCount = QStringLiteral("0");
};
