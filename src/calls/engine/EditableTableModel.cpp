/*
 * Presents one database table as an editable grid: a key field is read at the front of each row
 * but not shown, followed by one column per configured field. refresh first rereads the choices of
 * every column that has a choices source, then reads the rows, but only while criteria are set.
 * setData converts one edited value according to the column's kind, writes it by key, and
 * refreshes. When a refresh returns the same keys in the same order, the grid keeps its current
 * cell; any other result resets the model.
 */
#include "calls/engine/EditableTableModel.h"

#include "calls/dtmf/DbRows.h"
#include "calls/engine/TimeOfDay.h"
#include "core/data/CommonDB.h"

#include <QPointer>
#include <QTime>

EditableTableModel::EditableTableModel(QString table, QString keyField, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent),
      m_table(std::move(table)),
      m_keyField(std::move(keyField)),
      m_columns(std::move(columns)),
      m_choices(m_columns.size())
{}

void EditableTableModel::setCriteria(const QString &criteria, const QVariantList &values)
{
    m_criteria = criteria;
    m_criteriaValues = values;
    // Empty criteria still show rows, because the statement then selects the whole table.
    m_shown = true;
    refresh();
}

void EditableTableModel::clearRows()
{
    // The rows are emptied, but the choice lists are still reread.
    m_shown = false;
    refresh();
}

void EditableTableModel::refresh()
{
    // Each read may wait for the database or show its failure, with the event loop running: the grid may go.
    const QPointer<EditableTableModel> alive(this);
    // Choices are read before the rows, so Lookup cells of the new rows already have their texts.
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).choices.isEmpty())
            continue;
        QList<LookupChoice> choices = LookupChoices::read(m_columns.at(column).choices);
        // Returns at once if the model was deleted while the read was running, and the choices
        // just read are dropped.
        if (!alive)
            return;
        m_choices[column] = std::move(choices);
    }
    QList<QVariantList> rows;
    if (m_shown) {
        // The key field comes first, so element 0 of a row is its key and a column's value sits at
        // its index plus one.
        QStringList fields{QLatin1Char('[') + m_keyField + QLatin1Char(']')};
        for (const Column &column : std::as_const(m_columns))
            fields.append(QLatin1Char('[') + column.field + QLatin1Char(']'));
        // Example: table Ext, key Id, one field Name and criteria "Row = ?" give "Select [Id],
        // [Name] From [Ext] Where Row = ? Order By [Id];".
        QString statement = QStringLiteral("Select %1 From [%2]").arg(fields.join(QStringLiteral(", ")), m_table);
        // The criteria text is inserted as given, and its values are passed separately as
        // parameters.
        if (!m_criteria.isEmpty())
            statement += QStringLiteral(" Where ") + m_criteria;
        statement += QStringLiteral(" Order By [%1];").arg(m_keyField);
        rows = DbRows::read(statement, m_criteriaValues);
        if (!alive)
            return;
    }
    const auto keys = [](const QList<QVariantList> &list) {
        QVariantList result;
        for (const QVariantList &row : list)
            result.append(row.constFirst());
        return result;
    };
    // The same rows keep the grid's current cell and any open editor; other rows start it afresh.
    if (!rows.isEmpty() && keys(rows) == keys(m_rows)) {
        // Cells of the same keys may still hold new values, so every cell is reported as changed.
        m_rows = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // An empty result always takes this path, because there is no valid range covering zero rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant EditableTableModel::key(int row) const
{
    // A row outside the grid gives an invalid QVariant.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).constFirst() : QVariant();
}

int EditableTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EditableTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EditableTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Column &column = m_columns.at(index.column());
    // The +1 skips the key stored at the front of each row.
    const QVariant &value = m_rows.at(index.row()).at(index.column() + 1);
    switch (role) {
    case Qt::DisplayRole:
        if (value.isNull())
            return QString();
        // A Lookup value that matches no choice is shown as empty text.
        return column.kind == Kind::Lookup ? choiceText(index.column(), value) : value.toString();
    case Qt::EditRole:
        // A Null of a typed column would start its editor at "0".
        return value.isNull() ? QVariant() : value;
    case KindRole: return int(column.kind);
    case ChoicesRole: {
        QVariantList choices;
        // Each choice is handed to the editor as a two-element list of value and text.
        for (const LookupChoice &choice : m_choices.at(index.column()))
            choices.append(QVariant(QVariantList{choice.value, choice.text}));
        return choices;
    }
    default: return {};
    }
}

QVariant EditableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).caption;
}

Qt::ItemFlags EditableTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Every kind except ReadOnly can be edited.
    if (index.isValid() && m_columns.at(index.column()).kind != Kind::ReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool EditableTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // An edit that cannot be converted is refused before anything is written.
    const std::optional<QVariant> stored = storedValue(index.column(), value);
    if (!stored)
        return false;
    const QPointer<EditableTableModel> alive(this); // a failed write shows its box
    const bool written = CommonDB::RunSql(QStringLiteral("Update [%1] set [%2] = ? where [%3] = ?;")
                                              .arg(m_table, m_columns.at(index.column()).field, m_keyField),
                                          {*stored, key(index.row())});
    // Refreshes even when the write failed, so the grid shows what the database actually holds.
    if (alive)
        refresh();
    return written;
}

std::optional<QVariant> EditableTableModel::storedValue(int columnIndex, const QVariant &edited) const
{
    const Column &column = m_columns.at(columnIndex);
    switch (column.kind) {
    case Kind::ReadOnly: return std::nullopt;
    case Kind::Number: {
        // Blank text writes NULL; any other text must be a whole number, so "12a" or "1.5" is
        // refused.
        const QString text = edited.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    case Kind::Time: {
        // A time from a time editor is stored as HH:mm:ss text, so 9:05 becomes "09:05:00"; an
        // invalid time is refused.
        if (edited.typeId() == QMetaType::QTime)
            return edited.toTime().isValid()
                       ? std::optional<QVariant>(edited.toTime().toString(QStringLiteral("HH:mm:ss")))
                       : std::nullopt;
        // Any other input goes through TimeOfDay::text and is refused when that gives nothing.
        const std::optional<QString> text = TimeOfDay::text(edited.toString());
        return text ? std::optional<QVariant>(*text) : std::nullopt;
    }
    case Kind::Lookup:
    case Kind::PickList:
        // The edit must match a choice's value as text, and what is stored is the choice's own
        // value.
        for (const LookupChoice &choice : m_choices.at(columnIndex))
            if (choice.value.toString() == edited.toString())
                return choice.value;
        return std::nullopt;
    }
    return std::nullopt;
}

QString EditableTableModel::choiceText(int column, const QVariant &value) const
{
    // The first choice whose value matches as text wins; no match gives an empty string.
    for (const LookupChoice &choice : m_choices.at(column))
        if (choice.value.toString() == value.toString())
            return choice.text;
    return {};
}
