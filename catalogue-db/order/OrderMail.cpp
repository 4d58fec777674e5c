/*
 * Builds the argument list for xdg-email from the order's address, message text, attachment path
 * and subject, and then runs that program without a shell. Any input that could split an argument
 * or be read as an option is refused. OrderMailRequest must succeed first, because its MailRequest
 * is what SendOrderMail starts. Failures carry the header's kErr codes. The fixed confirmation and
 * failure texts are what the order form shows.
 */
#include "catalogue-db/order/OrderMail.h"

#include "catalogue-db/OrderFormSettings.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace kv::order {

namespace {

bool hasLineBreak(const QString &text)
{
    for (const QChar c : text) {
        // The characters checked are LF, CR, the Unicode line and paragraph separators, NEL,
        // vertical tab and form feed. Any of them could break the address or path into a further
        // line.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x85) || c == QChar(0x0B) || c == QChar(0x0C))
            return true;
    }
    return false;
}

Error addressRefused(const QString &why)
{
    return Error{kErrOrderAddress, QStringLiteral("The order cannot be mailed: %1").arg(why)};
}

} // namespace

QString mailProgram() { return QStringLiteral("xdg-email"); }
QString orderMailedText() { return QStringLiteral("Your Order is E-mailed "); }
QString mailFailedText() { return QStringLiteral("Sorry Problem Sending E-Mail"); }

Result<MailRequest> OrderMailRequest(const QString &address, const QString &messageText,
                                     const QString &attachmentPath, const QString &subject)
{
    const QString to = address.trimmed();
    // The address is trimmed first, so an address of blanks counts as empty.
    if (to.isEmpty())
        return addressRefused(QStringLiteral("the catalogue has no order e-mail address."));
    if (hasLineBreak(to))
        return addressRefused(catalogue::addressCheckText(catalogue::AddressCheck::LineBreak));
    // A leading dash is refused here, separately from CheckOrderEmailAddress, so an address such
    // as "-x" is turned down whatever that check accepts.
    if (to.startsWith(QLatin1Char('-')))
        return addressRefused(catalogue::addressCheckText(catalogue::AddressCheck::LeadingDash));
    if (const auto check = catalogue::CheckOrderEmailAddress(to); check != catalogue::AddressCheck::Ok)
        return addressRefused(catalogue::addressCheckText(check));
    // Only an absolute path without line breaks passes. It then goes into the argument list as a
    // single element.
    if (!QDir::isAbsolutePath(attachmentPath) || hasLineBreak(attachmentPath))
        return Error{kErrOrderAttachment,
                     QStringLiteral("The order cannot be mailed: its file \"%1\" is not a plain full path.")
                         .arg(attachmentPath)};

    MailRequest request;
    request.program = mailProgram();
    request.arguments << QStringLiteral("--utf8");
    // The subject option is added only when HeaderLine returns a non-empty line; an empty line
    // leaves it out entirely.
    if (const QString line = catalogue::HeaderLine(subject); !line.isEmpty())
        request.arguments << QStringLiteral("--subject") << line;
    if (!messageText.isEmpty())
        request.arguments << QStringLiteral("--body") << messageText;
    request.arguments << QStringLiteral("--attach") << attachmentPath;
    // The address is appended after every option and the attachment.
    request.arguments << to;
    return request;
}

Result<void> SendOrderMail(const MailRequest &request, int waitMs)
{
    // The program is looked up on PATH before starting, so a missing program gives its own error
    // instead of a failed start.
    const QString program = QStandardPaths::findExecutable(request.program);
    if (program.isEmpty())
        return Error{kErrMailNotStarted,
                     QStringLiteral("The mail program \"%1\" was not found. Please install it (Debian: xdg-utils) "
                                    "and set up a mail program.")
                         .arg(request.program)};
    // Not parented and never deleted while the program runs: destroying a
    // QProcess kills its program, which may be the mail client the customer
    // is writing in. It deletes itself once the program has ended.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(request.arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        const Error error{kErrMailNotStarted, QStringLiteral("The mail program \"%1\" could not be started: %2")
                                                  .arg(program, process->errorString())};
        // The process never started, so deleting it here kills nothing.
        delete process;
        return error;
    }
    if (!process->waitForFinished(waitMs)) {
        // waitForFinished also returns false when the program has already ended. Only a process
        // still running is handed to deleteLater on finished. Any other state falls through to the
        // exit check below.
        if (process->state() == QProcess::Running) {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return {};
        }
    }
    // Both a crash and a non-zero exit count as failure. The exit code is taken before the process
    // is deleted, because the error text needs it.
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    if (!ok)
        return Error{kErrMailFailed,
                     QStringLiteral("The mail program \"%1\" could not open the order mail (exit code %2).")
                         .arg(program)
                         .arg(code)};
    return {};
}

} // namespace kv::order
