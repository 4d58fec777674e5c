#pragma once

// The media player control ("KVOMedia.KVOPlayer") as its hosts drive it: by
// the names of its members, through Qt's meta-object system, so a host needs
// no header of the control library and a test can stand in a small object
// with the same names.

#include "platform/media/MediaTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace kv::media {

class PlayerControl
{
public:
    // `player` is not owned; every call does nothing once it is gone.
    explicit PlayerControl(QObject *player = nullptr) : m_player(player) {}

    QObject *object() const { return m_player; }

    // The members the hosts use that `player` does not have, as
    // "Name" (properties), "Name(types)" (methods) and "Name() event".
    static QStringList missingMembers(const QObject *player);

    void CloseAll();
    void CloseMovie();
    void StopMovie();
    void PlayMovie(bool bFullScreen, bool bFromStart);

    bool ShowPlayer() const;
    void setShowPlayer(bool show);
    void setDevice(Device device);
    void setVideoType(VideoType type);
    // Setting the file name opens the clip.
    void setFileName(const QString &path);
    // The failure of the last member called, empty when it worked (or when
    // the player does not say).
    QString lastError() const;

private:
    void call(const char *method);
    void set(const char *property, const QVariant &value);

    QPointer<QObject> m_player;
};

} // namespace kv::media
