// orbelo-make-database [--version 1|2|2.1] OUTPUT
// Writes a settings database file: the shipped one (2.1, the default) or an older layout for tests.
#include "core/data/database/DatabaseGenerator.h"
#include "core/common/VersionRecord.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the settings database file."));
    parser.addHelpOption();
    // Without --version the value is VersionRecord::DataVersion, so the shipped layout is the
    // default.
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Layout of the file: 1, 2 or 2.1 (default)."),
                                           QStringLiteral("version"), QString::fromLatin1(VersionRecord::DataVersion));
    parser.addOption(versionOption);
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The file to write."));
    // process itself prints the help or an error and exits on --help or an unknown option.
    parser.process(application);

    QTextStream errors(stderr);
    const auto version = DatabaseGenerator::parseVersion(parser.value(versionOption));
    // An unknown version, or anything other than exactly one output path, prints the help to
    // stderr and exits with 2.
    if (!version || parser.positionalArguments().size() != 1) {
        errors << parser.helpText();
        return 2;
    }
    DatabaseGenerator generator;
    if (!generator.generate(parser.positionalArguments().constFirst(), *version)) {
        // A failed generation prints the generator's message and exits with 1; success exits with
        // 0.
        errors << generator.errorString() << '\n';
        return 1;
    }
    return 0;
}
