/*
 * Wraps RegStore calls for the program's registry use: opening, creating, reading, writing and
 * closing keys, checking whether a company or application key exists, and reading or setting
 * string values below "\SOFTWARE\". When HKLM_KeyVal finds a blank value, it writes the default
 * back. HKLM_KeyVal, when it writes that default, and HKLM_SetKeyVal then add a line to the
 * general log with the key path and value. A denied write is reported to the user in a message
 * box.
 */
#include "core/registry/RegFiddle.h"

#include "core/common/AppContext.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"
#include "core/common/StringTable.h"

#include <algorithm>

namespace RegFiddle {

namespace {

const QString SoftwarePrefix = QStringLiteral("\\SOFTWARE\\");

// Keys given without the prefix are taken as below "\SOFTWARE\"; the test is on the exact spelling.
QString withSoftwarePrefix(const QString &key)
{
    // The comparison is case-sensitive: "Vendor\App" becomes "\SOFTWARE\Vendor\App", and
    // "Software\Vendor" gets the prefix too.
    return key.left(SoftwarePrefix.size()) == SoftwarePrefix ? key : SoftwarePrefix + key;
}

bool isBlank(const QString &text)
{
    // Only spaces count. An empty string is also blank, but a tab is not.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

KeyCheck checkKey(const QString &path)
{
    RegStore::Key key;
    // A key that opens without create already existed. Otherwise, creating it decides between
    // Created and Unavailable, so a check can leave a new key behind.
    if (OpenRegKey(path, key, RegStore::KeyRead, false) == RegStore::Success) {
        CloseRegKey(key);
        return KeyCheck::Existed;
    }
    if (OpenRegKey(path, key, RegStore::KeyRead, true) != RegStore::Success)
        return KeyCheck::Unavailable;
    CloseRegKey(key);
    return KeyCheck::Created;
}

void writeValue(const QString &path, const QString &valueName, const QString &value)
{
    RegStore::Key key;
    // create is true, so a missing key is made before the write.
    OpenRegKey(path, key, RegStore::KeyWrite, true);
    SetRegString(key, valueName, value);
    CloseRegKey(key);
}

QString logLine(Res::StringId labelId, const QString &path, const QString &valueName, const QString &value)
{
    // The line is the label, two spaces, then the path, for example "\SOFTWARE\Vendor\App\Name :
    // value".
    return LoadResString(labelId) + QLatin1String("  ") + path + u'\\' + valueName + QLatin1String(" : ") + value;
}

} // namespace

long OpenRegKey(const QString &subKey, RegStore::Key &resultKey, unsigned long access, bool create)
{
    // create picks createKey, which also makes a missing key; otherwise openKey is used.
    return create ? RegStore::createKey(subKey, access, resultKey) : RegStore::openKey(subKey, access, resultKey);
}

long QueryRegString(const RegStore::Key &key, const QString &valueName, QString &value)
{
    return RegStore::queryString(key, valueName, value);
}

long SetRegString(const RegStore::Key &key, const QString &valueName, const QString &value)
{
    const long result = RegStore::setString(key, valueName, value);
    // The box is shown, and the result is still returned to the caller.
    if (result == RegStore::AccessDenied) {
        const AppContext &context = AppContext::instance();
        context.prompter().box(QStringLiteral("Registry Access Denied."), context.AppTitle, Prompt::Icon::Exclamation);
    }
    return result;
}

long CloseRegKey(RegStore::Key &key)
{
    return RegStore::closeKey(key);
}

KeyCheck CheckCompanyKey(const QString &company)
{
    // An empty name gives Unavailable without touching the registry.
    if (company.isEmpty())
        return KeyCheck::Unavailable;
    return checkKey(QLatin1String("Software\\") + company);
}

KeyCheck CheckAppKey(const QString &company, const QString &app)
{
    // Here an empty name gives NameMissing instead of Unavailable.
    if (company.isEmpty() || app.isEmpty())
        return KeyCheck::NameMissing;
    // These paths start with "Software\" and have no leading backslash.
    return checkKey(QLatin1String("Software\\") + company + u'\\' + app);
}

QString HKLM_KeyVal(const QString &key, const QString &valueName, const QString &defaultValue)
{
    // An empty key or an empty default shows a critical box with an empty title and returns an
    // empty string without reading anything.
    if (key.isEmpty()) {
        AppContext::instance().prompter().box(QStringLiteral("ERROR FUNCTION HKLM_KeyVal:  RegKey can not be null"),
                                              QString(), Prompt::Icon::Critical);
        return {};
    }
    if (defaultValue.isEmpty()) {
        AppContext::instance().prompter().box(
            QStringLiteral("ERROR FUNCTION HKLM_KeyVal:  DefaultKeyVariableValue should not be null"), QString(),
            Prompt::Icon::Critical);
        return {};
    }
    const QString path = withSoftwarePrefix(key);
    QString value;
    RegStore::Key handle;
    OpenRegKey(path, handle, RegStore::KeyRead, false);
    QueryRegString(handle, valueName, value);
    CloseRegKey(handle);
    // A missing key or value leaves value empty, which counts as blank. The default is then
    // written, creating the key if needed, and logged as created.
    if (isBlank(value)) {
        value = defaultValue;
        writeValue(path, valueName, value);
        Log::WriteLog(logLine(Res::RegistryKeyCreated, path, valueName, value));
    }
    return value;
}

void HKLM_SetKeyVal(const QString &key, const QString &valueName, const QString &value)
{
    const QString &title = AppContext::instance().AppTitle;
    if (key.isEmpty()) {
        AppContext::instance().prompter().box(QStringLiteral("ERROR SUB HKLM_SetKeyVal:  RegKey can not be null"),
                                              title, Prompt::Icon::Critical);
        return;
    }
    // An empty value is refused with a box, so this function never stores an empty string.
    if (value.isEmpty()) {
        AppContext::instance().prompter().box(
            QStringLiteral("ERROR SUB HKLM_SetKeyVal:  DefaultKeyVariableValue can not be null"), title,
            Prompt::Icon::Critical);
        return;
    }
    const QString path = withSoftwarePrefix(key);
    writeValue(path, valueName, value);
    // The write is logged as a modification even when the stored value was already the same.
    Log::WriteLog(logLine(Res::RegistryKeyModified, path, valueName, value));
}

} // namespace RegFiddle
