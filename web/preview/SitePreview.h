#pragma once

// A generated site opened in a browser from the disk. Browsers refuse the
// site's frames their parent when the pages come from file:// (every page
// calls parent.*), so the site is served over HTTP instead: one folder's
// files, read-only, on 127.0.0.1 at a free port, to this machine only.
//
// Only GET and HEAD (405 otherwise). The path is percent-decoded and must
// stay inside the folder: a ".." part, a link whose target leaves the
// folder, a folder itself (no listings) and a file of a type the site does
// not hold (html, css, js, gif, jpg; asp shown as plain text) are all
// answered 404. A request naming another host than this server is refused
// (400), so no other site can reach the folder through a name of its own.
//
// The server answers on the thread that starts it, through that thread's
// event loop (the wizard's window thread), and stops when the object goes.
//
// A connection has a limited time to send its request head, and then to take
// each part of the answer; one that lets it pass is closed. At most so many
// connections are open at once: one more closes the connection that has
// waited longest without a whole request, or, when every one is being
// answered, is itself closed. So connections left half-sent never take every
// file descriptor, and a browser's request is still answered.

#include "platform/Result.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace kv::web {

struct PreviewLimits {
    int idleMilliseconds = 15000; // for a request head, and for each write to be taken
    int maxConnections = 64;
};

class SitePreview
{
public:
    explicit SitePreview(PreviewLimits limits = {});
    ~SitePreview();
    SitePreview(const SitePreview &) = delete;
    SitePreview &operator=(const SitePreview &) = delete;

    // Serves `folder` (an existing folder) and returns the address of its
    // root. A preview already running stops first and serves the new folder.
    Result<QUrl> start(const QString &folder);
    void stop();
    bool isRunning() const;

    // The address of `file` ("index.html", "images/home.gif") in the folder
    // served, its parts percent-encoded; empty while not running.
    QUrl urlOf(const QString &file) const;

    // The connections open now; 0 while not running.
    int openConnections() const;

private:
    PreviewLimits m_limits;
    class Server;
    std::unique_ptr<Server> m_server;
};

// What the server would send for a request: its status and, for 200, the
// file and its content type. Exposed for tests; `root` is canonical.
struct PreviewAnswer {
    int status = 404;
    QString file;        // the file to send when status is 200
    QByteArray type;     // its Content-Type
};
PreviewAnswer AnswerPreviewRequest(const QString &root, const QByteArray &method, const QByteArray &target);

} // namespace kv::web
