#pragma once

// A throwaway database key for a benchmark's files, set as the suite's key
// (KESTOVAR_DB_KEY) before the application starts and returned so a shell
// run beside ours can be given the same key.

#include <QByteArray>
#include <QRandomGenerator>

namespace kv::bench {

inline QByteArray useThrowawayKey()
{
    QByteArray key;
    for (int i = 0; i < 16; ++i)
        key += char('a' + QRandomGenerator::global()->bounded(26));
    qputenv("KESTOVAR_DB_KEY", key);
    return key;
}

} // namespace kv::bench
