# Configures the scratch project in cmake/tests/layering with one case and
# checks the outcome: the right case must configure, every wrong one must
# fail with the layering check's message naming the path to QtWidgets.
#   cmake -DCASE=... -DEXPECT_PATH=... -DSOURCE=... -DWORK=... -P check-layering.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja -DLAYERING_CASE=${CASE}
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)

if(CASE STREQUAL "right")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The correctly layered project failed to configure (${result}):\n${output}")
    endif()
    if(NOT output MATCHES "Layering check: 1 logic libraries link no widgets")
        message(FATAL_ERROR "The layering check did not run:\n${output}")
    endif()
else()
    if(result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: a logic library linking QtWidgets configured without error:\n${output}")
    endif()
    string(FIND "${output}" "logic library logic links QtWidgets: ${EXPECT_PATH}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: configuration failed, but not with the path \"${EXPECT_PATH}\":\n${output}")
    endif()
endif()
file(REMOVE_RECURSE ${WORK})
