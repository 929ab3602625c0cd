/*
 * Splits a script into trimmed statements by scanning it one character at a time, tracking whether
 * the scan is inside quotes or brackets.
 */
#include "core/data/database/SqlScript.h"

namespace SqlScript {

QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    QChar closing; // the character that ends the quoted name or text we are in, if any
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Inside quotes every character is kept, including ";" and "--". A doubled quote, as in
        // 'it''s', closes and reopens the quote, so the text stays one piece.
        if (!closing.isNull()) {
            current += c;
            if (c == closing)
                closing = QChar();
            continue;
        }
        // The comment runs up to the newline, where i stops for the loop to step over. A "\n" is
        // kept so the text on either side stays apart.
        if (c == u'-' && i + 1 < script.size() && script.at(i + 1) == u'-') {
            while (i < script.size() && script.at(i) != u'\n')
                ++i;
            current += u'\n';
            continue;
        }
        if (c == u';') {
            // Empty pieces, such as the one between ";;", are dropped.
            if (!current.trimmed().isEmpty())
                result.append(current.trimmed());
            current.clear();
            continue;
        }
        if (c == u'\'' || c == u'"')
            closing = c;
        else if (c == u'[')
            closing = u']';
        current += c;
    }
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
    return result;
}

} // namespace SqlScript
