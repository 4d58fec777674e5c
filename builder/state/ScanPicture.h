#pragma once

// One picture from the current scanner or camera, as every builder command
// that scans takes it (the main window's Acquire, the image browser's
// Image from Scanner/DigiCam): one scan at a time for the whole builder, run
// on a worker thread behind a progress window the user can cancel.

#include "platform/Result.h"
#include "platform/scanner/Scanner.h"

#include <QVariantMap>

namespace kv {
struct Remembered;
}

namespace kv::scanning {

// SANE serves one piece of work at a time; a command chosen while a scan is
// still running (before its progress window shows) is ignored. The builder's
// state says whether one is running (Remembered::gScanning); the guard that marks it
// clears it again when it goes.
struct ScanGuard {
    explicit ScanGuard(Remembered &s);
    ~ScanGuard();
    ScanGuard(const ScanGuard &) = delete;
    ScanGuard &operator=(const ScanGuard &) = delete;
    bool &scanning;
    // False when another scan was running already: do nothing then.
    const bool acquired;
};

// Takes one picture from the current source with a progress window. A
// cancelled scan comes back as Acquired::cancelled; the caller holds a
// ScanGuard. `options` are SANE options for the scan (tests use them).
Result<scanner::Acquired> ScanOnePicture(const QVariantMap &options);

} // namespace kv::scanning
