#pragma once

#include "calls/engine/LookupChoices.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>
#include <optional>

// The rows of one table of the settings database, as a grid shows and edits them. Every edit is written
// to its row at once (by the row's key) and the table is read again, so the grid always shows what the
// table holds.
class EditableTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Kind {
        ReadOnly,
        Number,   // a whole number; an empty cell stores Null
        Time,     // a time of day, stored as text "HH:mm:ss"
        Lookup,   // stores a choice's value and shows its text
        PickList, // stores and shows a choice's text
    };
    struct Column
    {
        QString caption;
        QString field;
        Kind kind = Kind::ReadOnly;
        QString choices = {}; // Lookup and PickList: the statement that lists the choices
    };
    enum Role {
        KindRole = Qt::UserRole + 1, // the column's Kind as int
        ChoicesRole,                 // the column's choices: a list of [value, text] lists
    };

    EditableTableModel(QString table, QString keyField, QList<Column> columns, QObject *parent = nullptr);

    // Only rows that meet `criteria` ("[Name] = ?") with its values; an empty criteria: every row.
    void setCriteria(const QString &criteria, const QVariantList &values = {});
    // Shows no rows until the criteria are set again.
    void clearRows();
    // Reads the rows and the choices again.
    void refresh();

    const QString &table() const { return m_table; }
    const QString &keyField() const { return m_keyField; }
    // The key of the row; Null when there is no such row.
    QVariant key(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    // What an edit stores in the column; nothing when the column does not take it.
    std::optional<QVariant> storedValue(int column, const QVariant &edited) const;
    QString choiceText(int column, const QVariant &value) const;

    QString m_table;
    QString m_keyField;
    QList<Column> m_columns;
    QString m_criteria;
    QVariantList m_criteriaValues;
    bool m_shown = true;
    QList<QVariantList> m_rows; // the key, then one value per column
    QList<QList<LookupChoice>> m_choices;
};
