// orbelo-master-password: sets the master utilities' password of an installed program. The password is
// read without echo at a terminal, else as one line of standard input; never from the command line.
#include "runcommand/masterpassword/MasterPasswordSetting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <sysexits.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal settings as main reads them before any prompt; both the quiet prompt and the signal
// handler put the terminal back from this copy, so main fills it before it installs the handlers.
termios savedTerminal{};

// Ctrl+C at the prompt gives the terminal its echo back before the process ends.
void restoreTerminal(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    // Going back to the default action and raising the signal again ends the process by that same
    // signal, so whatever started it sees an interrupted process rather than a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Prints the message and returns the status to leave with: 1 unless a caller passes one, such as
// EX_USAGE for usage errors.
int fail(const QString &message, int status = 1)
{
    std::fprintf(stderr, "orbelo-master-password: %s\n", qPrintable(message));
    return status;
}

// None at end of input or on a read error. A trailing carriage return is dropped, so a line
// "secret\r\n" from a CRLF source gives "secret".
std::optional<std::string> readLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The entry as text; none when its bytes are not UTF-8, which the program's password box could never give.
std::optional<QString> text(const std::string &entry)
{
    // Because of ConvertInitialBom, a leading byte-order mark is kept as a character of the
    // password rather than silently removed.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = utf8(QByteArrayView(entry.data(), qsizetype(entry.size())));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

// The prompt goes to standard error, so standard output carries only the final message. TCSAFLUSH
// also discards anything typed ahead, and the newline stands in for the Enter that was not echoed.
std::optional<std::string> askQuietly(const char *prompt)
{
    std::fprintf(stderr, "%s", prompt);
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const std::optional<std::string> entry = readLine();
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::fprintf(stderr, "\n");
    return entry;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sets the master password of an installed program: its hash "
                                                    "goes into the program folder's OrbeloCallControl.ini."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("program-folder"), QStringLiteral("The installed program's folder."));
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText(), EX_USAGE);
    parser.process(application); // --help
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give the program folder, and nothing else"), EX_USAGE);
    const QString folder = QDir(parser.positionalArguments().first()).absolutePath();

    std::optional<std::string> password;
    // The quiet prompt is used only when standard input is a terminal whose settings could be
    // read; otherwise the password is the first line of standard input.
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, restoreTerminal);
        password = askQuietly("New master password: ");
        // If the first entry hits end of input, the second prompt is skipped and the
        // empty-password check below rejects it. A second entry that ends the input differs from a
        // set first one.
        if (password && askQuietly("Once more: ") != password)
            return fail(QStringLiteral("the two entries differ; nothing was changed"));
    } else {
        password = readLine();
    }
    if (!password || password->empty())
        return fail(QStringLiteral("no password given (an empty one would keep the master utilities shut); "
                                   "nothing was changed"));
    const std::optional<QString> entry = text(*password);
    if (!entry)
        return fail(QStringLiteral("the password is not UTF-8 text, which the program's password box could never "
                                   "give; nothing was changed"));
    // An empty result means the hash was written; otherwise it says what failed, and the file was
    // left unchanged.
    if (const QString failure = MasterPasswordSetting::write(folder, *entry); !failure.isEmpty())
        return fail(failure);
    std::printf("The master password of %s is set in %s.\n", qPrintable(folder),
                qPrintable(MasterPasswordSetting::file(folder)));
    return 0;
}
