#pragma once

// Writes cabinet files (the "MSCF" format the setup program reads) from files
// on disk, compressed with MS-ZIP on zlib's raw deflate or stored. A set of
// cabinets can be capped in size: a cabinet that is full is closed and the
// file that did not fit continues in the next one (a continued folder), so a
// set spans as many disks as it needs. Data streams through in blocks of at
// most 32 KB; neither a whole file nor a whole cabinet is ever held in
// memory.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kv::cabinet {

enum class Compression { None, MsZip };

// One file to pack: where it is read from and the name it has inside the
// cabinet (folders separated by "\", as the format has it).
struct CabinetEntry {
    QString sourcePath;
    QString name;
    // The path's own bytes, for a file whose name is not UTF-8 text (which
    // a QString cannot carry); sourcePath then only names it in messages.
    QByteArray nativeSourcePath = {};
};

struct CabinetSetLayout {
    // The full path of cabinet n (counted from 1); the empty text for a
    // cabinet that cannot exist (a set limited to one cabinet).
    std::function<QString(int)> cabinetPath;
    // The name of disk n that the headers carry beside the cabinet names.
    std::function<QString(int)> diskName;
    // The most bytes one cabinet may have, header, file table and data all
    // counted; 0 for no limit.
    qint64 maxCabinetBytes = 0;
    // Bytes reserved in every cabinet's header for whoever reads it later.
    int reservedHeaderBytes = 0;
    Compression compression = Compression::MsZip;
    // zlib's level, 1 to 9.
    int level = 6;
    // The number every cabinet of the set carries, so a reader can tell the
    // set's members from strangers; 0 lets the writer draw one at random, so
    // that two builds' sets differ.
    quint16 setId = 0;
    // Told the bytes of the files packed so far, after every block.
    std::function<void(qint64 packed)> progress;
    // Whether each cabinet is flushed to the disk before it takes its name.
    // Without, for a caller that flushes the folder it lays the set out in
    // whole before the set is used (the build, before its folder takes its
    // place).
    bool sync = true;
};

struct WrittenCabinet {
    QString path;
    qint64 bytes = 0;
    // The names of the files (or their parts) it holds, in order.
    QStringList names;
    quint16 setId = 0; // the set's number, the same in every cabinet of it
};

// The most bytes the files of one folder may have together; larger files
// cannot be packed.
inline constexpr qint64 kMaxFolderBytes = qint64(0x60000000);
// The most uncompressed bytes of one data block.
inline constexpr int kBlockBytes = 32768;

// Packs `entries`, in their order, into cabinets 1, 2, ... of `layout`.
// Fails, with the file named, when a file cannot be read, grows or shrinks
// while it is packed, a cabinet cannot be written, or the files need more
// cabinets than the layout allows; a failed run leaves no cabinet of its own
// half written.
Result<std::vector<WrittenCabinet>> writeCabinets(const std::vector<CabinetEntry> &entries,
                                                   const CabinetSetLayout &layout);

// The checksum a data block carries, over its data and then its two size
// fields (as four bytes); exposed for the tests.
quint32 blockChecksum(const char *data, int length, quint32 seed);

} // namespace kv::cabinet
