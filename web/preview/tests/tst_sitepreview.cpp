// The preview server over real connections: raw requests, as a browser or
// a hostile page would send them, from a plain socket on another thread
// while this thread's event loop serves them.

#include "web/preview/SitePreview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace kv::web;
using namespace Qt::StringLiterals;

namespace {

// Each field stays at its empty value when no reply arrives or the bytes hold no blank line ending
// the head, so a missing answer shows as status 0.
struct Reply {
    int status = 0;
    QByteArray head; // the status line and headers, lower case
    QByteArray body;
};

// Sends `raw` and reads until the server closes. A receive time-out only
// guards against a hang; nothing is timed.
QByteArray exchange(quint16 port, QByteArray raw)
{
    // A socket that cannot be made gives an empty result, which request() turns into status 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    // Thirty seconds, so a server that never closes ends the read loop instead of hanging the
    // test.
    timeval guard{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray received;
    // A short send counts as failure and nothing is read. MSG_NOSIGNAL makes a peer that has
    // already closed give an error rather than SIGPIPE.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::send(fd, raw.constData(), size_t(raw.size()), MSG_NOSIGNAL) == raw.size()) {
        char buffer[4096];
        // Reads until recv returns 0 (the server closed) or fails (the time-out above), so the
        // whole answer is collected whatever its length.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, n);
    }
    ::close(fd);
    return received;
}

// The exchange runs on another thread because the server only answers while this thread's event
// loop turns; a blocking call here would never be answered.
Reply request(quint16 port, const QByteArray &raw)
{
    auto pending = std::async(std::launch::async, exchange, port, raw);
    // The server answers through this thread's event loop.
    if (!QTest::qWaitFor([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000))
        return {};
    const QByteArray bytes = pending.get();
    Reply reply;
    // The head ends at the first blank line; anything after it is the body, empty for HEAD.
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    reply.head = bytes.left(end).toLower();
    reply.body = bytes.mid(end + 4);
    // The head is split on '\n' only, so each line keeps its '\r'. For "http/1.1 404 not found\r"
    // the second space-separated word, "404", is the status.
    const QList<QByteArray> status = reply.head.split('\n').first().split(' ');
    if (status.size() >= 2)
        reply.status = status.at(1).toInt();
    return reply;
}

// A connection of the test's own, left open: it sends `raw` (part of a
// request) and then nothing.
class HalfSent
{
public:
    // m_sent is false if the socket, the connect or a full send fails. An empty `raw` sends 0
    // bytes, which equals its size, so a connection that sends nothing still counts as sent.
    HalfSent(quint16 port, const QByteArray &raw)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The connection completes in the kernel's queue, before the server takes it.
        m_sent = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                 && ::send(m_fd, raw.constData(), size_t(raw.size()), MSG_NOSIGNAL) == raw.size();
    }
    // Closing here is what lets the server see these connections end when the test drops them.
    ~HalfSent()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HalfSent(const HalfSent &) = delete;
    HalfSent &operator=(const HalfSent &) = delete;
    bool sent() const { return m_sent; }
    // True once the server has closed the connection (nothing was ever
    // answered on it).
    bool closedByServer() const
    {
        // A non-blocking read of one byte. 0 means the server closed in order, and an error other
        // than EAGAIN/EWOULDBLOCK (a reset, say) also means closed. EAGAIN means the connection is
        // open with nothing to read. A byte received counts as still open.
        char byte;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_fd = -1;
    bool m_sent = false;
};

// The head is lower case, so `name` must be too. The line's trailing '\r' is removed by trimmed().
// An absent header gives an empty array.
QByteArray header(const Reply &reply, const QByteArray &name)
{
    for (const QByteArray &line : reply.head.split('\n'))
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// Creates missing parent folders first, so paths like "images/home.gif" and "other/secret.html"
// can be written directly.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_sitepreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void requests_data();
    void requests();
    void addresses();
    void startAndStop();
    void idleConnectionsClosed();
    void connectionsCapped();

private:
    // Holds the site folder HTML0001 and, beside it, the files no request may reach.
    QTemporaryDir m_top;
    QString site() const { return m_top.filePath(u"HTML0001"_s); }
    // The files the table asks for: name and bytes.
    QMap<QString, QByteArray> m_files;
};

// Lays out the site, files outside it, and links from inside the site that point inward or
// outward.
void tst_sitepreview::initTestCase()
{
    QVERIFY(m_top.isValid());
    // notes.txt exists but is of a type the site does not hold, and the asp file holds markup that
    // must come back as plain text.
    m_files = {
        {u"index.html"_s, "<html>index</html>"},
        {u"top.css"_s, "BODY { color: #000000 }"},
        {u"search.js"_s, "function buildsearch(){}"},
        {u"images/home.gif"_s, QByteArray("GIF89a\x01\x00\x01\x00", 10)},
        {u"images/a b#1.jpg"_s, QByteArray("\xff\xd8\xff\xe0 jpeg", 9)},
        {u"emailscript.asp"_s, "<% Const RECIPIENT = \"o@x.test\" %>"},
        {u"notes.txt"_s, "not a site file"},
    };
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        write(site() + u'/' + it.key(), it.value());
    // Beside the site, where no request may reach.
    write(m_top.filePath(u"secret.html"_s), "secret");
    // Reached from the site only through the "other" folder link made below.
    write(m_top.filePath(u"other/secret.html"_s), "secret");
    // A link whose target stays inside the folder, which must serve the target's bytes.
    QVERIFY(QFile::link(site() + u"/index.html"_s, site() + u"/inside.html"_s));
    QVERIFY(QFile::link(m_top.filePath(u"secret.html"_s), site() + u"/leave.html"_s));
    QVERIFY(QFile::link(m_top.filePath(u"other"_s), site() + u"/other"_s));
    // A sibling whose name starts with the site's own.
    write(m_top.filePath(u"HTML00012/secret.html"_s), "secret");
    // "…/HTML00012" begins with the same characters as "…/HTML0001", so a target counted inside by
    // comparing strings alone would let this through; path parts must match whole.
    QVERIFY(QFile::link(m_top.filePath(u"HTML00012"_s), site() + u"/sibling"_s));
}

void tst_sitepreview::requests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    // The Host header sent; "<port>" is replaced by the running server's port.
    QTest::addColumn<QByteArray>("host");   // "<port>" stands for the server's port
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file");      // the site file sent, for 200
    QTest::addColumn<QByteArray>("type");

    const QByteArray local = "127.0.0.1:<port>";
    const QByteArray html = "text/html; charset=utf-8";
    QTest::newRow("page") << QByteArray("GET") << QByteArray("/index.html") << local << 200 << u"index.html"_s << html;
    QTest::newRow("style sheet") << QByteArray("GET") << QByteArray("/top.css") << local << 200 << u"top.css"_s
                                 << QByteArray("text/css; charset=utf-8");
    QTest::newRow("script") << QByteArray("GET") << QByteArray("/search.js") << local << 200 << u"search.js"_s
                            << QByteArray("text/javascript; charset=utf-8");
    QTest::newRow("gif") << QByteArray("GET") << QByteArray("/images/home.gif") << local << 200 << u"images/home.gif"_s
                         << QByteArray("image/gif");
    QTest::newRow("encoded name") << QByteArray("GET") << QByteArray("/images/a%20b%231.jpg") << local << 200
                                  << u"images/a b#1.jpg"_s << QByteArray("image/jpeg");
    QTest::newRow("mailer as text") << QByteArray("GET") << QByteArray("/emailscript.asp") << local << 200
                                    << u"emailscript.asp"_s << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("query ignored") << QByteArray("GET") << QByteArray("/index.html?a=1") << local << 200 << u"index.html"_s
                                   << html;
    QTest::newRow("head") << QByteArray("HEAD") << QByteArray("/index.html") << local << 200 << u"index.html"_s << html;
    // The host name is matched without regard to case.
    QTest::newRow("by the name localhost") << QByteArray("GET") << QByteArray("/index.html") << QByteArray("LocalHost:<port>")
                                           << 200 << u"index.html"_s << html;
    QTest::newRow("link inside") << QByteArray("GET") << QByteArray("/inside.html") << local << 200 << u"index.html"_s << html;

    // Refused rows expect no file and no type; the host defaults to the server's own.
    const auto refused = [&](const char *name, const char *method, const char *target, int status,
                             const QByteArray &host = "127.0.0.1:<port>") {
        QTest::newRow(name) << QByteArray(method) << QByteArray(target) << host << status << QString() << QByteArray();
    };
    refused("parent", "GET", "/../secret.html", 404);
    refused("parent from a folder", "GET", "/images/../../secret.html", 404);
    // Percent-decoding comes before the ".." check, so encoded dots and slashes ("%2F" is '/')
    // must still be caught.
    refused("encoded parent", "GET", "/%2e%2e/secret.html", 404);
    refused("encoded parent and slash", "GET", "/%2E%2E%2Fsecret.html", 404);
    refused("parent then encoded slash", "GET", "/..%2fsecret.html", 404);
    refused("link leaving", "GET", "/leave.html", 404);
    refused("through a folder link leaving", "GET", "/other/secret.html", 404);
    refused("through a link to a longer-named sibling", "GET", "/sibling/secret.html", 404);
    refused("folder", "GET", "/images", 404);
    refused("folder with slash", "GET", "/images/", 404);
    refused("root", "GET", "/", 404);
    refused("other type", "GET", "/notes.txt", 404);
    refused("missing", "GET", "/missing.html", 404);
    // Decoding gives a name with a NUL byte before ".gif"; the answer must still be 404.
    refused("NUL", "GET", "/index.html%00.gif", 404);
    refused("post", "POST", "/emailscript.asp", 405);
    refused("put", "PUT", "/index.html", 405);
    refused("delete", "DELETE", "/index.html", 405);
    // "*" does not start with '/', yet 405 is expected rather than 400, so the method is judged
    // before the target.
    refused("options", "OPTIONS", "*", 405);
    refused("not from the root", "GET", "index.html", 400);
    refused("another host", "GET", "/index.html", 400, "shop.example:<port>");
    // The port is part of the host check: the right address with another port is refused.
    refused("another port", "GET", "/index.html", 400, "127.0.0.1:1");
}

void tst_sitepreview::requests()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(QByteArray, type);

    // A fresh server per row, so no row depends on another's connections.
    SitePreview preview;
    const auto started = preview.start(site());
    QVERIFY2(started, qPrintable(started.error().description));
    const quint16 port = quint16(started->port());
    // The fetched `host` is a copy, so replacing the placeholder in it leaves the table unchanged.
    QByteArray raw = method + ' ' + target + " HTTP/1.1\r\nHost: " + host.replace("<port>", QByteArray::number(port))
                     + "\r\nUser-Agent: test\r\n";
    // "Name=Ann&" is 9 bytes, matching Content-Length, so the server sees a whole request before
    // refusing the method.
    if (method == "POST")
        raw += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\nName=Ann&";
    else
        raw += "\r\n";
    const Reply reply = request(port, raw);
    QCOMPARE(reply.status, status);
    if (status != 200) {
        // A refusal must carry no site or outside bytes: "index" is in index.html and "secret" in
        // every outside file.
        QVERIFY2(!reply.body.contains("secret") && !reply.body.contains("index"), reply.body.constData());
        // The head is lowered, so the server's Allow value appears as "get, head".
        if (status == 405)
            QCOMPARE(header(reply, "allow"), QByteArray("get, head"));
        return;
    }
    QCOMPARE(header(reply, "content-type"), type.toLower());
    const QByteArray bytes = m_files.value(file);
    // Content-Length is the file's size even for HEAD, whose body is empty.
    QCOMPARE(header(reply, "content-length"), QByteArray::number(bytes.size()));
    QCOMPARE(reply.body, method == "HEAD" ? QByteArray() : bytes);
}

void tst_sitepreview::addresses()
{
    SitePreview preview;
    // No address is given before start.
    QVERIFY(preview.urlOf(u"index.html"_s).isEmpty());
    const auto root = preview.start(site());
    QVERIFY2(root, qPrintable(root.error().description));
    QCOMPARE(root->scheme(), u"http"_s);
    QCOMPARE(root->host(), u"127.0.0.1"_s);
    QVERIFY(root->port() > 0);
    // The address of a name that needs encoding reaches that file.
    const QUrl picture = preview.urlOf(u"images/a b#1.jpg"_s);
    // The space becomes %20 and '#' becomes %23; left raw, '#' would begin a fragment and the file
    // name would be cut.
    QCOMPARE(picture.toString(QUrl::FullyEncoded),
             u"http://127.0.0.1:%1/images/a%20b%231.jpg"_s.arg(root->port()));
    const Reply reply = request(quint16(root->port()), "GET " + picture.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                                                          + " HTTP/1.1\r\nHost: " + picture.authority().toLatin1() + "\r\n\r\n");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, m_files.value(u"images/a b#1.jpg"_s));
}

void tst_sitepreview::startAndStop()
{
    SitePreview preview;
    // A folder that does not exist fails, and the error names it.
    const auto missing = preview.start(m_top.filePath(u"no-such-site"_s));
    QVERIFY(!missing);
    QVERIFY2(missing.error().description.contains(u"no-such-site"_s), qPrintable(missing.error().description));
    QVERIFY(!preview.isRunning());
    const auto file = preview.start(site() + u"/index.html"_s);
    QVERIFY(!file);

    // A second start serves the new folder only.
    QVERIFY(preview.start(m_top.path()));
    QVERIFY(preview.start(site()));
    const quint16 port = quint16(preview.urlOf(QString()).port());
    // No Host header is sent here: the answer is 404 for the path, not 400, so a missing Host is
    // not refused.
    QCOMPARE(request(port, "GET /secret.html HTTP/1.1\r\n\r\n").status, 404);
    QCOMPARE(request(port, "GET /index.html HTTP/1.0\r\n\r\n").status, 200);

    preview.stop();
    QVERIFY(!preview.isRunning());
    QVERIFY(preview.urlOf(u"index.html"_s).isEmpty());
}

void tst_sitepreview::idleConnectionsClosed()
{
    // The idle limit is 200 ms, so half-sent connections are closed quickly.
    SitePreview preview(PreviewLimits{200, 64});
    const auto root = preview.start(site());
    QVERIFY2(root, qPrintable(root.error().description));
    const quint16 port = quint16(root->port());
    // One connection stops inside a header, the other sends nothing at all; neither ever gives a
    // whole request head.
    const HalfSent half(port, "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:");
    const HalfSent silent(port, QByteArray());
    QVERIFY(half.sent() && silent.sent());
    // The wait only guards against a hang.
    QVERIFY(QTest::qWaitFor([&] { return half.closedByServer() && silent.closedByServer(); }, 30000));
    // The server must also drop its count of them, not only close the sockets.
    QTRY_COMPARE_WITH_TIMEOUT(preview.openConnections(), 0, 30000);
    // Closing idle connections leaves the server able to answer the next request.
    QCOMPARE(request(port, "GET /index.html HTTP/1.0\r\n\r\n").status, 200);
}

void tst_sitepreview::connectionsCapped()
{
    constexpr int cap = 4;
    // The idle limit is ten minutes, so only the cap, never a time-out, can close a connection
    // during this test.
    SitePreview preview(PreviewLimits{600000, cap});
    const auto root = preview.start(site());
    QVERIFY2(root, qPrintable(root.error().description));
    const quint16 port = quint16(root->port());
    std::vector<std::unique_ptr<HalfSent>> idle;
    // Twelve connections against a cap of 4, each sending a request line but no blank line, so
    // none is ever a whole request.
    for (int i = 0; i < 3 * cap; ++i) {
        idle.push_back(std::make_unique<HalfSent>(port, "GET /index.html HTTP/1.1\r\n"));
        QVERIFY(idle.back()->sent());
        // Taken by the server before the next comes, so "oldest" is known;
        // past the cap, each one taken closes the oldest.
        if (i < cap)
            QVERIFY(QTest::qWaitFor([&] { return preview.openConnections() == i + 1; }, 30000));
        else
            QVERIFY2(QTest::qWaitFor([&] { return idle.at(size_t(i - cap))->closedByServer(); }, 30000),
                     qPrintable(QString::number(i - cap)));
        QVERIFY(preview.openConnections() <= cap);
    }
    // Hence idle[0] to idle[7] are closed and idle[8] to idle[11], the last four taken, remain
    // open.
    for (int i = 0; i < 2 * cap; ++i)
        QVERIFY2(idle.at(size_t(i))->closedByServer(), qPrintable(QString::number(i)));
    for (int i = 2 * cap; i < 3 * cap; ++i)
        QVERIFY2(!idle.at(size_t(i))->closedByServer(), qPrintable(QString::number(i)));
    // A browser's request is still answered.
    const Reply reply = request(port, "GET /index.html HTTP/1.0\r\n\r\n");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, m_files.value(u"index.html"_s));
    QVERIFY(preview.openConnections() <= cap);
}

// Runs the tests under a core application with its event loop and no GUI, which the server needs
// to answer.
QTEST_GUILESS_MAIN(tst_sitepreview)
#include "tst_sitepreview.moc"
