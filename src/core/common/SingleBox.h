#pragma once

#include "core/common/Prompter.h"

#include <memory>

// A message box that is never stacked on itself. A box runs its own event loop, so the handler that
// showed it may be asked for the same box again while it is up; that request is refused at once and
// the caller logs it instead. The owner may be deleted while its box is up: nothing of it is touched
// when the box closes, and the caller must not touch its object after show() either unless it knows
// the object is alive.
class SingleBox
{
public:
    // Shows the box unless it is already up; false when it was.
    bool show(const MessageRequest &request);

private:
    std::shared_ptr<bool> m_up = std::make_shared<bool>(false);
};
