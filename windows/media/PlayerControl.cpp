/*
 * Drives a media player object by member names through Qt's meta-object system. missingMembers
 * checks an object against the property, method and signal names listed here. The other members
 * forward to m_player, do nothing when it is null, and log a qWarning when a call or a property
 * set is refused.
 */
#include "windows/media/PlayerControl.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QVariant>

namespace kv::media {

namespace {

// Written in Qt's normalized form without spaces, as indexOfMethod and indexOfSignal require.
constexpr const char *kProperties[] = {"FileName", "VideoType", "Device", "ShowPlayer"};
constexpr const char *kMethods[] = {"CloseAll()", "CloseMovie()", "StopMovie()", "PlayMovie(bool,bool)"};
constexpr const char *kEvents[] = {"Playing()", "AfterFullStop()", "Resize()"};

} // namespace

QStringList PlayerControl::missingMembers(const QObject *player)
{
    QStringList missing;
    if (!player)
        return {QStringLiteral("the control itself")};
    const QMetaObject *meta = player->metaObject();
    for (const char *name : kProperties) {
        const int index = meta->indexOfProperty(name);
        // A property that exists but cannot be written counts as missing.
        if (index < 0 || !meta->property(index).isWritable())
            missing << QLatin1String(name);
    }
    for (const char *signature : kMethods) {
        if (meta->indexOfMethod(signature) < 0)
            missing << QLatin1String(signature);
    }
    for (const char *signature : kEvents) {
        if (meta->indexOfSignal(signature) < 0)
            missing << QLatin1String(signature) + QLatin1String(" event");
    }
    return missing;
}

void PlayerControl::call(const char *method)
{
    // DirectConnection runs the method at once in the caller's thread; invokeMethod returns false
    // when no method of that name takes no arguments.
    if (m_player && !QMetaObject::invokeMethod(m_player, method, Qt::DirectConnection))
        qWarning("the media player has no method %s", method);
}

void PlayerControl::set(const char *property, const QVariant &value)
{
    // setProperty returns false for a name the class does not declare, and Qt then adds it as a
    // dynamic property; that false return triggers the warning.
    if (m_player && !m_player->setProperty(property, value))
        qWarning("the media player does not take its %s", property);
}

void PlayerControl::CloseAll()
{
    call("CloseAll");
}

void PlayerControl::CloseMovie()
{
    call("CloseMovie");
}

void PlayerControl::StopMovie()
{
    call("StopMovie");
}

void PlayerControl::PlayMovie(bool bFullScreen, bool bFromStart)
{
    if (m_player
        && !QMetaObject::invokeMethod(m_player, "PlayMovie", Qt::DirectConnection, Q_ARG(bool, bFullScreen),
                                      Q_ARG(bool, bFromStart)))
        qWarning("the media player has no method PlayMovie(bool,bool)");
}

bool PlayerControl::ShowPlayer() const
{
    // False when there is no player or the property is absent, since an invalid QVariant converts
    // to false.
    return m_player && m_player->property("ShowPlayer").toBool();
}

void PlayerControl::setShowPlayer(bool show)
{
    set("ShowPlayer", show);
}

// The control declares its enumerations as Q_ENUMs with these numbers; the
// property converts a number to its own enumeration.
void PlayerControl::setDevice(Device device)
{
    set("Device", int(device));
}

void PlayerControl::setVideoType(VideoType type)
{
    set("VideoType", int(type));
}

void PlayerControl::setFileName(const QString &path)
{
    set("FileName", path);
}

QString PlayerControl::lastError() const
{
    QString error;
    // Checked first, so a player without lastError() yields an empty string and invokeMethod gives
    // no warning.
    if (m_player && m_player->metaObject()->indexOfMethod("lastError()") >= 0)
        QMetaObject::invokeMethod(m_player, "lastError", Qt::DirectConnection, Q_RETURN_ARG(QString, error));
    return error;
}

} // namespace kv::media
