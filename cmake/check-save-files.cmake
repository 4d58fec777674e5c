# Fails when a file is written other than by the one writer in platform/Files
# (FileWriter, writeWholeFile, copyFileAtomically). That writer checks every
# byte and the final flush and puts the file in place only when the disk took
# it; anything else can leave a cut-short file in place of the user's.
#   cmake -DROOT=... [-DEXCLUDE=a/b;c] -P check-save-files.cmake
# checks every top folder of ROOT but hidden ones and build folders (those
# holding a CMakeCache.txt), and no file under a folder of EXCLUDE (relative
# to ROOT: the check's own fixtures).
#
# No source file but platform/Files names QSaveFile: on Qt 6.4 its commit()
# reports success after a failed final flush.
#
# In the programs' and libraries' sources (not in tests, test support,
# benchmarks, the end-to-end tests, or the developer tools that make the
# template, the icons, the tour and the site's test pages), these also fail:
# a QFile copy; a picture saved, or an image or PDF writer made, with a path
# where a device belongs; a printer given an output file; and any file opened
# for writing (a Qt open mode that writes, QTemporaryFile, fopen, mkstemp, an
# ofstream, open() with a flag that writes). A QBuffer opened for writing is
# memory, not a file, and passes. The few places below keep their own writes, each for a
# reason the writer cannot serve.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)

# file|what on its line is let through|why
set(allowed
    # The writer itself.
    "platform/Files.cpp|.*|the writer"
    "platform/Files.h|.*|the writer"
    # A device or a pipe named as the target is written as it is: the
    # writer would replace it with a file.
    "catalogue-db/FileHelpers.cpp|device\\.open|a device written in place"
    # Setup's journal is appended to, a line at a time, each flushed.
    "setupkit/setup/InstallWork.cpp|journal\\.open|setup's journal"
    # Folder work by descriptor under the folder seam: the carried list, a
    # copy into a staging folder on another mount, lock files.
    "platform/Folders.cpp|openat|folder work by descriptor"
    # The database engine's own file, its copy and its locks.
    "platform/db/Database.cpp|O_WRONLY|O_CREAT|O_RDWR|the engine's copy and locks"
    "platform/db/FileLocks.cpp|O_RDWR|O_CREAT|lock files"
    # libmspack writes what it extracts through the callbacks it is given,
    # into setup's staging folder, which is flushed whole before it is used.
    "platform/cabinet/CabinetReader.cpp|fopen|libmspack's extraction"
    # A cabinet too large to keep in memory is spilled to a scratch file
    # without a name, never kept: its bytes go on through the writer.
    "platform/cabinet/CabinetWriter.cpp|O_TMPFILE|mkostemp|the cabinet's scratch spill")

# name|pattern, checked line by line.
set(rules
    "a QFile copy|QFile::copy[ \t]*\\(|\\.copy[ \t]*\\([ \t]*[^) \t]"
    "a picture saved to a path|\\.save[ \t]*\\([ \t]*[^)& \t]"
    "an image writer on a path|QImageWriter[ \t]*[A-Za-z_]*[ \t]*[({][ \t]*[^&)} \t]"
    "a PDF writer on a path|QPdfWriter>?[ \t]*[A-Za-z_]*[ \t]*[({][ \t]*[^&)} \t]"
    "a printer's output file|setOutputFileName[ \t]*\\([ \t]*[^)Q{ \t]|setOutputFileName[ \t]*\\([ \t]*Q[^S]"
    "a file opened for writing|QIODevice::(WriteOnly|ReadWrite|Append)|QTemporaryFile|fopen[ \t]*\\(|ofstream|mkstemp|mkostemp|[^_A-Z]O_(WRONLY|RDWR|CREAT|APPEND|TRUNC|TMPFILE)")

function(kv_is_product_source file out)
    if(file MATCHES "(^|/)(tests|testsupport|bench|e2e|tools|tour|browsertest)/")
        set(${out} FALSE PARENT_SCOPE)
    else()
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

kv_top_folders(${ROOT} entries)
set(found "")
foreach(entry IN LISTS entries)
    kv_source_files(${ROOT} ${entry} files)
    foreach(file IN LISTS files)
        set(excluded FALSE)
        foreach(folder IN LISTS EXCLUDE)
            string(FIND "${file}" "${folder}/" at)
            if(at EQUAL 0)
                set(excluded TRUE)
            endif()
        endforeach()
        if(excluded)
            continue()
        endif()
        set(passes "")
        foreach(entry IN LISTS allowed)
            string(FIND "${entry}" "|" bar)
            string(SUBSTRING "${entry}" 0 ${bar} allowedFile)
            if(allowedFile STREQUAL file)
                math(EXPR from "${bar} + 1")
                string(SUBSTRING "${entry}" ${from} -1 rest)
                string(FIND "${rest}" "|" last REVERSE)
                string(SUBSTRING "${rest}" 0 ${last} pattern)
                list(APPEND passes "${pattern}")
            endif()
        endforeach()
        file(STRINGS ${ROOT}/${file} lines REGEX "QSaveFile")
        foreach(line IN LISTS lines)
            if(NOT file MATCHES "^platform/Files\\.(h|cpp)$")
                string(STRIP "${line}" line)
                list(APPEND found "${file}: ${line}")
            endif()
        endforeach()
        kv_is_product_source(${file} product)
        if(NOT product)
            continue()
        endif()
        file(READ ${ROOT}/${file} text)
        # Buffers opened for writing are memory, not files.
        string(REGEX MATCHALL "QBuffer[ \t]+[A-Za-z_][A-Za-z_0-9]*" buffers "${text}")
        set(bufferNames "")
        foreach(buffer IN LISTS buffers)
            string(REGEX REPLACE "QBuffer[ \t]+" "" name "${buffer}")
            list(APPEND bufferNames "${name}")
        endforeach()
        # Line by line, with the semicolons that would split a CMake list
        # put aside (and the brackets that would keep one from splitting).
        string(REGEX REPLACE "[][;]" " " text "${text}")
        string(REPLACE "\n" ";" lines "${text}")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" stripped)
            if(stripped MATCHES "^(//|\\*|/\\*|#)")
                continue()
            endif()
            foreach(rule IN LISTS rules)
                string(FIND "${rule}" "|" bar)
                string(SUBSTRING "${rule}" 0 ${bar} what)
                math(EXPR from "${bar} + 1")
                string(SUBSTRING "${rule}" ${from} -1 pattern)
                if(NOT stripped MATCHES "${pattern}")
                    continue()
                endif()
                set(pass FALSE)
                foreach(allow IN LISTS passes)
                    if(stripped MATCHES "${allow}")
                        set(pass TRUE)
                    endif()
                endforeach()
                foreach(name IN LISTS bufferNames)
                    if(stripped MATCHES "(^|[^A-Za-z_0-9])${name}[ \t]*\\.[ \t]*open[ \t]*\\(")
                        set(pass TRUE)
                    endif()
                endforeach()
                if(NOT pass)
                    list(APPEND found "${file}: ${what}: ${stripped}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Files are written other than through platform::FileWriter (platform/Files):\n  ${text}")
endif()
message(STATUS "Every file is written through platform/Files")
