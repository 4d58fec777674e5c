#include "platform/db/DatabaseKey.h"

#include <QtGlobal>

namespace kv::db {

namespace {
// Sixteen letters, the same in every program and in the shipped template.
constexpr char kDefaultKey[] = "KvoRtPlmXqWzHnJd";
} // namespace

QByteArray databaseKey()
{
    const QByteArray fromEnvironment = qgetenv("KESTOVAR_DB_KEY");
    return fromEnvironment.isEmpty() ? QByteArray(kDefaultKey) : fromEnvironment;
}

} // namespace kv::db
