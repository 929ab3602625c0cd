#include "core/registry/UserSettings.h"
#include "support/PermissiveUmask.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The per-user settings files hold the tray password's hash among others: they are the user's alone.
class UserSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    static void write(const QString &application, const QString &value)
    {
        UserSettings::open(application)->setValue(UserSettings::LogonPasswordKey, value);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("home")));
        QCOMPARE(::chmod(QFile::encodeName(m_dir->filePath("home")).constData(), 0755), 0);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath("home/config"));
    }

    void whatTheSettingsMakeIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::newRow("existing folder keeps its mode") << "home" << 0755;
        QTest::newRow("config folder made for the files") << "home/config" << 0700;
        QTest::newRow("settings file") << "home/config/" + UserSettings::LogonPasswordApplication + ".ini" << 0600;
        QTest::newRow("settings file written again") << "home/config/" + UserSettings::MainApplication + ".ini" << 0600;
    }
    void whatTheSettingsMakeIsTheUsersAlone()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        {
            const PermissiveUmask umask;
            write(UserSettings::LogonPasswordApplication, "hash");
            write(UserSettings::MainApplication, "first");
            write(UserSettings::MainApplication, "second");
        }
        QCOMPARE(PermissiveUmask::modeOf(m_dir->filePath(path)), QString::number(mode, 8));
        QCOMPARE(UserSettings::open(UserSettings::MainApplication)->value(UserSettings::LogonPasswordKey).toString(),
                 QString("second"));
    }
};

QTEST_GUILESS_MAIN(UserSettingsTest)
#include "tst_usersettings.moc"
