#pragma once

// Handing the order to the user's mail program: "xdg-email" started with an
// argument list (no shell), which opens a new message to the catalogue's
// order address with the catalogue's mail text and the order page attached.
// The address goes last as one argument, checked first so that it can never
// be read as an option or as a second address. The attachment stays where
// it is: the mail program may read it later, so it is removed only when the
// program ends (RemoveOrderFile).

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace kv::order {

inline constexpr int kErrOrderAddress = 9301;     // no order address, or one that is refused
inline constexpr int kErrMailNotStarted = 9302;   // the mail program is missing or cannot be started
inline constexpr int kErrMailFailed = 9303;       // it ended with a failure
inline constexpr int kErrOrderAttachment = 9304;  // the attachment's path is not a plain absolute path

// How long SendOrderMail waits for the mail program before it counts it as
// opened (it may stay until the mail is written).
inline constexpr int kMailWaitMs = 3000;

QString mailProgram(); // "xdg-email"

// "Your Order is E-mailed ", the confirmation the order form shows.
QString orderMailedText();
// "Sorry Problem Sending E-Mail", what it shows for any failure.
QString mailFailedText();

struct MailRequest {
    QString program; // mailProgram(), found on PATH when started
    QStringList arguments;
    bool operator==(const MailRequest &) const = default;
};

// The request for one order: "--utf8" (Qt hands every argument over in
// UTF-8), "--subject" and the subject on one line (catalogue::HeaderLine)
// only when there is one (the order mail has none), "--body" and the message
// text only when there is one, "--attach" and the attachment's path, then the
// address (trimmed). Refused (kErrOrderAddress) when the address is empty,
// holds a line break, starts with "-" or fails
// catalogue::CheckOrderEmailAddress; refused (kErrOrderAttachment) when the
// attachment's path is not absolute or holds a line break.
Result<MailRequest> OrderMailRequest(const QString &address, const QString &messageText,
                                     const QString &attachmentPath, const QString &subject = {});

// Starts the request's program, found on PATH, with its arguments and no
// shell, its input and output on the null device (nothing of the order
// reaches a log). Fails when the program is not on PATH or cannot be started
// (kErrMailNotStarted) and when it ends within `waitMs` with a failure
// (kErrMailFailed). A program still running after `waitMs` counts as opened:
// xdg-email may run the mail client in the foreground until the mail is
// sent. It is left running, never killed: its QProcess deletes itself once
// the program ends and is deliberately not destroyed with the application
// (destroying a QProcess kills its program). Runs on a thread with an event
// loop (the window's).
Result<void> SendOrderMail(const MailRequest &request, int waitMs = kMailWaitMs);

} // namespace kv::order
