/*
 * Builds the support mail from the customer's details and the program settings. presets() also
 * stores the business name in the application context, and fill() reads it back for the subject,
 * so presets should run before fill. appendAttachments builds the ";"-separated list that fill
 * trims and sends with the ";" delimiter.
 */
#include "tools/mail/SupportMail.h"

#include "core/common/AppContext.h"
#include "core/data/CustomerInfo.h"
#include "core/registry/ProgramSettings.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/vbSendMail.h"

// A function-local static: one instance for the whole process, built on the first call.
SupportMailOptions &SupportMailOptions::program()
{
    static SupportMailOptions options;
    return options;
}

namespace SupportMail {

SupportMailFields presets()
{
    AppContext &context = AppContext::instance();
    context.CustomerBusiness = CustomerInfo::value(CustomerInfo::Business);
    SupportMailFields fields;
    fields.from = CustomerInfo::value(CustomerInfo::Email);
    fields.fromName = context.CustomerBusiness;
    fields.subject = DefaultSubject;
    return fields;
}

void fill(vbSendMail &component, const SupportMailFields &fields, bool receipt)
{
    const AppContext &context = AppContext::instance();
    const ProgramSettings::Mail settings = ProgramSettings(context.programFolder()).mail();

    SmtpServer &server = component.server();
    server.host = settings.host;
    server.port = settings.port.toUShort();
    // An unrecognised security text falls back to STARTTLS. A port that is not a number gives 0
    // from toUShort.
    server.security = SmtpServer::securityFromText(settings.security).value_or(SmtpServer::Security::StartTls);
    server.caFile = settings.caFile;
    server.useAuthentication = true;
    server.username = settings.account;
    server.password = settings.password;

    MailMessage &message = component.message();
    message.delimiter = QStringLiteral(";");
    message.from = fields.from;
    message.fromDisplayName = fields.fromName;
    message.recipient = settings.supportMailbox;
    message.recipientDisplayName = SupportDisplayName;
    // The supplier comes from the context and is copied as it stands.
    message.ccRecipient = context.Supplier.email;
    message.ccDisplayName = context.Supplier.name;
    message.bccRecipient.clear();
    message.replyTo = fields.from;
    message.subject = fields.subject + QStringLiteral("  From: ") + context.CustomerBusiness;
    message.body = fields.message;
    message.attachments = fields.attachments.trimmed();
    message.asHtml = false;
    // Normal priority is always used, whatever the window's options hold; only the receipt flag
    // comes from the caller.
    message.priority = 3;
    message.receipt = receipt;
}

QString appendAttachments(const QString &attachments, const QStringList &paths)
{
    QString list = attachments;
    for (const QString &path : paths)
        list = list.isEmpty() ? path : list + QLatin1Char(';') + path;
    return list;
}

std::optional<int> priorityAt(int position)
{
    // Positions 0, 1 and 2 give 3, 1 and 5; any other position gives none.
    static constexpr int Priorities[] = {3, 1, 5};
    if (position < 0 || position >= int(std::size(Priorities)))
        return std::nullopt;
    return Priorities[position];
}

} // namespace SupportMail
