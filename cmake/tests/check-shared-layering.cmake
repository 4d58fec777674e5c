# Configures the scratch project in cmake/tests/shared-layering with one case
# and checks the outcome: the right case must configure, every wrong one must
# fail with the check's message naming the path into builder/.
#   cmake -DCASE=... -DEXPECT=... -DSOURCE=... -DWORK=... -P check-shared-layering.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -DSHARED_CASE=${CASE}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)

if(CASE STREQUAL "right")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The correctly layered project failed to configure (${result}):\n${output}")
    endif()
    if(NOT output MATCHES "Layering check: 2 shared libraries link nothing of the builder")
        message(FATAL_ERROR "The shared-layer check did not run:\n${output}")
    endif()
else()
    if(result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: a shared library reaching builder/ configured without error:\n${output}")
    endif()
    string(FIND "${output}" "${EXPECT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: configuration failed, but not with \"${EXPECT}\":\n${output}")
    endif()
endif()
file(REMOVE_RECURSE ${WORK})
