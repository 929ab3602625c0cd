/*
 * Installs the control data source for one test and removes it again in the destructor. The name
 * comes from AppContext after the control source is chosen, and nothing is written unless the test
 * runner's own odbc.ini is in use.
 */
#include "support/TempDataSource.h"

#include "core/common/AppContext.h"
#include "core/data/DatabaseFunctions.h"
#include "support/TempProgramFolder.h"

TempDataSource::TempDataSource(const TempProgramFolder &folder, int busyTimeoutMs)
{
    AppContext &context = AppContext::instance();
    DatabaseFunctions::UseControlDataSource(context);
    m_name = context.DsnName;
    // Both variables must be present; on refusal the name is cleared so the destructor removes
    // nothing.
    if (qEnvironmentVariableIsEmpty("ODBCINI") || !qEnvironmentVariableIsSet("ORBELO_TEST_SANDBOX")) {
        m_error = QStringLiteral("not inside the isolated test runner: ODBCINI is not the test's own");
        m_name.clear();
        return;
    }
    if (const auto error = DataSource::WriteUserDataSource({m_name, folder.databasePath(), busyTimeoutMs}))
        m_error = error->text();
}

TempDataSource::~TempDataSource()
{
    if (!m_name.isEmpty())
        DataSource::RemoveDSN(m_name);
}
