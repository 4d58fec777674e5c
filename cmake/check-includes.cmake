# Fails when a file outside the builder includes a header of the builder:
# everything else sits below it or ships without it.
#   cmake -DROOT=... "-DEXCLUDE=builder;bench" -P check-includes.cmake
# checks every top folder of ROOT except those in EXCLUDE, hidden ones and
# build folders (those holding a CMakeCache.txt), so a new folder is checked
# without anyone listing it. FOLDERS (a list, relative to ROOT) checks only
# those folders instead.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
if(NOT DEFINED FOLDERS)
    kv_top_folders(${ROOT} FOLDERS)
    if(EXCLUDE)
        list(REMOVE_ITEM FOLDERS ${EXCLUDE})
    endif()
endif()

set(found "")
foreach(folder IN LISTS FOLDERS)
    kv_source_files(${ROOT} ${folder} files)
    foreach(file IN LISTS files)
        file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]builder/")
        foreach(line IN LISTS lines)
            list(APPEND found "${file}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Files outside the builder include the builder's headers:\n  ${text}")
endif()
list(JOIN FOLDERS ", " checked)
message(STATUS "No file under ${checked} includes a header of the builder")
