#pragma once

// This process's memory as the kernel counts it, for benchmarks that print
// the peak of each phase.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kv::bench {

// Resets the kernel's high-water mark, so each phase reports its own peak.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A kB figure of /proc/self/status ("VmHWM:", "VmRSS:"); -1 when unreadable.
inline long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace kv::bench
