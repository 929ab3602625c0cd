/*
 * Checks the wave file list in Wave and the announcement steps in AnnouncementSteps, both kept in
 * the main application's per-user QSettings store. init clears that store before each test. The
 * list is a count under the wave_count group plus one file entry per position under Wave_list. The
 * steps are kept in the same Wave_list group.
 */
#include "calls/engine/AnnouncementSteps.h"
#include "core/registry/UserSettings.h"
#include "calls/engine/Wave.h"

#include <QtTest>

// The wave list and the announcement steps in the per-user store.
class WaveTest : public QObject
{
    Q_OBJECT

private:
    // Each call opens a new handle on the store.
    static std::unique_ptr<QSettings> store() { return UserSettings::open(UserSettings::MainApplication); }

private slots:
    void init() { store()->clear(); }

    void loadReadsTheCountAndMissingNamesReadAsTheirIndex()
    {
        auto settings = store();
        // Loading takes its count, 3, from this key, so exactly three names are read.
        settings->setValue(QStringLiteral("wave_count/wave_count2"), QStringLiteral("3"));
        settings->setValue(QStringLiteral("wave_count/wave_count"), QStringLiteral("9")); // not read
        settings->setValue(QStringLiteral("Wave_list/file1"), QStringLiteral("greeting.wav"));
        settings->setValue(QStringLiteral("Wave_list/file3"), QStringLiteral("holdmusic.wav"));
        // Releasing the handle lets its writes reach the store before Wave opens its own.
        settings.reset();

        Wave waves;
        waves.LoadWaveList();
        // file2 is missing, so it reads as its index "2".
        QCOMPARE(waves.WaveList(), QStringList({"greeting.wav", "2", "holdmusic.wav"}));
    }

    void aLongListSurvivesSaveAndLoad()
    {
        Wave waves;
        for (int index = 1; index <= 45; ++index)
            waves.AddWave(QStringLiteral("w%1.wav").arg(index));
        waves.SaveWaveList();
        // The count is stored as text.
        QCOMPARE(store()->value(QStringLiteral("wave_count/wave_count")).toString(), QStringLiteral("45"));

        Wave loaded;
        // The stale entry has to be replaced by the load, not kept ahead of the loaded names.
        loaded.AddWave(QStringLiteral("stale.wav"));
        loaded.LoadWaveList();
        QCOMPARE(loaded.WaveList(), waves.WaveList());
    }

    void addFindAndRemove()
    {
        Wave waves;
        // An empty name is not added.
        waves.AddWave(QString());
        QCOMPARE(waves.WaveCount(), 0);
        waves.RemoveWave(QStringLiteral("a.wav")); // empty list: nothing
        for (const char *name : {"a.wav", "b.wav", "a.wav", "c.wav"})
            waves.AddWave(QString::fromLatin1(name));
        // Positions count from 1 and 0 means not found; with a.wav twice, FindWave gives the later
        // one, at 3.
        QCOMPARE(waves.FindWave(QStringLiteral("a.wav")), 3);
        QCOMPARE(waves.FindWave(QStringLiteral("x.wav")), 0);
        // Only the later a.wav is removed, leaving a, b, c in order.
        waves.RemoveWave(QStringLiteral("a.wav"));
        QCOMPARE(waves.WaveList(), QStringList({"a.wav", "b.wav", "c.wav"}));
        waves.RemoveWave(QStringLiteral("x.wav"));
        QCOMPARE(waves.WaveCount(), 3);
    }

    void stepsOfferTheWaveListAndLoadTheirStoredTexts()
    {
        Wave waves;
        waves.AddWave(QStringLiteral("greeting.wav"));
        // The choices begin with "NONE" and "You Are #", followed by the wave names.
        QCOMPARE(AnnouncementSteps::choices(waves), QStringList({"NONE", "You Are #", "greeting.wav"}));

        store()->setValue(QStringLiteral("Wave_list/combo12"), QStringLiteral("greeting.wav"));
        AnnouncementSteps steps;
        steps.LoadSteps();
        QCOMPARE(steps.step(2), QStringLiteral("greeting.wav"));
        QCOMPARE(steps.step(4), QStringLiteral("4")); // missing: the step's number

        // Storing "NONE" makes step 4 count as skipped after a reload, while step 2 keeps its
        // file.
        steps.setStep(4, QStringLiteral("NONE"));
        steps.SaveSteps();
        AnnouncementSteps reloaded;
        reloaded.LoadSteps();
        QVERIFY(reloaded.isSkipped(4));
        QCOMPARE(reloaded.step(2), QStringLiteral("greeting.wav"));
    }
};

QTEST_GUILESS_MAIN(WaveTest)
#include "tst_wave.moc"
