#pragma once

#include <QString>
#include <optional>

// Makes a settings database file from the schema: the shipped file (version 2.1) or, for the upgrade
// tests, a file in the layout of an older version.
class DatabaseGenerator
{
public:
    enum class Version { V1, V2, V2_1 };

    // "1", "2" or "2.1".
    static std::optional<Version> parseVersion(const QString &text);

    // Writes a new file at `path`, readable and writable by its owner only, replacing what was there.
    bool generate(const QString &path, Version version);
    QString errorString() const { return m_error; }

private:
    bool runScript(const QString &connectionName, const QString &resource);

    QString m_error;
};
