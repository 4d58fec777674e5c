# A start-and-quit run of each program: it starts offscreen on a copy of its
# folder with the build's template as its database (so neither a catalogue
# the developer works on in bin/ nor the per-user folders it writes are
# touched), draws its main window, closes it by itself (KESTOVAR_SMOKE_QUIT,
# see platform/widgets/SmokeRun.h) and must end with exit code 0 and no Qt
# warning. kv_add_program adds one for every program; DATABASE names a
# catalogue database the run puts in the copy in place of the template,
# ARGUMENTS what the program is started with, FILES further files put in the
# copy beside it. The test is smoke_<program>; NAME names a further run of
# the same program.
set(KV_SMOKE_TIMEOUT 60 CACHE STRING "Seconds a program may take to start and quit in its smoke run")

function(kv_add_smoke_test program)
    cmake_parse_arguments(S "" "DATABASE;NAME" "ARGUMENTS;FILES" ${ARGN})
    if(NOT S_NAME)
        set(S_NAME smoke_${program})
    endif()
    string(REPLACE ";" "|" arguments "${S_ARGUMENTS}")
    string(REPLACE ";" "|" files "${S_FILES}")
    add_test(NAME ${S_NAME}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DBIN_DIR=${KV_BIN_DIR}
                -DWORK_DIR=${CMAKE_BINARY_DIR}/smoke/${S_NAME} -DTIMEOUT=${KV_SMOKE_TIMEOUT}
                -DTEMPLATE=${KV_TEMPLATE_DATABASE}
                -DDATABASE=${S_DATABASE} "-DARGUMENTS=${arguments}" "-DFILES=${files}"
                -P ${PROJECT_SOURCE_DIR}/cmake/smoke-run.cmake)
    # The run's own timeout reports what the program printed; this one only
    # guards the script.
    math(EXPR outer "${KV_SMOKE_TIMEOUT} + 60")
    set_tests_properties(${S_NAME} PROPERTIES TIMEOUT ${outer})
endfunction()

# Every program, run with --help and with -h, prints its usage on standard
# output and ends with exit code 0, having started nothing: no display is
# there to start with, and no file appears or goes in its folder or the
# per-user folders. kv_add_program lists the programs; the test is added once
# all are known.
function(kv_add_help_test)
    get_property(programs GLOBAL PROPERTY KV_PROGRAMS)
    string(REPLACE ";" "|" programs "${programs}")
    add_test(NAME programs_help
        COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${programs}" -DBIN_DIR=${KV_BIN_DIR}
                -DWORK_DIR=${CMAKE_BINARY_DIR}/help-runs -P ${PROJECT_SOURCE_DIR}/cmake/help-run.cmake)
    set_tests_properties(programs_help PROPERTIES TIMEOUT 600)
endfunction()
