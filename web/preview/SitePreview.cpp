/*
 * Serves a made site folder over HTTP on the loopback address so a browser can show it. The
 * QTcpServer hands each connection to Server::accept, which waits for a whole request head, checks
 * its Host header, maps the target to a file through AnswerPreviewRequest and writes one reply
 * before closing. Open connections are capped by the limits given, and the oldest one still
 * waiting is closed to make room. Each one is dropped once it has been idle for the set time.
 * start must run before urlOf gives an address, and stop or a new start throws the server away
 * with its sockets.
 */
#include "web/preview/SitePreview.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace kv::web {

namespace {

// A request head longer than this is no browser's.
constexpr qsizetype kHeadLimit = 16 * 1024;

// Only these suffixes are served; an empty type makes the request go without a file.
QByteArray contentType(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("css"))
        return "text/css; charset=utf-8";
    if (suffix == QLatin1String("js"))
        return "text/javascript; charset=utf-8";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    // The order mailer runs on the shop's server, never here: shown as text.
    if (suffix == QLatin1String("asp"))
        return "text/plain; charset=utf-8";
    return {};
}

// Any status other than 200, 400 and 405 reads "Not Found".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    default: return "Not Found";
    }
}

} // namespace

// A refused target is answered with the answer as it was made, carrying no file.
PreviewAnswer AnswerPreviewRequest(const QString &root, const QByteArray &method, const QByteArray &target)
{
    PreviewAnswer answer;
    if (method != "GET" && method != "HEAD") {
        answer.status = 405;
        return answer;
    }
    if (!target.startsWith('/')) {
        answer.status = 400;
        return answer;
    }
    QByteArray encoded = target;
    // The query and fragment are cut off before decoding, so an encoded "?" stays in the name:
    // "/a%3Fb.html" asks for the file "a?b.html".
    if (const qsizetype end = encoded.indexOf('?'); end >= 0)
        encoded.truncate(end);
    if (const qsizetype end = encoded.indexOf('#'); end >= 0)
        encoded.truncate(end);
    // Decoded before the parts are read, so "%2e%2e" and "%2f" are judged as
    // the file system will see them.
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded);
    if (decoded.contains('\0'))
        return answer;
    QStringList parts;
    // Empty parts are skipped, so "//index.html" reads as "index.html", and "." is dropped; ".."
    // refuses the whole target even where it would stay inside, as in "a/../b".
    for (const QString &part : QString::fromUtf8(decoded).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return answer;
        if (part != QLatin1String("."))
            parts << part;
    }
    // "/" alone names no file.
    if (parts.isEmpty())
        return answer;
    const QByteArray type = contentType(parts.last());
    if (type.isEmpty())
        return answer;
    // Links are followed, and what they lead to must still be inside.
    const QString real = QFileInfo(root + QLatin1Char('/') + parts.join(QLatin1Char('/'))).canonicalFilePath();
    // The root is checked with a "/" after it, so a sibling folder such as "site2" next to a root
    // "site" is not taken as inside it.
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !platform::isRegularFile(real))
        return answer;
    answer.status = 200;
    answer.file = real;
    answer.type = type;
    return answer;
}

class SitePreview::Server
{
public:
    explicit Server(const PreviewLimits &limits) : limits(limits) {}

    const PreviewLimits limits;
    QString root;
    // The connections open, in the order they came. Declared before the
    // server, whose sockets go with it.
    QList<QTcpSocket *> open;
    QTcpServer tcp;

    void accept(QTcpSocket *socket)
    {
        // A connection over the limit is aborted only when every open one is already being
        // answered.
        if (open.size() >= limits.maxConnections && !closeOldestWaiting()) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        open.append(socket);
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        // An idle time of zero or below still gives a timer of 1 ms.
        timer->setInterval(std::max(1, limits.idleMilliseconds));
        // The timer is a child of the socket, so it is deleted with it, and the handlers are tied
        // to the server object so they stop with it.
        QObject::connect(timer, &QTimer::timeout, &tcp, [this, socket] { drop(socket); });
        // Once answered, each part of the answer the browser takes gives it
        // the time again.
        QObject::connect(socket, &QTcpSocket::bytesWritten, timer, qOverload<>(&QTimer::start));
        QObject::connect(socket, &QTcpSocket::readyRead, &tcp, [this, socket] { answer(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, &tcp, [this, socket] { drop(socket); });
        // A socket deleted by any route, the server's own end included, leaves the list.
        QObject::connect(socket, &QObject::destroyed, &tcp, [this, socket] { open.removeOne(socket); });
        timer->start();
        // Bytes that arrived before the handlers were connected are answered here, since they
        // would raise no readyRead.
        if (socket->bytesAvailable() > 0)
            answer(socket);
    }

    void drop(QTcpSocket *socket)
    {
        open.removeOne(socket);
        socket->abort();
        socket->deleteLater();
    }

    // Closes the oldest connection still without a whole request; false when
    // every open connection is being answered.
    bool closeOldestWaiting()
    {
        for (QTcpSocket *socket : std::as_const(open)) {
            if (!socket->property("kvAnswered").toBool()) {
                drop(socket);
                return true;
            }
        }
        return false;
    }

    bool hostAccepted(const QByteArray &host) const
    {
        if (host.isEmpty())
            return true; // HTTP/1.0 names no host
        const QByteArray port = ':' + QByteArray::number(tcp.serverPort());
        const QByteArray lower = host.trimmed().toLower();
        return lower == "127.0.0.1" + port || lower == "localhost" + port;
    }

    void answer(QTcpSocket *socket)
    {
        // Each connection is answered once, and what comes after the first request is discarded.
        if (socket->property("kvAnswered").toBool()) {
            socket->readAll(); // nothing more is read from this connection
            return;
        }
        // The head is peeked so that a partial one stays buffered; 4 bytes over the limit let a
        // terminator just at the limit still be found.
        const QByteArray head = socket->peek(kHeadLimit + 4);
        qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0 && head.size() <= kHeadLimit)
            return; // the rest of the head is still on its way
        // The connection is marked as answered before anything is read, so closeOldestWaiting no
        // longer picks it, and its idle time starts again.
        socket->setProperty("kvAnswered", true);
        socket->readAll();
        if (auto *timer = socket->findChild<QTimer *>())
            timer->start();
        if (end < 0) {
            send(socket, 400, {}, {}, false);
            return;
        }
        const QList<QByteArray> lines = head.left(end).split('\n');
        // The request line is split at single spaces and must give exactly three parts.
        const QList<QByteArray> request = lines.first().trimmed().split(' ');
        if (request.size() != 3 || !request.at(2).startsWith("HTTP/1.")) {
            send(socket, 400, {}, {}, false);
            return;
        }
        QByteArray host;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            // When there are several Host lines, the last one counts.
            if (line.toLower().startsWith("host:"))
                host = line.mid(5).trimmed();
        }
        if (!hostAccepted(host)) {
            send(socket, 400, {}, {}, false);
            return;
        }
        const PreviewAnswer found = AnswerPreviewRequest(root, request.at(0), request.at(1));
        const bool headOnly = request.at(0) == "HEAD";
        if (found.status != 200) {
            send(socket, found.status, {}, {}, headOnly);
            return;
        }
        // A file that cannot be read after it was found is answered 404.
        auto bytes = platform::readWholeFile(found.file);
        if (!bytes) {
            send(socket, 404, {}, {}, headOnly);
            return;
        }
        send(socket, 200, found.type, bytes.value(), headOnly);
    }

    static void send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body, bool headOnly)
    {
        // Other statuses get their reason text as the body; HEAD gets the same headers, the
        // Content-Length of that body included, with no body sent.
        const QByteArray text = status == 200 ? body : reason(status) + '\n';
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
        reply += "Content-Type: " + (status == 200 ? type : QByteArray("text/plain; charset=utf-8")) + "\r\n";
        reply += "Content-Length: " + QByteArray::number(text.size()) + "\r\n";
        if (status == 405)
            reply += "Allow: GET, HEAD\r\n";
        reply += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
        if (!headOnly)
            reply += text;
        socket->write(reply);
        // Bytes not yet written are sent before the connection closes.
        socket->disconnectFromHost();
    }
};

SitePreview::SitePreview(PreviewLimits limits) : m_limits(limits) {}

SitePreview::~SitePreview() = default;

Result<QUrl> SitePreview::start(const QString &folder)
{
    // A new start throws away any server already running.
    stop();
    const QFileInfo info(folder);
    if (!info.isDir())
        return fileError(folder, info.exists() ? ENOTDIR : ENOENT, FileAccess::Read);
    auto server = std::make_unique<Server>(m_limits);
    // The canonical root is the one AnswerPreviewRequest compares canonical file paths against.
    server->root = info.canonicalFilePath();
    // Port 0 lets the system choose a free port, which urlOf then reads back.
    if (!server->tcp.listen(QHostAddress::LocalHost, 0))
        return Error{Error::kUnnumbered,
                     QStringLiteral("The site cannot be shown in the browser: %1").arg(server->tcp.errorString())};
    Server *s = server.get();
    QObject::connect(&s->tcp, &QTcpServer::newConnection, &s->tcp, [s] {
        // Every pending connection is taken, since one signal can stand for several.
        while (QTcpSocket *socket = s->tcp.nextPendingConnection())
            s->accept(socket);
    });
    // Out of file descriptors the server stops accepting; it tries again a
    // little later rather than never (or at once, over and over).
    QObject::connect(&s->tcp, &QTcpServer::acceptError, &s->tcp, [s] {
        QTimer::singleShot(1000, &s->tcp, [s] { s->tcp.resumeAccepting(); });
    });
    m_server = std::move(server);
    // The address of the site's root.
    return urlOf(QString());
}

void SitePreview::stop()
{
    m_server.reset();
}

bool SitePreview::isRunning() const
{
    return m_server && m_server->tcp.isListening();
}

int SitePreview::openConnections() const
{
    return m_server ? int(m_server->open.size()) : 0;
}

QUrl SitePreview::urlOf(const QString &file) const
{
    if (!isRunning())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->tcp.serverPort());
    url.setPath(QLatin1Char('/') + file, QUrl::DecodedMode);
    return url;
}

} // namespace kv::web
