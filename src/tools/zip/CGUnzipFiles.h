#pragma once

#include <QString>

// Unpacks a zip archive with the options set on it. Boolean options are stored as 1 (True) and 0 (False);
// a read is True exactly when the stored number is 1.
class CGUnzipFiles
{
public:
    bool ExtractNewer() const { return m_extractNewer == 1; }
    void setExtractNewer(bool value) { m_extractNewer = value ? 1 : 0; }
    bool SpaceToUnderScore() const { return m_spaceToUnderScore == 1; }
    void setSpaceToUnderScore(bool value) { m_spaceToUnderScore = value ? 1 : 0; }
    bool PromptOverwrite() const { return m_promptOverwrite == 1; }
    void setPromptOverwrite(bool value) { m_promptOverwrite = value ? 1 : 0; }
    long MessageLevel() const { return m_messageLevel; }
    void setMessageLevel(long value) { m_messageLevel = value; }
    bool WriteToStdOut() const { return m_writeToStdOut == 1; }
    void setWriteToStdOut(bool value) { m_writeToStdOut = value ? 1 : 0; }
    bool TestZip() const { return m_testZip == 1; }
    void setTestZip(bool value) { m_testZip = value ? 1 : 0; }
    long ExtractList() const { return m_extractList; }
    void setExtractList(long value) { m_extractList = value; }
    bool ExtractOnlyNewer() const { return m_extractOnlyNewer == 1; }
    void setExtractOnlyNewer(bool value) { m_extractOnlyNewer = value ? 1 : 0; }
    bool DisplayComment() const { return m_displayComment == 1; }
    void setDisplayComment(bool value) { m_displayComment = value ? 1 : 0; }
    bool HonorDirectories() const { return m_honorDirectories == 1; }
    void setHonorDirectories(bool value) { m_honorDirectories = value ? 1 : 0; }
    bool OverWriteFiles() const { return m_overWriteFiles == 1; }
    void setOverWriteFiles(bool value) { m_overWriteFiles = value ? 1 : 0; }
    bool ConvertCRtoCRLF() const { return m_convertCRtoCRLF == 1; }
    void setConvertCRtoCRLF(bool value) { m_convertCRtoCRLF = value ? 1 : 0; }
    bool Verbose() const { return m_verbose == 1; }
    void setVerbose(bool value) { m_verbose = value ? 1 : 0; }
    bool CaseSensitive() const { return m_caseSensitive == 1; }
    void setCaseSensitive(bool value) { m_caseSensitive = value ? 1 : 0; }
    long Privilege() const { return m_privilege; }
    void setPrivilege(long value) { m_privilege = value; }
    QString ZipFileName() const { return m_zipFileName; }
    void setZipFileName(const QString &value) { m_zipFileName = value; }
    QString ExtractDir() const { return m_extractDir; }
    void setExtractDir(const QString &value) { m_extractDir = value; }
    // True: the members are placed only when every one of them came out whole; otherwise none is.
    bool AllOrNothing() const { return m_allOrNothing == 1; }
    void setAllOrNothing(bool value) { m_allOrNothing = value ? 1 : 0; }

    // Non-empty arguments replace ZipFileName and ExtractDir first. The result is the unpack run's (0:
    // success). Throws ZipError (source "CGUnZipFiles::Unzip"), for example an overflow when MessageLevel,
    // ExtractList or Privilege does not fit in 16 bits.
    long Unzip(const QString &zipName = QString(), const QString &extractDir = QString());

    // What the last unpack or pack run printed.
    QString GetLastMessage() const;

private:
    long m_extractNewer = 0;
    long m_spaceToUnderScore = 0;
    long m_promptOverwrite = 0;
    long m_messageLevel = 2;
    long m_writeToStdOut = 0;
    long m_testZip = 0;
    long m_extractList = 0;
    long m_extractOnlyNewer = 0;
    long m_displayComment = 0;
    long m_honorDirectories = 1;
    long m_overWriteFiles = 1;
    long m_convertCRtoCRLF = 0;
    long m_verbose = 0;
    long m_caseSensitive = 1;
    long m_privilege = 0;
    QString m_zipFileName;
    QString m_extractDir;
    long m_allOrNothing = 0;
};
