#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class DbConnection;

// Copies the rows of every user table of one database into the tables of the same names in another,
// row by row and field by field by name. The output must already hold those tables and columns; rows
// are appended to what is there.
class cCopyDataADO
{
public:
    // An error as the copy raises it to its caller.
    struct Error
    {
        long number = 0;
        QString source;
        QString description;
    };
    // The number of "Input or output database not set.": the first application-defined object error,
    // hexadecimal 80040001 read as a signed 32-bit number.
    static constexpr long NotSetError = std::int32_t(0x80040001u);

    // Keep the input and the output database for a caller; the copy itself works on the connections
    // CopyData is given.
    void setCatDBIn(std::shared_ptr<DbConnection> database) { m_catDBIn = std::move(database); }
    void setDbOut(std::shared_ptr<DbConnection> database) { m_dbOut = std::move(database); }

    // Both connections open. False with lastError() when either is missing or the engine failed; the
    // rows copied before a failure stay in the output.
    bool CopyData(DbConnection *cnIn, DbConnection *cnOut);
    // Compacts prefix + source into prefix + destination and puts the result in place of source.
    bool CompactDatabase(const QString &prefix, const QString &source, const QString &destination);

    Error lastError() const { return m_error; }

private:
    bool copyTable(DbConnection &cnIn, DbConnection &cnOut, const QString &table);

    Error m_error;
    std::shared_ptr<DbConnection> m_catDBIn;
    std::shared_ptr<DbConnection> m_dbOut;
};
