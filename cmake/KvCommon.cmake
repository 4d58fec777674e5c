# One place for compiler strictness: every target links kv::options.
add_library(kv_options INTERFACE)
add_library(kv::options ALIAS kv_options)
target_compile_features(kv_options INTERFACE cxx_std_20)
target_compile_options(kv_options INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    $<$<BOOL:${KV_WERROR}>:-Werror>)
target_compile_definitions(kv_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)

# The build the tests run in checks as it runs: the standard library's bounds
# and precondition checks (_GLIBCXX_ASSERTIONS: operator[] out of range,
# front() of an empty vector) and Qt's Q_ASSERT, which Qt drops outside Debug
# builds (QT_NO_DEBUG) unless QT_FORCE_ASSERTS is defined. On by default in
# RelWithDebInfo (what `make test` builds), Debug, and wherever KV_WERROR is
# on (CI); a Release build leaves them out.
if(KV_WERROR OR CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    set(kv_assertions_default ON)
else()
    set(kv_assertions_default OFF)
endif()
option(KV_ASSERTIONS "Standard library and Qt assertions on in every target" ${kv_assertions_default})
if(KV_ASSERTIONS)
    target_compile_definitions(kv_options INTERFACE _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
endif()

# Tests live beside their code; their binaries stay out of bin/, which is laid
# out like the installed product. WIDGETS marks a test of windows: the
# logic-only build leaves it out. Any other test must build without QtWidgets:
# its sources see the widget headers blocked and kv_check_logic_tests()
# refuses a link that reaches QtWidgets.
# QtTest's watchdog for the tables of a fault at every folder call
# (tst_siteplacement, tst_buildrun's ways), in milliseconds: each is one test
# function of minutes, all its rows together.
set(KV_TABLE_TIMEOUT_MS 900000 CACHE STRING "QtTest's watchdog for the every-step tables, in milliseconds")

function(kv_add_test name)
    cmake_parse_arguments(T "WIDGETS" "" "SOURCES;LIBS;ENV" ${ARGN})
    if(T_WIDGETS AND KV_LOGIC_ONLY)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE kv::options Qt6::Test ${T_LIBS})
    # A test of windows may use them; any other test proves its libraries
    # work without them, like the logic-only build does.
    if(NOT T_WIDGETS)
        set_property(GLOBAL APPEND PROPERTY KV_LOGIC_TESTS ${name})
        if(NOT KV_LOGIC_ONLY)
            kv_block_widget_headers(${name} PRIVATE)
        endif()
    endif()
    # A test's own code gains nothing from full optimisation and full debug
    # information, and compiling it so took a third longer: it keeps line
    # tables for backtraces. The libraries it tests are built as configured.
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(${name} PRIVATE -O1 -g1)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${T_ENV}")
endfunction()
