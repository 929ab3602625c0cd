/*
 * Brings the live data file up to date during an update and checks its version at start-up.
 * Update_DataBase first merges the shipped template into the live file through DoUpdate, then runs
 * the version steps that [Global Settings].[Version] calls for. CheckDataFileVersion compares that
 * stored version with the program's and runs the step from 1 to 2. Version text is read as dotted
 * numbers or as one decimal, and text that is neither throws a type-mismatch StartFailure, as a
 * Null version throws its own. Statements wrapped in guarded report such a failure in a box and
 * the log and let the caller go on.
 */
#include "core/startup/DataFileUpdate.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/CommonDB.h"
#include "core/startup/DataFileMerge.h"
#include "core/data/DatabaseFunctions.h"
#include "core/data/DbConnection.h"
#include "core/common/GenPurp.h"
#include "core/logs/Log.h"
#include "core/common/MousePointer.h"
#include "core/common/Prompter.h"
#include "core/startup/StartFailure.h"
#include "core/common/StringTable.h"
#include "core/registry/UserSettings.h"
#include "core/common/VersionRecord.h"
#include "platform/owneronly/OwnerOnly.h"

#include <QLocale>

namespace DataFileUpdate {

namespace {

const QString UpdateSource = QStringLiteral("Update_DataBase");
const QString AdjustSource = QStringLiteral("Start Ajust data");

// Blanks around the text are trimmed; "2.1" gives [2, 1], while an empty or non-numeric part, as
// in "2.x" or "", throws.
QList<long long> versionParts(const QString &version)
{
    QList<long long> parts;
    for (const QString &part : version.trimmed().split(QLatin1Char('.'))) {
        bool ok = false;
        parts.append(part.toLongLong(&ok));
        if (!ok)
            throw StartFailure::typeMismatch();
    }
    return parts;
}

// The whole text as one decimal: "2.1" gives 2.1, while "2.1.3" throws.
double versionNumber(const QString &version)
{
    bool ok = false;
    const double number = version.trimmed().toDouble(&ok);
    if (!ok)
        throw StartFailure::typeMismatch();
    return number;
}

// [Global Settings].[Version] as text; a Null (also after a failed lookup) cannot be taken as one.
QString storedVersion()
{
    const QVariant version = CommonDB::DLookup(QStringLiteral("Version"), QStringLiteral("Global Settings"), false);
    if (version.isNull())
        throw StartFailure::invalidUseOfNull();
    return version.toString();
}

// Whether the live file's [Global Settings] has the column (of that type, when one is given): an upgrade
// step only counts once its schema change is really there.
bool hasSettingsColumn(const QString &column, const QString &type = QString())
{
    DbConnection connection(AppContext::instance().ConnectString);
    QString statement = QStringLiteral(
        "SELECT COUNT(*) FROM pragma_table_info('Global Settings') WHERE name = ? COLLATE NOCASE");
    QVariantList values{column};
    if (!type.isEmpty()) {
        statement += QStringLiteral(" AND type = ? COLLATE NOCASE");
        values.append(type);
    }
    QVariant count;
    // False also when the connection or the query fails, so a step that cannot be checked never
    // counts as done.
    return connection.open() && connection.firstValue(statement, values, count) && count.toLongLong() > 0;
}

void upgradeVersion1To2()
{
    Log::WriteLog(QStringLiteral("Relink __ Update to data file 2 start"), AdjustSource);
    // The version moves to 2 only when the column is really there afterwards; otherwise the file
    // stays at 1 and the step runs again at the next check.
    CommonDB::RunSql(QStringLiteral("ALTER TABLE [Global Settings] add column [DF] text;"));
    AppContext::instance().prompter().box(QStringLiteral("Updating Data file to 2 from 1"), QString(),
                                          Prompt::Icon::Information);
    if (hasSettingsColumn(QStringLiteral("DF")))
        CommonDB::RunSql(QStringLiteral("update [Global Settings] set [Version] = 2;"), {}, true);
    Log::WriteLog(QStringLiteral(" Relink ____ Update to data file 2 finish"), AdjustSource);
}

// The error handler of Update_DataBase: box and log line, then the next statement.
void reportUpdateFailure(const StartFailure &failure)
{
    const QString text = QStringLiteral("DataBase Update Function ERROR %1 %2").arg(failure.number).arg(failure.description);
    AppContext::instance().prompter().box(text, AppContext::instance().AppTitle, Prompt::Icon::Exclamation);
    Log::WriteLog(text, QStringLiteral(" Update_DataBase SUB "));
}

template <typename Statement>
void guarded(Statement statement)
{
    // Only StartFailure is caught: the block stops at its first failure and the caller's next
    // statement runs anyway.
    try {
        statement();
    } catch (const StartFailure &failure) {
        reportUpdateFailure(failure);
    }
}

// The wave list that the main window kept in the per-user store before 2.1.
QStringList storedWaveList()
{
    const auto store = UserSettings::open(UserSettings::MainApplication);
    bool ok = false;
    // An empty or non-numeric count throws; a count of 0 gives an empty list, else file1 up to
    // file<count> are read.
    const int count = store->value(UserSettings::WaveListKeys::Count2).toString().trimmed().toInt(&ok);
    if (!ok)
        throw StartFailure::typeMismatch();
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(store->value(UserSettings::WaveListKeys::file(i)).toString());
    return names;
}

void upgradeVersion2To21()
{
    CommonDB::RunSql(QStringLiteral("ALTER TABLE [Global Settings] ALTER column [Version] text;"));
    if (!hasSettingsColumn(QStringLiteral("Version"), QStringLiteral("TEXT")))
        return; // the file stays at 2 and the next update tries again
    // Guarded on its own, so a bad wave list only skips the import and the version is still
    // raised.
    guarded([] {
        for (const QString &name : storedWaveList())
            CommonDB::RunSql(QStringLiteral("insert into [WavDirectory] ([FileName]) values (?);"), {name});
    });
    const QString version = QLatin1String(VersionRecord::DataVersion);
    CommonDB::RunSql(QStringLiteral("update [Global Settings] set [Version] = %1;").arg(version), {}, true);
}

void reportMergeFailure(const DbError &error)
{
    const QString number = QString::number(error.number);
    AppContext::instance().prompter().box(error.description
                                              + QStringLiteral("\r\n\r\nIt may not be an Access database."),
                                          QStringLiteral("Error: ") + number, Prompt::Icon::Exclamation);
    Log::WriteLog(error.description + QStringLiteral("   It may not be an Access database.   Error # : ") + number);
}

QStringList elapsedSecondsFields(const QDateTime &start, const QDateTime &end)
{
    QLocale locale;
    // Group separators are forced on: 1234567 ms gives "  1,234.57" in a locale with comma
    // grouping, followed by "seconds." as a second field.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return {QStringLiteral("  ") + locale.toString(start.msecsTo(end) / 1000.0, 'f', 2), QStringLiteral("seconds.")};
}

} // namespace

int CompareVersions(const QString &left, const QString &right)
{
    // The shorter list is padded with zeros: "2" against "2.1" compares [2, 0] with [2, 1] and
    // gives -1, and "2.0" equals "2".
    QList<long long> a = versionParts(left);
    QList<long long> b = versionParts(right);
    const qsizetype length = std::max(a.size(), b.size());
    a.resize(length, 0);
    b.resize(length, 0);
    for (qsizetype i = 0; i < length; ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return 0;
}

bool CheckDataFileVersion()
{
    const AppContext &context = AppContext::instance();
    const QString version = storedVersion();
    const int order = CompareVersions(version, context.ProgramDataVersion);
    // A file newer than the program expects is refused, and the caller gets false.
    if (order > 0) {
        AppContext::instance().prompter().box(
            LoadResString(Res::DataFileTooNew) + QLatin1Char(' ') + LoadResString(Res::DataFileVersion) + version
                + QStringLiteral("    ") + LoadResString(Res::ProgramExpectsVersion) + context.ProgramDataVersion,
            context.AppTitle, Prompt::Icon::Exclamation);
        return false;
    }
    // Only a file at exactly 1 (such as "1" or "1.0") is upgraded here; other older files pass
    // unchanged.
    if (order < 0 && versionNumber(version) == 1)
        upgradeVersion1To2();
    return true;
}

void Update_DataBase()
{
    AppContext &context = AppContext::instance();
    // Set first, because the failure boxes below show it as their title.
    context.AppTitle = AppContext::applicationTitleFromVersion();
    DatabaseFunctions::UseControlDataSource(context);

    Log::WriteLog(QStringLiteral(" Update DataBase ____ Start DoUpdate "), UpdateSource);
    // The merge runs before the version steps, so they work on a file that already has the
    // template's tables and columns.
    DoUpdate();
    Log::WriteLog(QStringLiteral(" Update DataBase ____ Finished DoUpdate "), UpdateSource);

    // Two separate guards: a failure reading or raising the version does not stop the second block
    // from reading it again and showing it.
    guarded([] {
        const QString version = storedVersion();
        AppContext::instance().prompter().box(QStringLiteral("data Base Version ") + version, QString(),
                                              Prompt::Icon::None);
        // "2" gives 2 and is upgraded; "2.1" gives 2.1 and is not.
        if (versionNumber(version) <= 2) {
            upgradeVersion2To21();
            Log::WriteLog(QStringLiteral("Update Tables Finished. Current Db Version is ") + storedVersion(),
                          UpdateSource);
        }
    });
    guarded([] {
        const QString version = storedVersion();
        // Read again so that the version after any upgrade above is shown.
        if (versionNumber(version) >= 2) {
            AppContext::instance().prompter().box(QStringLiteral("Current Db Version is ") + version, QString(),
                                                  Prompt::Icon::None);
            Log::WriteLog(QStringLiteral("Update Tables Finished. Current Db Version is ") + version, UpdateSource);
        }
    });
}

void DoUpdate()
{
    const AppContext &context = AppContext::instance();
    const QString logFolder = context.programFile(QLatin1String(Log::LogsFolderName));
    OwnerOnly::makePath(logFolder);
    MousePointer pointer;
    pointer.hourglass();
    const QDateTime start = context.clock().now();

    // The template opens read-only, so the merge cannot change it.
    MergeConnection templateFile(context.programFile(TemplateFileName), MergeConnection::Access::ReadOnly);
    MergeConnection live(context.programFile(context.DataFileName), MergeConnection::Access::ReadWrite);
    // Declared after the connections, the merge object is destroyed first, so its copies of the
    // handles are gone before the connections are removed.
    DataFileMerge component;
    component.UpdateLogFile = logFolder + QStringLiteral("/DataBase Update Log.txt");
    for (MergeConnection *connection : {&templateFile, &live}) {
        // Template first, then live; if either fails the error is shown, no pass runs and nothing
        // goes to the update log.
        if (const auto error = connection->open()) {
            reportMergeFailure(*error);
            return;
        }
    }

    bool changedAny = false;
    bool changed = false;
    // All four passes run even when one fails; each reports only its own change, and these are
    // or-ed.
    component.UpdatePass1(live.database(), templateFile.database(), changed);
    changedAny |= changed;
    component.UpdatePass2(changed);
    changedAny |= changed;
    component.UpdatePass3(changed);
    changedAny |= changed;
    component.UpdatePass4(changed);
    changedAny |= changed;

    // One closing line: the elapsed time when any pass changed something, else "No changes made.".
    Log::AppendLine(component.UpdateLogFile, changedAny ? elapsedSecondsFields(start, context.clock().now())
                                                        : QStringList{QStringLiteral("No changes made.")});
    // The error log's path is logged whether or not any pass failed.
    ReportDbUpdateErrors(component);
}

void ReportDbUpdateErrors(const DataFileMerge &component)
{
    Log::WriteLog(QStringLiteral("error log for DB Update saved in ") + component.ErrorLogFile());
}

QString FormatElapsedSeconds(const QDateTime &start, const QDateTime &end)
{
    // For 1500 ms, "  1.50\tseconds." in a locale with a decimal point.
    return elapsedSecondsFields(start, end).join(QLatin1Char('\t'));
}

void RegisterComponents()
{
    const std::pair<const char *, const char *> components[] = {
        {"Quelvan.dll", "Register DLL _____ Quelvan.dll IN "},
        {"msdatlst.ocx", "Register DLL _____ msdatlst.ocx  IN  "},
        {"msadodc.ocx", "Register DLL _____ msadodc.ocx  IN  "},
    };
    // Each file is only written to the log under REG_DLL with its short path name; nothing else is
    // done with it here.
    for (const auto &[file, label] : components) {
        const QString path = AppContext::instance().programFile(QLatin1String(file));
        Log::WriteLog(QLatin1String(label) + GenPurp::ShortPathName(path), QStringLiteral("REG_DLL"));
    }
}

} // namespace DataFileUpdate
