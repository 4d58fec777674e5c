# Inside builder/, a file that includes a header of another builder folder
# must be compiled by a target that links that folder: a target defined in the
# folder holding the header, directly or through any chain of links (or the
# target compiles that folder's sources itself). Otherwise the include works
# only because every library exports the top of the tree, and the linker, or
# the next person moving the header, finds the missing dependency later.
#   cmake -DTARGETS=<build>/kv-builder-targets.cmake -P check-builder-includes.cmake
# TARGETS is written by kv_check_layering() (cmake/KvLayering.cmake).
#
# A header's folder is the deepest folder above it that defines a library (a
# folder of programs and tests only has nothing to link), so
# builder/workspace/main and builder/workspace/explorer are two folders, while
# builder/state/testsupport and builder/catalogue/tests belong to
# builder/state and builder/catalogue. A file some target lists
# among its sources is checked against every such target; a file none lists
# (a header used only by others) against the targets of its own folder, one
# of which must link the folder it includes from. Only #include lines count,
# not a header named in a comment or a string.
cmake_minimum_required(VERSION 3.25)
include(${TARGETS})
set(root ${KV_SOURCE_ROOT})
set(extensions h hpp hh hxx inc cpp cc cxx c)

set(folders "")
foreach(target IN LISTS KV_TARGETS)
    if(NOT KV_TARGET_${target}_TYPE STREQUAL "EXECUTABLE")
        list(APPEND folders ${KV_TARGET_${target}_DIR})
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)

# The folder, relative to the top, that holds `dir` (relative to the top): it
# or the deepest folder above it that defines a library, or "".
function(_kv_folder_of dir out)
    while(dir)
        if(dir IN_LIST folders)
            set(${out} ${dir} PARENT_SCOPE)
            return()
        endif()
        cmake_path(GET dir PARENT_PATH dir)
    endwhile()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The folders each target reaches: those of the targets it links, its own,
# and those of the sources it compiles itself (the fuzzer compiles the
# transfer folder's parser without linking its library).
set(files "")
foreach(target IN LISTS KV_TARGETS)
    set(reach "")
    foreach(dir IN LISTS KV_TARGET_${target}_REACHES)
        _kv_folder_of("${dir}" folder)
        list(APPEND reach ${folder})
    endforeach()
    foreach(file IN LISTS KV_TARGET_${target}_SOURCES)
        list(APPEND files ${file})
        string(MD5 key "${file}")
        list(APPEND listed_${key} ${target})
        cmake_path(IS_PREFIX root "${file}" NORMALIZE inside)
        if(inside)
            cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${root} OUTPUT_VARIABLE relative)
            cmake_path(GET relative PARENT_PATH dir)
            _kv_folder_of("${dir}" folder)
            list(APPEND reach ${folder})
        endif()
    endforeach()
    set(reach_${target} ${reach})
    _kv_folder_of("${KV_TARGET_${target}_DIR}" folder)
    list(APPEND targets_in_${folder} ${target})
endforeach()

set(globs "")
foreach(extension IN LISTS extensions)
    list(APPEND globs ${root}/builder/*.${extension})
endforeach()
file(GLOB_RECURSE tree LIST_DIRECTORIES false ${globs})
list(APPEND files ${tree})
list(REMOVE_DUPLICATES files)
list(SORT files)

set(problems "")
set(checked 0)
foreach(file IN LISTS files)
    if(NOT EXISTS ${file})
        continue()   # made by the build, not there yet
    endif()
    cmake_path(IS_PREFIX root "${file}" NORMALIZE inside)
    set(name ${file})
    set(own "")
    if(inside)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${root} OUTPUT_VARIABLE name)
        cmake_path(GET name PARENT_PATH dir)
        _kv_folder_of("${dir}" own)
    endif()
    string(MD5 key "${file}")
    set(compilers ${listed_${key}})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]builder/")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "[\"<](builder/[^\">]+)[\">]")
            continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        cmake_path(GET header PARENT_PATH dir)
        _kv_folder_of("${dir}" from)
        if(NOT from)
            list(APPEND problems "${name} includes \"${header}\", which is in no folder that defines a library")
            continue()
        endif()
        math(EXPR checked "${checked} + 1")
        if(compilers)
            foreach(target IN LISTS compilers)
                if(NOT from IN_LIST reach_${target})
                    list(APPEND problems "${name} includes \"${header}\", but ${target} (${KV_TARGET_${target}_DIR}/), which compiles it, links nothing defined in ${from}/")
                endif()
            endforeach()
        elseif(own AND NOT own STREQUAL from)
            set(linked FALSE)
            foreach(target IN LISTS targets_in_${own})
                if(from IN_LIST reach_${target})
                    set(linked TRUE)
                endif()
            endforeach()
            if(NOT linked)
                list(JOIN targets_in_${own} ", " candidates)
                list(APPEND problems "${name} includes \"${header}\", but no target of ${own}/ (${candidates}) links anything defined in ${from}/")
            endif()
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Builder files include another builder folder's headers without linking that folder:\n  ${text}\n"
                        "Link a library of the folder that holds the header, or move the header where both folders may use it.")
endif()
message(STATUS "Builder include check: ${checked} includes of builder headers, each compiled by a target that links the header's folder")
