/*
 * Tests how an order mail request is built from an address, message text, attachment path and
 * subject, which inputs it refuses, and how SendOrderMail starts the mail program. A shell script
 * named xdg-email is placed in a temporary bin folder that init puts first on PATH, so every send
 * runs it instead of a real mail client. The script records its arguments, and environment
 * variables steer it to exit with a failure code or to stay running. Each test sets its variables
 * through setEnv, and cleanup undoes them before the next test.
 */
#include "catalogue-db/order/OrderHtml.h"
#include "catalogue-db/order/OrderMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

namespace {

// A stand-in for xdg-email that writes its arguments, each ended by a NUL
// (a message text may hold line breaks), to $MAIL_RECORD and exits with
// $MAIL_EXIT; with $MAIL_GATE set it first waits for that file, as a mail
// client run in the foreground stays until the mail is written, and then
// writes $MAIL_DONE.
const char kRecorder[] = "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$MAIL_RECORD\"\n"
                         "if [ -n \"$MAIL_GATE\" ]; then\n"
                         "    while [ ! -e \"$MAIL_GATE\" ]; do sleep 0.05; done\n"
                         "    echo done > \"$MAIL_DONE\"\n"
                         "fi\n"
                         "exit \"${MAIL_EXIT:-0}\"\n";

// Writes the script and makes it runnable for its owner only. It returns false on a failed open, a
// short write or a refused permission change, so initTestCase stops at once instead of failing
// later at the send.
bool writeProgram(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Reads back the NUL-ended arguments that the script wrote. If there is no record, it returns one
// visible marker string instead of an empty list, so a QCOMPARE against the expected arguments
// shows that the program never ran.
QStringList recorded(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {u"<nothing recorded>"_s};
    // Splitting "a\0b\0" gives "a", "b" and a trailing empty string, which the next line drops. An
    // empty file gives one empty string and so an empty list.
    QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
    args.removeLast(); // after the last NUL
    return args;
}

} // namespace

// The order mail: the request's arguments, the refused addresses, and the
// start of the mail program against a recording stand-in on PATH.
class TestOrderMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void arguments_data();
    void arguments();
    void refused_data();
    void refused();
    void sendsTheOrderFile();
    void failures_data();
    void failures();
    void stillRunningCountsAsOpenedAndIsNotKilled();
    void texts();

private:
    void setEnv(const char *name, const QString &value);

    // The PATH from before any test ran. cleanup puts it back rather than unsetting PATH.
    QByteArray m_path;
    QTemporaryDir m_dir;
    QString m_bin;
    QString m_record;
    // Names of the variables set through setEnv, other than PATH, which cleanup unsets.
    QStringList m_set;
};

void TestOrderMail::initTestCase()
{
    m_path = qgetenv("PATH");
    QVERIFY(m_dir.isValid());
    m_bin = m_dir.filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(m_bin));
    QVERIFY(writeProgram(QDir(m_bin).filePath(u"xdg-email"_s), kRecorder));
    m_record = m_dir.filePath(u"argv"_s);
}

void TestOrderMail::init()
{
    // Removes the record so that a test in which the program never starts cannot see the arguments
    // of an earlier test.
    QFile::remove(m_record);
    setEnv("PATH", m_bin + u':' + QString::fromLocal8Bit(m_path));
    setEnv("MAIL_RECORD", m_record);
}

void TestOrderMail::cleanup()
{
    for (const QString &name : std::as_const(m_set))
        qunsetenv(name.toLatin1().constData());
    m_set.clear();
    qputenv("PATH", m_path);
}

void TestOrderMail::setEnv(const char *name, const QString &value)
{
    qputenv(name, value.toLocal8Bit());
    // PATH is left out of the list because cleanup restores it from m_path; unsetting it would
    // leave later tests with no PATH at all.
    if (qstrcmp(name, "PATH") != 0)
        m_set << QString::fromLatin1(name);
}

void TestOrderMail::arguments_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("expected");

    const QString file = u"/tmp/kestovar-x/Order.html"_s;
    // Expected order: --utf8 first, then the body or subject if any, then the attachment, and the
    // address always last.
    QTest::newRow("message and attachment, address last")
        << u"orders@example.com"_s << u"Please send."_s << QString()
        << QStringList{u"--utf8"_s, u"--body"_s, u"Please send."_s, u"--attach"_s, file, u"orders@example.com"_s};
    // The address arrives padded with spaces and is expected trimmed. An empty message gives no
    // --body option at all, not an empty one.
    QTest::newRow("no message text: no body")
        << u" orders@example.com "_s << QString() << QString()
        << QStringList{u"--utf8"_s, u"--attach"_s, file, u"orders@example.com"_s};
    QTest::newRow("a message of two lines is one argument")
        << u"orders@example.com"_s << u"Dear shop,\nmy order."_s << QString()
        << QStringList{u"--utf8"_s, u"--body"_s, u"Dear shop,\nmy order."_s, u"--attach"_s, file,
                       u"orders@example.com"_s};
    // "New\norder " is expected as "New order": the line break becomes a space and the trailing
    // space is dropped.
    QTest::newRow("a subject goes on one line")
        << u"orders@example.com"_s << QString() << u"New\norder "_s
        << QStringList{u"--utf8"_s, u"--subject"_s, u"New order"_s, u"--attach"_s, file, u"orders@example.com"_s};
}

void TestOrderMail::arguments()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    QFETCH(QString, subject);
    QFETCH(QStringList, expected);
    // The attachment path is fixed here, so every row's expected list can name the same file.
    const auto request = OrderMailRequest(address, message, u"/tmp/kestovar-x/Order.html"_s, subject);
    QVERIFY2(request, qPrintable(request.error().description));
    QCOMPARE(request->program, u"xdg-email"_s);
    QCOMPARE(request->arguments, expected);
}

void TestOrderMail::refused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<int>("error");

    const QString file = u"/tmp/kestovar-x/Order.html"_s;
    // Every row here must give no request, the given error number and a description. Addresses
    // that begin with a dash, hold CR or LF, are blank, hold two addresses, or have no @ are all
    // refused.
    QTest::newRow("leading dash") << u"-orders@example.com"_s << file << kErrOrderAddress;
    QTest::newRow("option-like") << u"--attach=/etc/passwd"_s << file << kErrOrderAddress;
    QTest::newRow("line break") << u"orders@example.com\nbcc@example.com"_s << file << kErrOrderAddress;
    QTest::newRow("CR") << u"orders@example.com\rx"_s << file << kErrOrderAddress;
    QTest::newRow("empty") << u"  "_s << file << kErrOrderAddress;
    QTest::newRow("two addresses") << u"a@example.com,b@example.com"_s << file << kErrOrderAddress;
    QTest::newRow("no address at all") << u"orders"_s << file << kErrOrderAddress;
    // A relative attachment path and a path with a line break are both refused, with their own
    // error number.
    QTest::newRow("relative attachment") << u"orders@example.com"_s << u"Order.html"_s << kErrOrderAttachment;
    QTest::newRow("attachment with a line break")
        << u"orders@example.com"_s << u"/tmp/a\n/Order.html"_s << kErrOrderAttachment;
}

void TestOrderMail::refused()
{
    QFETCH(QString, address);
    QFETCH(QString, attachment);
    QFETCH(int, error);
    const auto request = OrderMailRequest(address, u"text"_s, attachment);
    QVERIFY(!request);
    QCOMPARE(request.error().number, error);
    QVERIFY(!request.error().description.isEmpty());
}

void TestOrderMail::sendsTheOrderFile()
{
    QTemporaryDir folder;
    OrderDocument input;
    input.entries[7] = u"4111 1111 1111 1111"_s;
    // Writes a real order file into a temporary folder, so the attachment path passed on is one
    // that exists.
    const auto file = WriteOrderFile(folder.path(), BuildOrderHtml(input));
    QVERIFY2(file, qPrintable(file.error().description));
    const auto request = OrderMailRequest(u"orders@example.com"_s, u"Dear shop,\nmy order."_s, file.value());
    QVERIFY2(request, qPrintable(request.error().description));

    const auto sent = SendOrderMail(request.value());
    QVERIFY2(sent, qPrintable(sent.error().description));
    const QStringList args = recorded(m_record);
    // The program must get exactly the arguments the request built, in the same order.
    QCOMPARE(args, request->arguments);
    const QString attached = args.at(args.indexOf(u"--attach"_s) + 1);
    QCOMPARE(QFileInfo(attached).fileName(), u"Order.html"_s);
    // The attachment stays for the mail program, which may read it later.
    QVERIFY(QFileInfo::exists(attached));
    QCOMPARE(args.last(), u"orders@example.com"_s);
}

void TestOrderMail::failures_data()
{
    QTest::addColumn<QString>("setup"); // "missing", "exit", "unstartable"
    QTest::addColumn<int>("error");

    // The three setups: PATH holds only an empty folder, the script exits with 3, or a script
    // whose interpreter does not exist. Only the exit code counts as kErrMailFailed; the other two
    // count as never started.
    QTest::newRow("not on PATH") << u"missing"_s << kErrMailNotStarted;
    QTest::newRow("exits with a failure") << u"exit"_s << kErrMailFailed;
    QTest::newRow("cannot be started") << u"unstartable"_s << kErrMailNotStarted;
}

void TestOrderMail::failures()
{
    QFETCH(QString, setup);
    QFETCH(int, error);
    QTemporaryDir other;
    if (setup == u"missing"_s) {
        setEnv("PATH", other.path());
    } else if (setup == u"exit"_s) {
        setEnv("MAIL_EXIT", u"3"_s);
    } else {
        QVERIFY(writeProgram(other.filePath(u"xdg-email"_s), "#!/nonexistent/interpreter\n"));
        setEnv("PATH", other.path());
    }
    // The attachment does not exist. Its path only has to be absolute for the request to be
    // accepted, and the send fails before any mail is written.
    const auto request = OrderMailRequest(u"orders@example.com"_s, QString(), u"/tmp/x/Order.html"_s);
    QVERIFY(request);
    const auto sent = SendOrderMail(request.value());
    QVERIFY(!sent);
    QCOMPARE(sent.error().number, error);
    QVERIFY(!sent.error().description.isEmpty());
}

void TestOrderMail::stillRunningCountsAsOpenedAndIsNotKilled()
{
    const QString gate = m_dir.filePath(u"gate"_s);
    const QString done = m_dir.filePath(u"done"_s);
    setEnv("MAIL_GATE", gate);
    setEnv("MAIL_DONE", done);
    const auto request = OrderMailRequest(u"orders@example.com"_s, QString(), u"/tmp/x/Order.html"_s);
    QVERIFY(request);
    // The stand-in waits for the gate, so it is surely running after the
    // short wait given here.
    const auto sent = SendOrderMail(request.value(), 100);
    QVERIFY2(sent, qPrintable(sent.error().description));
    // No done file yet shows that the send returned while the script was still waiting at the
    // gate.
    QVERIFY(!QFileInfo::exists(done));
    QFile open(gate);
    QVERIFY(open.open(QIODevice::WriteOnly));
    open.close();
    // It goes on to its end on its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 20000);
    QCOMPARE(recorded(m_record), request->arguments);
}

void TestOrderMail::texts()
{
    // The texts are compared exactly, including the trailing space in the mailed message.
    QCOMPARE(orderMailedText(), u"Your Order is E-mailed "_s);
    QCOMPARE(mailFailedText(), u"Sorry Problem Sending E-Mail"_s);
    QCOMPARE(orderFileName(), u"Order.html"_s);
}

QTEST_GUILESS_MAIN(TestOrderMail)
#include "tst_ordermail.moc"
