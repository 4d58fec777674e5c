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

# Qt Test as every test and test library links it: Qt6::Test also defines,
# per target, the folders QFINDTESTDATA searches (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR), which no test here uses. Without them every test
# compiles with the same definitions as its neighbours and can share one
# precompiled <QTest> (kv_share_test_headers).
add_library(kv_qttest INTERFACE)
add_library(kv::qttest ALIAS kv_qttest)
target_link_libraries(kv_qttest INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
target_include_directories(kv_qttest SYSTEM INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(kv_qttest INTERFACE QT_TESTLIB_LIB)

function(kv_add_test name)
    cmake_parse_arguments(T "WIDGETS" "" "SOURCES;LIBS;ENV" ${ARGN})
    if(T_WIDGETS AND KV_LOGIC_ONLY)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE kv::options kv::qttest ${T_LIBS})
    set_property(GLOBAL APPEND PROPERTY KV_ALL_TESTS ${name})
    # A test of windows may use them; any other test proves its libraries
    # work without them, like the logic-only build does.
    if(NOT T_WIDGETS)
        set_property(GLOBAL APPEND PROPERTY KV_LOGIC_TESTS ${name})
        if(NOT KV_LOGIC_ONLY)
            kv_block_widget_headers(${name} PRIVATE)
        endif()
    endif()
    _kv_test_compile_options(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${T_ENV}")
endfunction()

# A test's own code gains nothing from full optimisation and full debug
# information, and compiling it so took a third longer: it keeps line tables
# for backtraces. The libraries it tests are built as configured.
function(_kv_test_compile_options target)
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(${target} PRIVATE -O1 -g1)
    endif()
endfunction()

# Every target whose compile definitions reach `target`'s sources: its own
# links (`own`: private ones too), then through each the links it passes on.
# A static library's private links ($<LINK_ONLY:x>) pass on no definitions.
# Gathered, by their names as linked, in the global KV_DEFINING_VISITED.
function(_kv_defining_links target own)
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(target ${aliased})
    endif()
    set(items "")
    if(own)
        get_target_property(private ${target} LINK_LIBRARIES)
        list(APPEND items ${private})
    endif()
    get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
    list(APPEND items ${public})
    foreach(item IN LISTS items)
        if(NOT item OR item MATCHES "^\\$<LINK_ONLY:")
            continue()
        endif()
        _kv_link_names("${item}" names)
        foreach(name IN LISTS names)
            get_property(visited GLOBAL PROPERTY KV_DEFINING_VISITED)
            if(name IN_LIST visited)
                continue()
            endif()
            set_property(GLOBAL APPEND PROPERTY KV_DEFINING_VISITED ${name})
            if(TARGET ${name})
                _kv_defining_links(${name} FALSE)
            endif()
        endforeach()
    endforeach()
endfunction()

# Every test includes <QTest>, whose parsing was over half of compiling a
# test (8.3 s of a test of 8.3 s gave 4.7 s with it precompiled): the tests
# share one precompiled <QTest> for each set of the Qt modules that change
# what it holds (Gui, Widgets and Network each add their part), made once by
# a small library of that set, kv_test_headers_<set>. A precompiled header
# is only used where the definitions it was made with are the same, which
# they are for a set, since Qt defines one macro a module and nothing of ours
# defines a Qt macro; where one is not, the compiler says so
# (-Winvalid-pch, an error in CI) and the test compiles without it. Called
# once, after every folder; a set of one test keeps its own parsing.
function(kv_share_test_headers)
    get_property(tests GLOBAL PROPERTY KV_ALL_TESTS)
    set(sets "")
    foreach(test IN LISTS tests)
        set_property(GLOBAL PROPERTY KV_DEFINING_VISITED "")
        _kv_defining_links(${test} TRUE)
        get_property(reached GLOBAL PROPERTY KV_DEFINING_VISITED)
        set(modules "")
        foreach(module Widgets Gui Network)
            if(Qt6::${module} IN_LIST reached OR Qt::${module} IN_LIST reached)
                string(TOLOWER ${module} module)
                list(APPEND modules ${module})
            endif()
        endforeach()
        # Widgets brings Gui: the name says the most a set reaches.
        if("widgets" IN_LIST modules)
            list(REMOVE_ITEM modules gui)
        endif()
        if(NOT modules MATCHES "^(widgets|gui)")
            list(PREPEND modules core)
        endif()
        list(JOIN modules _ set)
        list(APPEND sets ${set})
        set_property(GLOBAL APPEND PROPERTY KV_TESTS_OF_${set} ${test})
    endforeach()
    list(REMOVE_DUPLICATES sets)
    set(source ${CMAKE_BINARY_DIR}/kv-test-headers.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled <QTest> of a set of tests is made with this file.\n")
    set(shared 0)
    foreach(set IN LISTS sets)
        get_property(members GLOBAL PROPERTY KV_TESTS_OF_${set})
        list(LENGTH members count)
        if(count LESS 2)
            continue()
        endif()
        set(owner kv_test_headers_${set})
        add_library(${owner} STATIC ${source})
        set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
        target_link_libraries(${owner} PRIVATE kv::options kv::qttest)
        if(set MATCHES "^widgets")
            target_link_libraries(${owner} PRIVATE Qt6::Widgets)
        elseif(set MATCHES "^gui")
            target_link_libraries(${owner} PRIVATE Qt6::Gui)
        endif()
        if(set MATCHES "network")
            target_link_libraries(${owner} PRIVATE Qt6::Network)
        endif()
        _kv_test_compile_options(${owner})
        target_precompile_headers(${owner} PRIVATE <QTest>)
        foreach(test IN LISTS members)
            set_target_properties(${test} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${owner})
        endforeach()
        math(EXPR shared "${shared} + ${count}")
    endforeach()
    list(LENGTH tests all)
    list(LENGTH sets kinds)
    message(STATUS "Precompiled <QTest>: ${shared} of ${all} tests share one of ${kinds}")
endfunction()
