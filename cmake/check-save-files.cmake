# Fails when a source file other than platform/Files names QSaveFile: every
# whole file is written by the one writer there (FileWriter), since Qt 6.4's
# QSaveFile::commit() reports success after a failed final flush.
#   cmake -DROOT=... [-DEXCLUDE=a/b;c] -P check-save-files.cmake
# checks every top folder of ROOT but hidden ones and build folders (those
# holding a CMakeCache.txt), and no file under a folder of EXCLUDE (relative
# to ROOT: the check's own fixtures).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
kv_top_folders(${ROOT} entries)
set(found "")
foreach(entry IN LISTS entries)
    kv_source_files(${ROOT} ${entry} files)
    foreach(file IN LISTS files)
        if(file STREQUAL "platform/Files.cpp" OR file STREQUAL "platform/Files.h")
            continue()
        endif()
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
        file(STRINGS ${ROOT}/${file} lines REGEX "QSaveFile")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            list(APPEND found "${file}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Files other than platform/Files name QSaveFile; write through platform::FileWriter:\n  ${text}")
endif()
message(STATUS "No file but platform/Files names QSaveFile")
