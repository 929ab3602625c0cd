#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A fresh folder of files for one test, removed at its end.
class TempFileTree
{
public:
    // The folder with a trailing "/".
    QString root() const { return m_dir.path() + QLatin1Char('/'); }
    QString path(const QString &relative) const { return root() + relative; }

    // Makes the file and the folders it lies in; false when it could not.
    bool makeFile(const QString &relative, const QByteArray &content = {}) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

private:
    QTemporaryDir m_dir;
};
