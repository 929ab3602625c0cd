/*
 * Reads the main window's values from the per-user store and writes them back at unload. A table
 * of member pointers maps each test call's five boxes to keys, and read and writeUnload both walk
 * that table, so an entry added there is read and written alike. Keys take the form "Call1/Caller"
 * for the first call and "Call2/Caller" for the second. Each function opens the store itself, and
 * writeUnload uses two separate stores around the wave-list and step saves.
 */
#include "calls/engine/FormUserSettings.h"

#include "calls/engine/CallEngine.h"
#include "core/registry/UserSettings.h"

#include "core/common/WholeNumber.h"

namespace FormUserSettings {

namespace {
// One entry of the key table: the key's name inside a call's section and the TestCallFields member
// that it reads and writes.
struct FieldKey
{
    const char *key;
    QString TestCallFields::*field;
};

const FieldKey TestCallKeys[] = {
    {"Caller", &TestCallFields::caller},           {"Callee", &TestCallFields::callee},
    {"DisplayName", &TestCallFields::displayName}, {"PlayFile", &TestCallFields::playFile},
    {"PlayCount", &TestCallFields::playCount},
};

const QString ExtensionKey = QStringLiteral("IncomingCallHandling/Extension");
const QString GCountKey = QStringLiteral("ext/gCount");

// Sections count from 1 and indices from 0, so index 0 gives "Call1/" and index 1 gives "Call2/".
QString callSection(int index)
{
    return QStringLiteral("Call") + QString::number(index + 1) + QLatin1Char('/');
}

// Flags are stored as the text "1" or "0".
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

Values read(const Values &defaults)
{
    const auto store = UserSettings::open(UserSettings::MainApplication);
    Values values = defaults;
    // Each stored value falls back to the matching field of defaults, so a missing key leaves that
    // box as it was.
    for (int i = 0; i < int(values.calls.size()); ++i)
        for (const FieldKey &entry : TestCallKeys)
            values.calls[i].*entry.field =
                store->value(callSection(i) + QLatin1String(entry.key), defaults.calls[i].*entry.field).toString();
    values.extension = store->value(ExtensionKey, defaults.extension).toString();
    return values;
}

QString readGCount(const QString &defaultValue)
{
    return UserSettings::open(UserSettings::MainApplication)->value(GCountKey, defaultValue).toString();
}

int readMasterBox(const QString &key, int defaultValue)
{
    // The default is turned into text, so a missing key is parsed the same way as a stored one.
    const QString text = UserSettings::open(UserSettings::MainApplication)
                             ->value(QStringLiteral("Master/") + key, QString::number(defaultValue))
                             .toString();
    // When the text gives no whole number, the result is 0.
    return roundedWholeNumber<qint16>(text).value_or(0);
}

QString readLogonPassword()
{
    return UserSettings::open(UserSettings::LogonPasswordApplication)->value(UserSettings::LogonPasswordKey).toString();
}

void writeUnload(const Values &values, CallEngine &engine)
{
    {
        // This store goes out of scope when the inner block ends, before the wave list and the
        // steps save themselves. A second store then takes the two option flags.
        const auto store = UserSettings::open(UserSettings::MainApplication);
        for (int i = 0; i < int(values.calls.size()); ++i)
            for (const FieldKey &entry : TestCallKeys)
                store->setValue(callSection(i) + QLatin1String(entry.key), values.calls[i].*entry.field);
        store->setValue(ExtensionKey, values.extension);
        store->setValue(GCountKey, values.gCount);
    }
    engine.waves().SaveWaveList();
    engine.steps().SaveSteps();
    const auto store = UserSettings::open(UserSettings::MainApplication);
    store->setValue(QStringLiteral("Settings/TCPIP"), flag(engine.option(CallEngine::CallerIdToPos)));
    store->setValue(QStringLiteral("Settings/debug"), flag(engine.option(CallEngine::Debug)));
}

} // namespace FormUserSettings
