// DLookup, DCount and RunSql through the data source "Control DATA", each a full round trip: open a
// connection, run the statement, close. OpenClose shows what the connection alone costs.
#include "core/data/CommonDB.h"
#include "core/data/DbConnection.h"
#include "core/common/AppContext.h"
#include "support/TempDataSource.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
void OpenClose(benchmark::State &state)
{
    for (auto _ : state) {
        // Built and destroyed inside each iteration, so every timing covers both ends of the
        // connection's life and nothing carries over to the next pass.
        DbConnection connection(AppContext::instance().ConnectString);
        // DoNotOptimize keeps the result of open in use, so the call cannot be dropped as dead
        // code.
        benchmark::DoNotOptimize(connection.open());
    }
}

void DLookup(benchmark::State &state)
{
    // The criteria has one placeholder, and the list binds 3 to it, so each pass looks up Ext on
    // the row whose ID is 3.
    for (auto _ : state)
        benchmark::DoNotOptimize(CommonDB::DLookup(QStringLiteral("Ext"), QStringLiteral("RingExt"), false,
                                                   QStringLiteral("[ID] = ?;"), true, {3}));
}

void DCount(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CommonDB::DCount(QStringLiteral("id"), QStringLiteral("RingExt"), QStringLiteral("ExtSelect"), 0, false));
}

void RunSql(benchmark::State &state)
{
    // The counter gives each update a new value ("1", "2", ...), so every statement writes
    // different text into the row with ID 3.
    long long i = 0;
    for (auto _ : state)
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = ? where [ID] = ?;"), {QString::number(++i), 3});
}
} // namespace

BENCHMARK(OpenClose)->Unit(benchmark::kMicrosecond);
BENCHMARK(DLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(DCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunSql)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    TempProgramFolder folder;
    // Both objects live until main returns, so the data source stays in place while every
    // benchmark runs.
    TempDataSource dataSource(folder, DataSource::DefaultBusyTimeoutMs);
    if (!folder.isValid() || !dataSource.isValid()) {
        // Both error strings are printed back to back, because either object may be the one that
        // failed.
        qCritical("%s%s", qPrintable(folder.errorString()), qPrintable(dataSource.errorString()));
        return 1;
    }
    // Initialize comes only after setup succeeded, so a failed setup returns 1 before any
    // benchmark flags are read.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
