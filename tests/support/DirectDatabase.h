#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Statements run straight on a database file, beside the program's own connections, to set up a test
// or look at its outcome. A missing file is created.
class DirectDatabase
{
public:
    explicit DirectDatabase(const QString &path);
    ~DirectDatabase();
    DirectDatabase(const DirectDatabase &) = delete;
    DirectDatabase &operator=(const DirectDatabase &) = delete;

    // Runs the statements in order; "" when all ran, else the first that failed and why.
    QString run(const QStringList &statements);
    // Every row of a query, its fields as text joined by "|".
    QStringList rows(const QString &query);
    // The first field of the first row; null when there is none.
    QVariant value(const QString &query);

private:
    QString m_name;
};
