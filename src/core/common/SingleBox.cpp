#include "core/common/SingleBox.h"

#include "core/common/AppContext.h"

bool SingleBox::show(const MessageRequest &request)
{
    if (*m_up)
        return false;
    const std::shared_ptr<bool> up = m_up; // outlives this object while the box is up
    *up = true;
    AppContext::instance().prompter().message(request);
    *up = false;
    return true;
}
