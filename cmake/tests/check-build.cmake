# Configures and builds a scratch project with one case of a rule checked at
# build time: the case "right" must configure, print RIGHT and build; every
# other case must fail to configure or to build with a message containing
# EXPECT.
#   cmake -DCASE_VARIABLE=... -DCASE=... -DRIGHT=... -DEXPECT=... -DSOURCE=... -DWORK=...
#         -DCXX_COMPILER=... -P check-build.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -D${CASE_VARIABLE}=${CASE}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
if(result EQUAL 0)
    execute_process(
        COMMAND ${CMAKE_COMMAND} --build ${WORK} -j 1
        RESULT_VARIABLE result
        OUTPUT_VARIABLE built
        ERROR_VARIABLE built
        TIMEOUT 240)
    string(APPEND output "${built}")
endif()

if(CASE STREQUAL "right")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The correct project failed to configure or build (${result}):\n${output}")
    endif()
    string(FIND "${output}" "${RIGHT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The check did not run (no \"${RIGHT}\"):\n${output}")
    endif()
else()
    if(result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: a wrong project configured and built without error:\n${output}")
    endif()
    string(FIND "${output}" "${EXPECT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: it failed, but not with \"${EXPECT}\":\n${output}")
    endif()
endif()
file(REMOVE_RECURSE ${WORK})
