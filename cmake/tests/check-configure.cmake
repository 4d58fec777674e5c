# Configures a scratch project with one case of a layering rule and checks
# the outcome: the case "right" must configure and print RIGHT; every other
# case must fail with a message containing EXPECT (the path the check names).
# With -DBUILD=ON the project is also built, for rules checked at build time:
# "right" must then build too, and another case may fail to configure or to
# build.
#   cmake -DCASE_VARIABLE=... -DCASE=... -DRIGHT=... -DEXPECT=... -DSOURCE=... -DWORK=...
#         -DCXX_COMPILER=... [-DBUILD=ON] -P check-configure.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -D${CASE_VARIABLE}=${CASE}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
set(what "configure")
if(BUILD)
    set(what "configure or build")
    if(result EQUAL 0)
        execute_process(
            COMMAND ${CMAKE_COMMAND} --build ${WORK} -j 1
            RESULT_VARIABLE result
            OUTPUT_VARIABLE built
            ERROR_VARIABLE built
            TIMEOUT 240)
        string(APPEND output "${built}")
    endif()
endif()

if(CASE STREQUAL "right")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The correct project failed to ${what} (${result}):\n${output}")
    endif()
    string(FIND "${output}" "${RIGHT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The check did not run (no \"${RIGHT}\"):\n${output}")
    endif()
else()
    if(result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: a wrong project did not fail to ${what}:\n${output}")
    endif()
    string(FIND "${output}" "${EXPECT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: it failed, but not with \"${EXPECT}\":\n${output}")
    endif()
endif()
file(REMOVE_RECURSE ${WORK})
