/*
 * Runs the unpack and pack procedures and supplies the callbacks they use. Printed text builds up
 * in one process-wide SharedMessages record, and replace and password questions go through the
 * application context's prompter. Each callback is wrapped so that a thrown error becomes a fixed
 * fallback answer. VBUnzip resets the whole record, including the refused-password flag, while
 * VBZip clears only the last message.
 */
#include "tools/zip/CodeModule.h"

#include "core/common/AppContext.h"
#include "core/common/Prompter.h"
#include "tools/zip/UnzipRun.h"
#include "tools/zip/ZipRun.h"

#include <QCoreApplication>

namespace CodeModule {

namespace {
// A callback lets no error escape into the run that called it.
template <typename Work>
auto guarded(auto fallback, Work work) -> decltype(fallback)
{
    // Every exception is swallowed, not only ZipError; a prompter that throws, for example, makes
    // UzpReplace answer No.
    try {
        return work();
    } catch (...) {
        return fallback;
    }
}
} // namespace

SharedMessages &shared()
{
    static SharedMessages messages;
    return messages;
}

long VBUnzip(const QString &zipFileName, const QString &extractDir, const UnzipOptions &options)
{
    shared() = SharedMessages();
    return UnzipRun(zipFileName, extractDir, options).run();
}

long VBZip(int count, const QString &zipFileName, const QStringList &names, const ZipFlags &flags,
           const QString &rootDirectory)
{
    shared().LastZipMessage.clear();
    return ZipRun(zipFileName, flags, rootDirectory).run(names.mid(0, count));
}

int UzpPrint(const QString &text)
{
    return guarded(0, [&] {
        SharedMessages &messages = shared();
        // A text that begins with a newline adds only CR LF; any other text is appended whole, and
        // the running total is copied into LastZipMessage.
        messages.UnzipPrintText += text.startsWith(QLatin1Char('\n')) ? QStringLiteral("\r\n") : text;
        messages.LastZipMessage = messages.UnzipPrintText;
        return 0;
    });
}

int UzpReplace(const QString &fileName)
{
    return guarded(Replace::No, [&] {
        const Prompt::Answer answer = AppContext::instance().prompter().message(
            {QStringLiteral("Overwrite ") + fileName + QLatin1Char('?'),
             QStringLiteral("VBUnZip32 - File Already Exists!"), Prompt::Icon::Exclamation, Prompt::Buttons::YesNoCancel});
        switch (answer) {
        case Prompt::Answer::Yes: return Replace::Yes;
        // Cancel becomes None, which makes the unpack run ask no more and leave every later file
        // that is already in place.
        case Prompt::Answer::Cancel: return Replace::None;
        default: return Replace::No;
        }
    });
}

int UzpPassword(QByteArray &password, const QString &)
{
    return guarded(1, [&] {
        // Once the box has been left empty, no later member of this run asks again.
        if (shared().PasswordRefused)
            return 1;
        const std::optional<QString> answer = AppContext::instance().prompter().input(
            {QStringLiteral("Please Enter The Password!"), QString(), QString(), true});
        if (!answer || answer->isEmpty()) {
            shared().PasswordRefused = true;
            return 1;
        }
        const QByteArray typed = answer->toLatin1();
        password.fill('\0');
        // With the 256-byte buffer of an unpack run, 255 typed bytes fit; 256 leave the buffer all
        // zeros and return 1.
        if (typed.size() >= password.size())
            return 1; // does not fit with its closing zero: cutting it would only give a wrong password
        password.replace(0, typed.size(), typed);
        return 0;
    });
}

void UzpMessage(const QString &, qint64)
{
    // The per-member report carries nothing that the program reads.
}

int UzpService(const QString &, qint64)
{
    return 0;
}

int ZipPrint(const QString &text)
{
    return guarded(0, [&] {
        shared().LastZipMessage += text;
        QCoreApplication::processEvents();
        return 0;
    });
}

int ZipPassword(QByteArray &)
{
    return 1;
}

} // namespace CodeModule
