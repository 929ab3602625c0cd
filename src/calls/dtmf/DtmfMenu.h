#pragma once

#include <QString>
#include <optional>

// What the DTMF menu makes of one more digit of a call.
struct DtmfStep
{
    enum class Action {
        None, // wait for more digits, or a code whose function transfers nowhere
        PlayPrompt, // a wrong or too long code: play PromptFile once, the digits start afresh
        Transfer, // hand the call over to `target`
    };

    Action action = Action::None;
    QString digits; // the call's collected digits afterwards
    QString target;

    bool operator==(const DtmfStep &) const = default;
};

// The DTMF menu's decision for a call's digits, looked up in [DTMF] and [Functions]: no call table, no
// component; the engine carries the step out.
class DtmfMenu
{
public:
    static constexpr char PromptFile[] = "attinvext.wav";
    // What the length box shows at start, and what a length that is no whole number counts as.
    static constexpr int DefaultLength = 2;

    explicit DtmfMenu(int length) : m_length(length) {}
    // The length from the text of DtmfCt.
    static DtmfMenu fromLengthText(const QString &lengthText);

    // `collected` are the call's digits so far; `digitCode` the key's character code. Keys other than
    // 0-9, *, # and A-D (in either case) are ignored.
    DtmfStep digitReceived(const QString &collected, int digitCode) const;

    // The destination of function `functionId` with the entry's value; nothing for a function that
    // transfers nowhere.
    static std::optional<QString> transferTarget(int functionId, const QString &var);

private:
    DtmfStep entryStep(const QString &digits, const QString &entryId) const;

    int m_length;
};
