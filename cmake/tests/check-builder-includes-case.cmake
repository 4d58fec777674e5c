# Runs check-builder-includes.cmake on one case of the builder-includes
# scratch project: copies it to WORK (see copy-fixture.cmake), configures it
# with INCLUDES_CASE=CASE, which must succeed, then runs the check on it. With
# EXPECT empty the check must pass; otherwise it must fail naming EXPECT.
#   cmake -DCASE=... -DEXPECT=... -DSOURCE=... -DWORK=... -DCMAKE_DIR=<cmake/>
#         -DCXX_COMPILER=... -P check-builder-includes-case.cmake
set(FROM ${SOURCE})
set(TO ${WORK}/src)
include(${CMAKE_CURRENT_LIST_DIR}/copy-fixture.cmake)

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G Ninja -DINCLUDES_CASE=${CASE}
            -DKV_LAYERING=${CMAKE_DIR}/KvLayering.cmake
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Case ${CASE}: the scratch project failed to configure (${result}):\n${output}")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -DTARGETS=${WORK}/build/kv-builder-targets.cmake
            -P ${CMAKE_DIR}/check-builder-includes.cmake
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 60)
if(EXPECT STREQUAL "")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: the check refused a project whose folders link what they include:\n${output}")
    endif()
    string(FIND "${output}" "Builder include check: " at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: the check did not run:\n${output}")
    endif()
else()
    if(result EQUAL 0)
        message(FATAL_ERROR "Case ${CASE}: the check passed an include of a folder that is not linked:\n${output}")
    endif()
    # CMake folds long lines of an error; compare with the spaces squeezed.
    string(REGEX REPLACE "[ \n]+" " " folded "${output}")
    string(FIND "${folded}" "${EXPECT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Case ${CASE}: the check failed, but not with \"${EXPECT}\":\n${output}")
    endif()
endif()
file(REMOVE_RECURSE ${WORK})
