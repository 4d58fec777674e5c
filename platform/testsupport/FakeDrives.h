#pragma once

// Drives a test chooses: their roots and types, what each volume answers,
// and a disc that goes into its drive after some looks at the list.

#include "platform/Drives.h"

#include <QString>

#include <vector>

namespace kv::test {

class FakeDrives final : public Drives
{
public:
    struct Entry {
        Drive drive;
        Volume volume;
        // The root the drive gets once the list has been read this many
        // times (a disc inserted while the question waited); 0: never.
        int rootAfterLooks = 0;
        QString laterRoot;
    };

    std::vector<Entry> entries;
    // What any path on no listed drive answers (a hard disk with room).
    Volume otherVolume{false, 1 << 20, false};
    mutable int looks = 0;

    std::vector<Drive> list() const override
    {
        ++looks;
        std::vector<Drive> drives;
        for (const Entry &e : entries) {
            Drive d = e.drive;
            if (e.rootAfterLooks > 0 && looks >= e.rootAfterLooks)
                d.root = e.laterRoot;
            drives.push_back(d);
        }
        return drives;
    }

    Volume volumeOf(const QString &path) const override
    {
        for (const Entry &e : entries) {
            const QString root = e.drive.root.isEmpty() ? e.laterRoot : e.drive.root;
            if (!root.isEmpty() && path.startsWith(root))
                return e.volume;
        }
        return otherVolume;
    }
};

} // namespace kv::test
