# Configures a scratch project with one case of a layering rule and checks
# the outcome: the case "right" must configure and print RIGHT; every other
# case must fail with a message containing EXPECT (the path the check names).
#   cmake -DCASE_VARIABLE=... -DCASE=... -DRIGHT=... -DEXPECT=... -DSOURCE=... -DWORK=...
#         -DCXX_COMPILER=... -P check-configure.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -D${CASE_VARIABLE}=${CASE}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)

if(CASE STREQUAL "right")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The correctly layered project failed to configure (${result}):\n${output}")
    endif()
    string(FIND "${output}" "${RIGHT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The check did not run (no \"${RIGHT}\"):\n${output}")
    endif()
else()
    if(result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: a wrongly layered project configured without error:\n${output}")
    endif()
    string(FIND "${output}" "${EXPECT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: configuration failed, but not with \"${EXPECT}\":\n${output}")
    endif()
endif()
file(REMOVE_RECURSE ${WORK})
