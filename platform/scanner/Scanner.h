#pragma once

// Scanners and cameras through SANE: the list of sources, the source chosen
// for later acquisitions, and the acquisition of one picture. The only code
// that includes the SANE headers. A failure's number is SANE's status code
// for it (SANE_Status: 4 for an unknown device, 9 for a failed transfer...).

#include "platform/Result.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>

namespace kv::scanner {

struct Source {
    QString name; // SANE device name, e.g. "test:0"
    QString vendor;
    QString model;
    QString type;
    // What a list of sources shows.
    QString label() const;
};

// The sources SANE finds now; an empty list when there are none.
Result<QList<Source>> sources();

// The source that acquisitions use when they name none; empty until chosen.
QString currentSource();
void setCurrentSource(const QString &name);

struct Acquired {
    QImage image;           // null when cancelled
    bool cancelled = false; // the user or the device cancelled
};

// Takes one picture from `device` (empty: the current source, else the first
// one found). `options` sets device options by their SANE names before the
// scan ("mode", "resolution", ...); unknown or inactive ones are skipped.
// Setting *cancel from another thread stops the scan, which then reports
// itself cancelled. Only one acquisition may run at a time. Fails when no
// source is found, the device refuses, or no picture arrives.
Result<Acquired> acquire(const QString &device = {}, const QVariantMap &options = {},
                 const std::atomic<bool> *cancel = nullptr);

} // namespace kv::scanner
