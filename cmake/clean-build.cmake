# `make clean`: removes a build folder but what a user made in its bin/.
# A builder started from the build tree works on bin/main.mdb and writes its
# backups, exports, sites and built catalogues beside it, so bin/ holds the
# user's files among the build's. The build's own are the outputs its
# build.ninja names, and bin/main.mdb only while it is still the template;
# everything else in bin/ stays where it is and is listed. Without a
# build.ninja to tell them apart, nothing of bin/ is removed.
#   cmake -DBUILD=dir -P clean-build.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${BUILD}")
    return()
endif()
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
set(bin "${BUILD}/bin")

set(own "")
if(IS_DIRECTORY "${bin}" AND EXISTS "${BUILD}/build.ninja" AND EXISTS "${BUILD}/CMakeCache.txt")
    file(STRINGS "${BUILD}/CMakeCache.txt" ninja REGEX "^CMAKE_MAKE_PROGRAM:[A-Z]*=")
    string(REGEX REPLACE "^[^=]*=" "" ninja "${ninja}")
    execute_process(COMMAND "${ninja}" -C "${BUILD}" -t targets all
                    RESULT_VARIABLE failed OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
    if(failed)
        message(FATAL_ERROR "Nothing was removed: the build's files could not be told from yours "
                            "(${ninja} -t targets: ${listing})")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^(.+): [^ ]+$")
            set(path "${CMAKE_MATCH_1}")
            if(NOT IS_ABSOLUTE "${path}")
                set(path "${BUILD}/${path}")
            endif()
            list(APPEND own "${path}")
        endif()
    endforeach()
endif()

set(kept "")
if(IS_DIRECTORY "${bin}")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${bin}" "${bin}/*")
    foreach(file IN LISTS files)
        set(path "${bin}/${file}")
        if(file MATCHES "\\.mdb$")
            # A database is never taken for the build's from its name alone
            # (an older build.ninja names bin/main.mdb): only a copy of the
            # template nobody changed goes.
            set(template "${BUILD}/template/main.mdb")
            if(file STREQUAL "main.mdb" AND EXISTS "${template}")
                file(SHA256 "${path}" mine)
                file(SHA256 "${template}" theirs)
                if(mine STREQUAL theirs)
                    continue()
                endif()
            endif()
        elseif(path IN_LIST own)
            continue()
        endif()
        list(APPEND kept "${file}")
    endforeach()
endif()

if(NOT kept)
    file(REMOVE_RECURSE "${BUILD}")
    return()
endif()

file(GLOB entries LIST_DIRECTORIES true "${BUILD}/*" "${BUILD}/.*")
foreach(entry IN LISTS entries)
    get_filename_component(name "${entry}" NAME)
    if(NOT entry STREQUAL bin AND NOT name STREQUAL "." AND NOT name STREQUAL "..")
        file(REMOVE_RECURSE "${entry}")
    endif()
endforeach()
foreach(file IN LISTS files)
    if(NOT file IN_LIST kept)
        file(REMOVE "${bin}/${file}")
    endif()
endforeach()
# The folders left empty, deepest first.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${bin}/*")
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
        file(GLOB inside "${folder}/*" "${folder}/.*")
        if(NOT inside)
            file(REMOVE_RECURSE "${folder}")
        endif()
    endif()
endforeach()
list(JOIN kept "\n  " shown)
message(STATUS "Removed the build in ${BUILD} but these files in ${bin}, which the build did not write "
               "(your catalogue and what was made from it); move or remove them yourself:\n  ${shown}")
