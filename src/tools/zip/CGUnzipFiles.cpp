/*
 * Runs an unpack with the options stored on the object. Unzip copies each option into its place in
 * CodeModule's options record, narrows the three numeric ones to short, and hands the archive and
 * folder to CodeModule::VBUnzip. Any ZipError from the narrowing or the run is rethrown with this
 * class's source. GetLastMessage reads the process-wide message buffer, so it shows the text of
 * whichever archive object ran last.
 */
#include "tools/zip/CGUnzipFiles.h"

#include "tools/zip/CodeModule.h"
#include "tools/zip/ZipError.h"

#include <limits>

namespace {
const QString Source = QStringLiteral("CGUnZipFiles::Unzip");

// The unpack options of these three are 16-bit numbers.
int shortValue(long value)
{
    // A value outside short's range throws before any run starts; with a 16-bit short, a
    // MessageLevel of 40000 is refused.
    if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
        throw ZipError::overflow(Source);
    return static_cast<int>(value);
}
} // namespace

long CGUnzipFiles::Unzip(const QString &zipName, const QString &extractDir)
{
    // Empty arguments keep the stored names, so Unzip() with no arguments runs the same archive
    // and folder again.
    if (!zipName.isEmpty())
        m_zipFileName = zipName;
    if (!extractDir.isEmpty())
        m_extractDir = extractDir;
    try {
        CodeModule::UnzipOptions options;
        options.ExtractOnlyNewer = static_cast<int>(m_extractOnlyNewer);
        options.SpaceToUnderScore = static_cast<int>(m_spaceToUnderScore);
        options.PromptOverwrite = static_cast<int>(m_promptOverwrite);
        options.MessageLevel = shortValue(m_messageLevel);
        options.WriteToStdOut = static_cast<int>(m_writeToStdOut);
        options.TestZip = static_cast<int>(m_testZip);
        options.ExtractList = shortValue(m_extractList);
        options.ExtractNewer = static_cast<int>(m_extractNewer);
        options.DisplayComment = static_cast<int>(m_displayComment);
        options.HonorDirectories = static_cast<int>(m_honorDirectories);
        options.OverWriteFiles = static_cast<int>(m_overWriteFiles);
        options.ConvertCRtoCRLF = static_cast<int>(m_convertCRtoCRLF);
        options.Verbose = static_cast<int>(m_verbose);
        options.CaseSensitive = static_cast<int>(m_caseSensitive);
        options.Privilege = shortValue(m_privilege);
        options.AllOrNothing = static_cast<int>(m_allOrNothing);
        return CodeModule::VBUnzip(m_zipFileName, m_extractDir, options);
    } catch (ZipError &error) {
        error.source = Source;
        throw;
    }
}

QString CGUnzipFiles::GetLastMessage() const
{
    return CodeModule::shared().LastZipMessage;
}
