// posterm: a POS terminal on the loopback interface for the run command and for tests across processes.
#include "pbxsim/PosTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("posterm"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A POS terminal on 127.0.0.1 that answers the caller-ID "
                                                    "exchange and prints every number it receives."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{"p", "port"},
                                        QStringLiteral("TCP port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption recordOption(QStringList{"r", "record"},
                                          QStringLiteral("Append every received number to this file."),
                                          QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(recordOption);
    parser.process(app);

    // toUInt() fails on text that is not a number, including a negative one, and the range check
    // keeps the quint16 cast below exact; a bad port exits with 2, a failed bind with 1.
    bool isNumber = false;
    const uint port = parser.value(portOption).toUInt(&isNumber);
    if (!isNumber || port > 65535) {
        QTextStream(stderr) << "posterm: the port must be a number from 0 to 65535\n";
        return 2;
    }

    PosTerminal terminal;
    // With port 0 the system picks the port, and terminal.port() below reports the one actually
    // bound.
    if (!terminal.listen(quint16(port))) {
        QTextStream(stderr) << "posterm: cannot listen on port " << port << ": " << terminal.errorString() << '\n';
        return 1;
    }

    QTextStream out(stdout);
    // Qt::endl flushes, so a process reading standard output sees the port as soon as listening
    // starts.
    out << "posterm listening on 127.0.0.1:" << terminal.port() << Qt::endl;

    const QString recordPath = parser.value(recordOption);
    // out is captured by reference and lives until main returns, after the event loop ends; each
    // number reopens the record file in append mode, and when it cannot be opened the number is
    // only printed.
    QObject::connect(&terminal, &PosTerminal::numberReceived, &app, [&out, recordPath](const QString &number) {
        out << "CID=" << number << Qt::endl;
        if (recordPath.isEmpty())
            return;
        QFile record(recordPath);
        if (record.open(QIODevice::Append | QIODevice::Text))
            record.write(number.toUtf8() + '\n');
    });
    return app.exec();
}
