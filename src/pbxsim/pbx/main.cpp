// pbxsim: the simulated PBX on loopback. See README.md for the command line and the commands.
#include "pbxsim/pbx/PbxConsole.h"
#include "pbxsim/pbx/SimulatedPbx.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>

#include <cstdio>

namespace {
// Prints the message with the program's prefix on standard error and returns 2, so each setup
// failure in main ends with `return fail(...)` and exit status 2.
int fail(const QString &message)
{
    std::fprintf(stderr, "pbxsim: %s\n", qPrintable(message));
    return 2;
}

// Gives an empty array when the file cannot be opened, including the empty path of an unset
// option; the certificate or key built from it is then null and main stops.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated PBX for Orbelo Call Control tests and demonstrations."));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Loopback address to listen on."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("An account, user:password (repeatable)."),
                                     QStringLiteral("user:password"));
    const QCommandLineOption extension(QStringLiteral("ext"),
                                       QStringLiteral("Extension behaviour, number:answer[:ms]|ring|refuse|fail|unreachable "
                                                      "(repeatable)."),
                                       QStringLiteral("number:behaviour[:ms]"));
    const QCommandLineOption playMs(QStringLiteral("play-ms"), QStringLiteral("Time one play of a file takes."),
                                    QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption uniqueId(QStringLiteral("unique-id"), QStringLiteral("Unique id that GetSystemInfo gives."),
                                      QStringLiteral("id"), QStringLiteral("SIM-0001"));
    const QCommandLineOption version(QStringLiteral("software-version"),
                                     QStringLiteral("Software version that GetSystemInfo gives."), QStringLiteral("version"),
                                     QStringLiteral("4.1.40"));
    const QCommandLineOption certificate(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: listen with TLS."),
                                         QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
                                 QStringLiteral("file"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Report only the answers to commands, not requests and events."));
    // process() ends the program on --help or on an unknown option, before any setup below.
    parser.addOptions({address, port, account, extension, playMs, uniqueId, version, certificate, key, quiet});
    parser.process(app);

    SimulatedPbx pbx;
    // The console's second argument is false only when --quiet is given.
    PbxConsole console(pbx, !parser.isSet(quiet));
    // toInt() gives 0 for text that is not a number, so a bad --play-ms becomes 0.
    pbx.setPlayMilliseconds(parser.value(playMs).toInt());
    pbx.setSystemInfo(parser.value(uniqueId), parser.value(version));
    for (const QString &entry : parser.values(account)) {
        // Splits at the first colon: "op:a:b" gives user "op" and password "a:b"; no colon (-1) or
        // an empty user (0) is refused, an empty password is not, and a repeated user keeps the
        // last password.
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return fail(QStringLiteral("--account needs user:password"));
        pbx.addAccount(entry.left(colon), entry.mid(colon + 1));
    }
    for (const QString &entry : parser.values(extension)) {
        // Applied quietly: the first report stays the one that names the port.
        const QStringList words = entry.split(QLatin1Char(':'));
        // For "7:answer:1500" the words after the number, ["answer", "1500"], go to the parser,
        // and "7" is the extension that gets the behaviour.
        const std::optional<ExtensionBehaviour> behaviour = PbxConsole::behaviour(words.mid(1));
        if (!behaviour)
            return fail(QStringLiteral("bad --ext ") + entry);
        pbx.setBehaviour(words.first(), *behaviour);
    }

    // Text that is not an address gives a null QHostAddress, which is not loopback, so a host name
    // such as localhost is refused too.
    const QHostAddress host(parser.value(address));
    if (!host.isLoopback())
        return fail(QStringLiteral("listens on a loopback address only"));
    QSslCertificate tlsCertificate;
    QSslKey tlsKey;
    // TLS is set up only when --tls-cert is given; the key is read as an RSA PEM key, and leaving
    // out --tls-key reads nothing and fails the check below.
    if (parser.isSet(certificate)) {
        tlsCertificate = QSslCertificate(readFile(parser.value(certificate)), QSsl::Pem);
        tlsKey = QSslKey(readFile(parser.value(key)), QSsl::Rsa, QSsl::Pem);
        if (tlsCertificate.isNull() || tlsKey.isNull())
            return fail(QStringLiteral("cannot read the TLS certificate or key"));
    }
    if (!pbx.listen(host.toString(), quint16(parser.value(port).toUInt()), tlsCertificate, tlsKey))
        return fail(QStringLiteral("cannot listen on ") + host.toString() + QLatin1Char(':') + parser.value(port));

    // The port is read back from the server, which differs from the option when that was 0; secure
    // is true only when a certificate was loaded.
    PbxConsole::print({{QStringLiteral("report"), QStringLiteral("listening")},
                       {QStringLiteral("address"), host.toString()},
                       {QStringLiteral("port"), pbx.port()},
                       {QStringLiteral("secure"), !tlsCertificate.isNull()}});
    return app.exec();
}
