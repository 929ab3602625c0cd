/*
 * Decides what one more key press of a call means for the DTMF menu. Each accepted key is appended
 * to the digits collected so far and looked up in [DTMF]. The result is to wait for more, to play
 * the prompt and start afresh, or to transfer. When the code has exactly the configured length,
 * its function and value are read, and the function id is mapped to a destination prefix.
 */
#include "calls/dtmf/DtmfMenu.h"

#include "core/data/CommonDB.h"

namespace {

std::optional<QChar> menuKey(int digitCode)
{
    // Codes outside 1 to 0x7f are never menu keys, so QChar only sees ASCII here.
    if (digitCode <= 0 || digitCode > 0x7f)
        return std::nullopt;
    // Upper-casing lets 'a' to 'd' count as 'A' to 'D'.
    const QChar key = QChar(digitCode).toUpper();
    const bool counts = key.isDigit() || key == u'*' || key == u'#' || (key >= u'A' && key <= u'D');
    return counts ? std::optional(key) : std::nullopt;
}

} // namespace

DtmfMenu DtmfMenu::fromLengthText(const QString &lengthText)
{
    bool isNumber = false;
    // Surrounding spaces are ignored, so " 3 " gives 3, while text such as "x" or an empty box
    // falls back to DefaultLength; a "0" or a negative number is taken as it stands.
    const int length = lengthText.trimmed().toInt(&isNumber);
    return DtmfMenu(isNumber ? length : DefaultLength);
}

DtmfStep DtmfMenu::digitReceived(const QString &collected, int digitCode) const
{
    const std::optional<QChar> key = menuKey(digitCode);
    if (!key)
        return {DtmfStep::Action::None, collected, {}};

    // Example with length 2: collected "1" plus key '2' gives "12", which is the text looked up.
    QString digits = collected + *key;
    // The code is looked up before a "*" wipes it, as the menu always did.
    const QString entryId =
        CommonDB::DlookupString(QStringLiteral("id"), QStringLiteral("DTMF"), QStringLiteral("DTMF"), digits, true);
    // After '*' the digits are empty, so with any length of one or more the step below waits with
    // nothing collected.
    if (*key == u'*')
        digits.clear();

    // Shorter than the length: wait, keeping the digits even when the partial code matched an
    // entry.
    if (digits.size() < m_length)
        return {DtmfStep::Action::None, digits, {}};
    // Too long, or exactly long enough but unknown, gives the prompt with the digits emptied.
    if (digits.size() > m_length || entryId.isEmpty())
        return {DtmfStep::Action::PlayPrompt, QString(), {}};
    return entryStep(digits, entryId);
}

DtmfStep DtmfMenu::entryStep(const QString &digits, const QString &entryId) const
{
    const QString criteria = QStringLiteral("[id] = ?;");
    const QVariant functionId =
        CommonDB::DLookup(QStringLiteral("FunctionId"), QStringLiteral("DTMF"), true, criteria, false, {entryId});
    const QString var =
        CommonDB::DLookup(QStringLiteral("var"), QStringLiteral("DTMF"), true, criteria, true, {entryId}).toString();

    // An empty [FunctionId] is no function: like an unknown one, the digits stay and nothing happens.
    bool isNumber = false;
    // A null or non-numeric function id leaves isNumber false, so the call waits with its digits
    // and nothing is transferred.
    const int function = functionId.isNull() ? 0 : functionId.toString().toInt(&isNumber);
    const std::optional<QString> target = isNumber ? transferTarget(function, var) : std::nullopt;
    if (!target)
        return {DtmfStep::Action::None, digits, {}};
    return {DtmfStep::Action::Transfer, digits, *target};
}

std::optional<QString> DtmfMenu::transferTarget(int functionId, const QString &var)
{
    switch (functionId) {
    case 1: return QStringLiteral("ar:") + var;
    case 2: return QStringLiteral("pbx:") + var;
    case 3: return QStringLiteral("tel:") + var;
    // Function 4 ignores the entry's value and always gives the same fixed destination.
    case 4: return QStringLiteral("pbx:00");
    case 5: return QStringLiteral("vm:") + var;
    case 6: return QStringLiteral("sip:") + var;
    case 7: return QStringLiteral("pstn:") + var;
    // An unknown function id gives no target, which entryStep turns into a step that does nothing.
    default: return std::nullopt;
    }
}
