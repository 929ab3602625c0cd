/*
 * Resets AppContext and hands it this test's prompter, clock, temporary program folder and title,
 * the first two shared through their pointers.
 */
#include "support/TestContext.h"

#include "core/common/AppContext.h"

TestContext::TestContext()
{
    AppContext::reset();
    AppContext &context = AppContext::instance();
    context.setPrompter(prompter);
    context.setClock(clock);
    context.setProgramFolder(m_folder.path());
    context.AppTitle = Title;
}
