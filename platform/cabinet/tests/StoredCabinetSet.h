#pragma once

// A small spanned cabinet set written for tests, without compression. Each
// file is a folder of its own, cut into 32 KB data blocks, and the blocks
// are dealt to the cabinets in turn; a file whose blocks cross a cabinet's
// end is continued in the next one (listed in both, its folder continued,
// the data block at the boundary split in two parts).
// The next cabinet's continued folder holds nothing but that file's rest,
// which is what libmspack expects: when it joins a folder across two
// cabinets it drops every entry the second cabinet lists in that folder,
// and it counts the boundary block once for both parts.
// It shows how the reader follows a set; the cabinet maker's own spanned
// sets are tested where it is.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>

namespace kv::test {

struct StoredFile {
    QByteArray name;
    QByteArray content;
};

namespace detail {
inline void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}
inline void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}
} // namespace detail

// Writes the set: cabinet i (from 0) at paths[i], with at most
// `blocksPerCabinet` data blocks (the last cabinet takes what is left). Each
// header names the next cabinet by the file name of paths[i + 1]. Files must
// not be empty. False when a file cannot be written.
inline bool writeStoredCabinetSet(const QStringList &paths, const QList<StoredFile> &files, int blocksPerCabinet)
{
    using detail::put16;
    using detail::put32;
    constexpr int kBlock = 32768;
    constexpr quint16 kFromPrevious = 0xFFFD, kToNext = 0xFFFE, kPreviousAndNext = 0xFFFF;

    // Each cabinet's folders: which file, and which of its blocks.
    struct Segment {
        int file;
        int firstBlock;
        int blocks;
    };
    QList<QList<Segment>> cabinets(paths.size());
    int cabinet = 0;
    int used = 0;
    for (int i = 0; i < files.size(); ++i) {
        const int blocks = int((files[i].content.size() + kBlock - 1) / kBlock);
        int block = 0;
        while (block < blocks) {
            if (used == blocksPerCabinet && cabinet + 1 < paths.size()) {
                ++cabinet;
                used = 0;
            }
            const int room = cabinet + 1 == paths.size() ? blocks - block : std::min(blocks - block, blocksPerCabinet - used);
            cabinets[cabinet].append({i, block, room});
            block += room;
            used += room;
        }
    }

    for (int cab = 0; cab < paths.size(); ++cab) {
        const QList<Segment> &folders = cabinets[cab];
        QByteArray names;
        quint16 flags = 0;
        if (cab > 0) {
            flags |= 0x0001;
            names += QFileInfo(paths[cab - 1]).fileName().toLatin1() + '\0' + QByteArray("Disk ") + QByteArray::number(cab) + '\0';
        }
        if (cab + 1 < paths.size()) {
            flags |= 0x0002;
            names += QFileInfo(paths[cab + 1]).fileName().toLatin1() + '\0' + QByteArray("Disk ") + QByteArray::number(cab + 2) + '\0';
        }

        QByteArray fileEntries;
        for (int f = 0; f < folders.size(); ++f) {
            const Segment &segment = folders[f];
            const StoredFile &file = files[segment.file];
            const int blocks = int((file.content.size() + kBlock - 1) / kBlock);
            const bool fromPrevious = segment.firstBlock > 0;
            const bool toNext = segment.firstBlock + segment.blocks < blocks;
            quint16 folder = quint16(f);
            if (fromPrevious && toNext)
                folder = kPreviousAndNext;
            else if (fromPrevious)
                folder = kFromPrevious;
            else if (toNext)
                folder = kToNext;
            put32(fileEntries, quint32(file.content.size()));
            put32(fileEntries, 0);
            put16(fileEntries, folder);
            put16(fileEntries, quint16(((2026 - 1980) << 9) | (3 << 5) | 9)); // 2026-03-09
            put16(fileEntries, quint16((14 << 11) | (5 << 5) | 3));          // 14:05:06
            put16(fileEntries, 0x20);                                         // archived
            fileEntries += file.name + '\0';
        }

        const quint32 foldersOffset = 36 + quint32(names.size());
        const quint32 filesOffset = foldersOffset + 8 * quint32(folders.size());
        quint32 dataOffset = filesOffset + quint32(fileEntries.size());
        QByteArray folderEntries;
        QByteArray data;
        for (const Segment &segment : folders) {
            const QByteArray &content = files[segment.file].content;
            const int blocks = int((content.size() + kBlock - 1) / kBlock);
            const bool fromPrevious = segment.firstBlock > 0;
            const bool toNext = segment.firstBlock + segment.blocks < blocks;
            put32(folderEntries, dataOffset + quint32(data.size()));
            put16(folderEntries, quint16(segment.blocks + (toNext ? 1 : 0)));
            put16(folderEntries, 0); // stored
            const auto putBlock = [&data](const QByteArray &bytes, int uncompressed) {
                put32(data, 0); // no checksum
                put16(data, quint16(bytes.size()));
                put16(data, quint16(uncompressed));
                data += bytes;
            };
            for (int block = segment.firstBlock; block < segment.firstBlock + segment.blocks; ++block) {
                const QByteArray bytes = content.mid(qint64(block) * kBlock, kBlock);
                // The block split at the previous cabinet's end: its second
                // part, with the whole block's size.
                if (block == segment.firstBlock && fromPrevious)
                    putBlock(bytes.mid(bytes.size() / 2), int(bytes.size()));
                else
                    putBlock(bytes, int(bytes.size()));
            }
            // A continued folder splits its next block over the cabinets'
            // boundary; the first part says so with an uncompressed size of 0.
            if (toNext) {
                const QByteArray next = content.mid(qint64(segment.firstBlock + segment.blocks) * kBlock, kBlock);
                putBlock(next.left(next.size() / 2), 0);
            }
        }

        QByteArray out("MSCF");
        put32(out, 0);
        put32(out, dataOffset + quint32(data.size()));
        put32(out, 0);
        put32(out, filesOffset);
        put32(out, 0);
        out.append(char(3)).append(char(1));
        put16(out, quint16(folders.size()));
        put16(out, quint16(folders.size()));
        put16(out, flags);
        put16(out, 0x4B56); // set id
        put16(out, quint16(cab));
        out += names + folderEntries + fileEntries + data;

        QDir().mkpath(QFileInfo(paths[cab]).absolutePath());
        QFile target(paths[cab]);
        if (!target.open(QIODevice::WriteOnly) || target.write(out) != out.size())
            return false;
    }
    return true;
}

} // namespace kv::test
