#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// A read-only table of texts under fixed column captions: what the program's lists and grids show.
class TextTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TextTableModel(QStringList captions, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    const QList<QStringList> &rows() const { return m_rows; }
    void appendRow(const QStringList &cells);
    void setRows(QList<QStringList> rows);

private:
    QStringList m_captions;
    QList<QStringList> m_rows;
};
