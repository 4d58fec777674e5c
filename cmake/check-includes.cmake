# Fails when a file outside the builder includes a header of the builder:
# everything else sits below it or ships without it.
#   cmake -DROOT=... "-DEXCLUDE=builder;bench" -P check-includes.cmake
# checks every top folder of ROOT except those in EXCLUDE, hidden ones and
# build folders (those holding a CMakeCache.txt), so a new folder is checked
# without anyone listing it. FOLDERS (a list, relative to ROOT) checks only
# those folders instead.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED FOLDERS)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
    list(SORT entries)
    set(FOLDERS "")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${ROOT}/${entry} AND NOT entry IN_LIST EXCLUDE AND NOT entry MATCHES "^\\."
           AND NOT EXISTS ${ROOT}/${entry}/CMakeCache.txt)
            list(APPEND FOLDERS ${entry})
        endif()
    endforeach()
endif()

set(found "")
foreach(folder IN LISTS FOLDERS)
    set(globs "")
    foreach(extension h hpp hh hxx inc cpp cc cxx c)
        list(APPEND globs ${ROOT}/${folder}/*.${extension})
    endforeach()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${globs})
    list(SORT files)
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
