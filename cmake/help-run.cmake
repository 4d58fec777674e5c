# Runs every program with --help and with -h; see KvSmokeTest.cmake.
#   cmake -DPROGRAMS=a|b -DBIN_DIR=dir -DWORK_DIR=dir -P help-run.cmake
cmake_minimum_required(VERSION 3.25)

set(copy ${WORK_DIR}/bin)
file(REMOVE_RECURSE ${WORK_DIR})
# A copy of the folder, so a program that started after all would find only
# throwaway files beside itself.
file(COPY ${BIN_DIR}/ DESTINATION ${copy})
include(${CMAKE_CURRENT_LIST_DIR}/private-home.cmake)
# No display of any kind: a program that made its application object would
# fail, and one that waited for an answer could get none.
unset(ENV{QT_QPA_PLATFORM})
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{KESTOVAR_SMOKE_QUIT})

file(GLOB_RECURSE before LIST_DIRECTORIES true RELATIVE ${WORK_DIR} ${WORK_DIR}/*)

string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
set(problems "")
set(runs 0)
foreach(program IN LISTS PROGRAMS)
    foreach(option --help -h)
        execute_process(
            COMMAND ${copy}/${program} ${option}
            WORKING_DIRECTORY ${copy}
            TIMEOUT 30
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE errors)
        math(EXPR runs "${runs} + 1")
        if(NOT result STREQUAL "0")
            list(APPEND problems "${program} ${option}: ended with \"${result}\" instead of exit code 0")
        endif()
        if(NOT output MATCHES "^Usage: ${program}[ \n]")
            list(APPEND problems "${program} ${option}: printed \"${output}\" instead of its usage")
        endif()
        if(NOT errors STREQUAL "")
            list(APPEND problems "${program} ${option}: said on standard error \"${errors}\"")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE after LIST_DIRECTORIES true RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT after STREQUAL before)
    list(APPEND problems "files appeared or went: before \"${before}\", after \"${after}\"")
endif()
if(runs EQUAL 0)
    list(APPEND problems "no program was run")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Help runs:\n  ${text}")
endif()
message(STATUS "${runs} help runs answered with the usage")
