# Runs one program's smoke start; see KvSmokeTest.cmake.
#   cmake -DPROGRAM=name -DBIN_DIR=dir -DWORK_DIR=dir -DTIMEOUT=seconds -DTEMPLATE=file [-DDATABASE=file]
#         [-DARGUMENTS=a|b] [-DFILES=file|file] -P smoke-run.cmake
cmake_minimum_required(VERSION 3.25)

# Qt's offscreen platform says this for every window it cannot resize to a
# size hint; it is about the platform, not the program.
set(allowed_messages "This plugin does not support")

set(copy ${WORK_DIR}/bin)
file(REMOVE_RECURSE ${WORK_DIR})
# The program finds its data beside itself, so a copy of its folder keeps
# bin/ untouched. bin/main.mdb may be a catalogue the developer works on, so
# the copy gets the build's template (or the database asked for) in its place.
file(COPY ${BIN_DIR}/ DESTINATION ${copy})
if(NOT DATABASE)
    set(DATABASE ${TEMPLATE})
endif()
file(COPY_FILE ${DATABASE} ${copy}/main.mdb)
string(REPLACE "|" ";" FILES "${FILES}")
foreach(extra IN LISTS FILES)
    file(COPY ${extra} DESTINATION ${copy})
endforeach()
string(REPLACE "|" ";" ARGUMENTS "${ARGUMENTS}")
include(${CMAKE_CURRENT_LIST_DIR}/private-home.cmake)

set(database_before "")
if(EXISTS ${BIN_DIR}/main.mdb)
    file(SHA256 ${BIN_DIR}/main.mdb database_before)
endif()
file(GLOB_RECURSE files_before RELATIVE ${BIN_DIR} ${BIN_DIR}/*)

set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{KESTOVAR_SMOKE_QUIT} 1)
# Every Qt message on stderr with its kind, so warnings can be told apart.
set(ENV{QT_FORCE_STDERR_LOGGING} 1)
set(ENV{QT_MESSAGE_PATTERN} "kv-%{type}: %{message}")
unset(ENV{QT_LOGGING_RULES})

execute_process(
    COMMAND ${copy}/${PROGRAM} ${ARGUMENTS}
    WORKING_DIRECTORY ${copy}
    TIMEOUT ${TIMEOUT}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

set(problems "")
if(NOT result STREQUAL "0")
    list(APPEND problems "ended with \"${result}\" instead of exit code 0")
endif()
if(NOT output MATCHES "kv-info: Smoke run: main window shown")
    list(APPEND problems "never drew its main window")
endif()
string(REGEX MATCHALL "kv-(warning|critical|fatal): [^\n]*" complaints "${output}")
foreach(line IN LISTS complaints)
    set(allowed FALSE)
    foreach(pattern IN LISTS allowed_messages)
        string(FIND "${line}" "${pattern}" at)
        if(NOT at EQUAL -1)
            set(allowed TRUE)
        endif()
    endforeach()
    if(NOT allowed)
        list(APPEND problems "printed \"${line}\"")
    endif()
endforeach()
if(output MATCHES "ASSERT")
    list(APPEND problems "printed a failed assertion")
endif()

set(database_after "")
if(EXISTS ${BIN_DIR}/main.mdb)
    file(SHA256 ${BIN_DIR}/main.mdb database_after)
endif()
file(GLOB_RECURSE files_after RELATIVE ${BIN_DIR} ${BIN_DIR}/*)
if(NOT database_after STREQUAL database_before OR NOT files_after STREQUAL files_before)
    list(APPEND problems "changed the build's own program folder ${BIN_DIR}")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${PROGRAM}'s smoke run failed:\n  ${text}\nIts output:\n${output}\n"
                        "Its folder is kept in ${WORK_DIR}.")
endif()
message(STATUS "${PROGRAM} started, drew its main window and quit")
file(REMOVE_RECURSE ${WORK_DIR})
