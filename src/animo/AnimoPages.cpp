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

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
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
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

// TMPDIR is read as given: QDir::tempPath() would resolve its links.
QString folder()
{
    for (const char *variable : {"TEMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return UserTempFolder::path();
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

} // namespace

bool write(const QString &picturePath, QString *error)
{
    const QString target = folder();
    if (target.isEmpty()) {
        *error = QStringLiteral("No temporary folder of this user for GWTf1.tmp and GWTf2.tmp");
        return false;
    }
    return replaceFile(target + QLatin1Char('/') + QLatin1String(FramesetPageName), framesetPage(target), error)
           && replaceFile(target + QLatin1Char('/') + QLatin1String(PicturePageName), picturePage(picturePath),
                          error);
}

} // namespace AnimoPages
