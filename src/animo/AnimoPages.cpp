#include "animo/AnimoPages.h"

#include "platform/usertemp/UserTempFolder.h"

#include <QFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace AnimoPages {
namespace {

constexpr char FramesetPageName[] = "GWTf1.tmp";
constexpr char PicturePageName[] = "GWTf2.tmp";

QByteArray lines(std::initializer_list<QString> texts)
{
    QByteArray page;
    for (const QString &text : texts)
        page += text.toLocal8Bit() + "\r\n";
    return page;
}

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// nameTaken tells a folder that takes files but not this name (another user's page in a shared
// folder, a folder planted under the name) from a folder that cannot be written at all.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error, bool *nameTaken)
{
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        *error = QStringLiteral("%1: %2").arg(path, temporary.errorString());
        return false;
    }
    temporary.close();
    std::error_code failure;
    std::filesystem::rename(nativePath(temporary.fileName()), nativePath(path), failure);
    if (failure) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(failure.message()));
        *nameTaken = true;
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

// TMPDIR is read as given: QDir::tempPath() would resolve its links.
QString namedFolder()
{
    for (const char *variable : {"TEMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QByteArray framesetPage(const QString &folder)
{
    const QString picturePage = QLatin1Char('"') + folder + QLatin1Char('/') + QLatin1String(PicturePageName)
                                + QLatin1Char('"');
    return lines({
        QStringLiteral("<HTML>"),
        QStringLiteral("<FRAMESET BORDER=0 FRAMEBORDER=no FRAMESPACING=NO COLS=0%,100% MARGINWIDTH=0 MARGINHEIGHT=0>"),
        QStringLiteral("<FRAME NAME=links SRC=%1 SCROLLING=no NORESIZE>").arg(picturePage),
        QStringLiteral("<FRAME NAME=rechts SRC=%1 SCROLLING=no NORESIZE>").arg(picturePage),
        QStringLiteral("</FRAMESET>"),
        QStringLiteral("</HTML>"),
    });
}

QByteArray picturePage(const QString &picturePath)
{
    return lines({
        QStringLiteral("<HTML>"),
        QStringLiteral("<BODY topmargin=\"0\" leftmargin=\"0\">"),
        QStringLiteral("<IMG SRC=\"%1\" VSPACE=0 HSPACE=0>").arg(picturePath),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
    });
}

bool writeInto(const QString &folder, const QString &picturePath, QString *error, bool *nameTaken)
{
    return replaceFile(folder + QLatin1Char('/') + QLatin1String(FramesetPageName), framesetPage(folder), error,
                       nameTaken)
           && replaceFile(folder + QLatin1Char('/') + QLatin1String(PicturePageName), picturePage(picturePath), error,
                          nameTaken);
}

} // namespace

bool write(const QString &picturePath, QString *error)
{
    bool nameTaken = false;
    if (const QString named = namedFolder(); !named.isEmpty()) {
        if (writeInto(named, picturePath, error, &nameTaken))
            return true;
        // A shared folder where the fixed names belong to someone else: this user's pages go to this user's
        // own folder instead, as without the variables.
        if (!nameTaken)
            return false;
    }
    const QString own = UserTempFolder::path();
    if (own.isEmpty()) {
        *error = QStringLiteral("No temporary folder of this user for GWTf1.tmp and GWTf2.tmp");
        return false;
    }
    return writeInto(own, picturePath, error, &nameTaken);
}

} // namespace AnimoPages
