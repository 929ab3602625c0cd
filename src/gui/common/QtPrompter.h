/*
 * Declares the Prompter that QtWindowHooks::makePrompter hands out, answering message, input and
 * folder-choice requests.
 */
#pragma once

#include "core/common/Prompter.h"

// Real boxes on the screen.
class QtPrompter final : public Prompter
{
public:
    Prompt::Answer message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    std::optional<QString> chooseFolder(const QString &title) override;
};
