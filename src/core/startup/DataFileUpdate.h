#pragma once

#include <QDateTime>
#include <QString>

class DataFileMerge;

// The settings database's version gate and upgrades, and the update's merge of the shipped template
// "NEW_VRD.Mdb" into the live file, with its log "VRD_Logs/DataBase Update Log.txt".
namespace DataFileUpdate {

inline const QString TemplateFileName = QStringLiteral("NEW_VRD.Mdb");

// Compares two versions part by part as numbers ("10" is newer than "2.1", "2" older than "2.1"):
// negative, 0 or positive. Throws StartFailure (type mismatch) for a part that is no number.
int CompareVersions(const QString &left, const QString &right);

// The version gate of every start: refuses a file newer than the program (box 2543; false: the program
// ends) and brings a version-1 file to 2. Throws StartFailure when the version cannot be read as one.
bool CheckDataFileVersion();

// The update of the data file: the merge, then the step from 2 to 2.1 (a text [Version] and the stored
// wave list in [WavDirectory]). Reports its own failures and never throws.
void Update_DataBase();

// Merges the template into the live file and appends the run's line to the update log.
void DoUpdate();

// The general-log line that says where the merge's error log is.
void ReportDbUpdateErrors(const DataFileMerge &component);

// "  " + seconds between the two moments with two decimals and grouping, TAB, "seconds.".
QString FormatElapsedSeconds(const QDateTime &start, const QDateTime &end);

// Logs the registration of the outside components; there is nothing to register on this platform.
void RegisterComponents();

} // namespace DataFileUpdate
