#include "core/logs/Log.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/GenPurp.h"
#include "core/common/Prompter.h"
#include "core/common/RuntimeError.h"
#include "core/common/StringTable.h"
#include "platform/callcontrol/CdrRecord.h"
#include "platform/owneronly/OwnerOnly.h"

#include <QFile>
#include <QLocale>

#include <cmath>

namespace Log {

namespace {

constexpr double LastDay = 2958465.0; // 31/12/9999 in days from 30/12/1899, the last date there is

// The field names, as the description file beside the CDR logs lists them.
QString cdrDescription()
{
    QStringList names;
    for (const RecordField<CdrRecord> &field : CdrFields)
        names << QLatin1String(field.name);
    return names.join(QStringLiteral(", "));
}

// The run-time error a CDR conversion ran into, as the error line reports it.
using Failure = RuntimeError;
using RuntimeErrors::Overflow;
using RuntimeErrors::TypeMismatch;
using RuntimeErrors::WrongArgumentCount;

struct Converted
{
    QString text;
    std::optional<Failure> failure;
};

// The seconds of a CDR field, or the run-time error that reading them raises.
std::optional<Failure> readSeconds(const QString &text, double &seconds)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return TypeMismatch;
    if (std::abs(value) > LastDay * SecondsPerDay)
        return Overflow;
    seconds = value;
    return std::nullopt;
}

Converted convertStartTime(const QString &text)
{
    double seconds = 0;
    if (const std::optional<Failure> failure = readSeconds(text, seconds))
        return {{}, failure};
    const QDateTime moment = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qRound64(seconds));
    if (moment.date().year() > 9999 || moment.date().year() < 100)
        return {{}, Overflow};
    return {DateTimeText(moment), std::nullopt};
}

Converted convertDuration(const QString &text)
{
    double seconds = 0;
    if (const std::optional<Failure> failure = readSeconds(text, seconds))
        return {{}, failure};
    // Only the time of day shows: a day or more wraps, and a negative span shows its size.
    const qint64 secondOfDay = qRound64(std::abs(seconds)) % SecondsPerDay;
    return {QTime(0, 0).addSecs(int(secondOfDay)).toString(QStringLiteral("hh:mm:ss")), std::nullopt};
}

QDateTime now()
{
    return AppContext::instance().clock().now();
}

// The program folder, or nothing after telling the user it is unknown.
std::optional<QString> programFolder()
{
    const AppContext &context = AppContext::instance();
    const QString folder = context.programFolder();
    if (!folder.isEmpty())
        return folder;
    ShowFolderForgotten();
    return std::nullopt;
}

// Makes `folder` when it is missing; true when it had to be made.
bool makeFolderIfMissing(const QString &folder)
{
    QString probe = folder;
    if (GenPurp::FolderExists(probe))
        return false;
    OwnerOnly::makePath(folder);
    return true;
}

void writeGeneralLine(const QString &filePath, const QDateTime &moment, const QString &text, const QString &source)
{
    const AppContext &context = AppContext::instance();
    AppendLine(filePath, {DateTimeText(moment), QStringLiteral("0"), source.isEmpty() ? context.LogSource : source,
                          context.LogOperator, text});
}

std::optional<Failure> writeCdr(const QString &folder, const QStringList &fields)
{
    const QString cdrFolder = folder + u'/' + QLatin1String(CdrFolderName);
    if (makeFolderIfMissing(cdrFolder)) {
        if (const std::optional<Failure> failure =
                AppendLine(cdrFolder + QLatin1String("/  LOG FILE DESCRIPTION.TXT"), {cdrDescription()}))
            return failure;
    }

    if (fields.size() != CdrFieldCount)
        return WrongArgumentCount;
    const Converted start = convertStartTime(fields.at(CdrStartTimeField));
    if (start.failure)
        return start.failure;
    const Converted duration = convertDuration(fields.at(CdrDurationField));
    if (duration.failure)
        return duration.failure;

    QStringList line = fields;
    line[CdrStartTimeField] = start.text;
    line[CdrDurationField] = duration.text;
    const QDate today = now().date();
    const QString name = QStringLiteral(" CDR_LOG %1-%2-%3.TXT").arg(today.year()).arg(today.month()).arg(today.day());
    return AppendLine(cdrFolder + u'/' + name, line);
}

} // namespace

QString DateTimeText(const QDateTime &moment)
{
    return QLocale::c().toString(moment, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString LogField(const QString &text)
{
    QString field = text;
    // Not only TAB, CR and LF: a NUL or an escape sequence from a peer must not reach a file that someone
    // reads in a terminal or with a tool that stops at NUL.
    for (QChar &c : field) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return field;
}

std::optional<RuntimeError> AppendLine(const QString &filePath, const QStringList &fields)
{
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString &field : fields)
        cleaned << LogField(field);
    const QByteArray line = cleaned.join(u'\t').toUtf8() + LineEnd;

    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, OwnerOnly::FilePermissions))
        return RuntimeErrors::PathFileAccessError;
    // The line is buffered until the flush, which is where a full disk shows.
    if (file.write(line) != line.size() || !file.flush())
        return RuntimeErrors::DiskFull;
    return std::nullopt;
}

void ShowFolderForgotten()
{
    const AppContext &context = AppContext::instance();
    context.prompter().box(LoadResString(Res::ProgramFolderForgotten), context.AppTitle, Prompt::Icon::Critical);
}

std::optional<QString> CdrStartTimeText(const QString &seconds)
{
    const Converted converted = convertStartTime(seconds);
    return converted.failure ? std::nullopt : std::optional(converted.text);
}

std::optional<QString> CdrDurationText(const QString &seconds)
{
    const Converted converted = convertDuration(seconds);
    return converted.failure ? std::nullopt : std::optional(converted.text);
}

void WriteLog(const QString &text, const QString &source)
{
    const QDateTime moment = now();
    if (const auto folder = programFolder()) {
        const QString name = QStringLiteral("%1 LOG %2-%3.TXT")
                                 .arg(AppContext::instance().AppTitle, QString::number(moment.date().month()),
                                      QString::number(moment.date().year()));
        writeGeneralLine(*folder + u'/' + name, moment, text, source);
    }
}

void LoadingLog(const QString &text, const QString &source)
{
    const QDateTime moment = now();
    if (const auto folder = programFolder())
        writeGeneralLine(*folder + QStringLiteral("/LOADING %1.VRD").arg(moment.date().year()), moment, text, source);
}

void CDR_Log(const QStringList &fields)
{
    const auto folder = programFolder();
    if (!folder)
        return;
    if (const std::optional<Failure> failure = writeCdr(*folder, fields)) {
        WriteLog(QStringLiteral("ERROR Module(Log) Sub(CDR_Log) %1 %2").arg(QString::number(failure->number),
                                                                             failure->description));
    }
}

void TCP_Log(const QString &text)
{
    const auto folder = programFolder();
    if (!folder)
        return;
    const QString logsFolder = *folder + u'/' + QLatin1String(LogsFolderName);
    makeFolderIfMissing(logsFolder);
    const QDateTime moment = now();
    AppendLine(logsFolder + QStringLiteral("/ TCP_LOG %1-%2.TXT").arg(moment.date().month()).arg(moment.date().year()),
               {DateTimeText(moment), text});
}

} // namespace Log
