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

# Whether the tests, libraries and programs share precompiled headers
# (kv_share_test_headers, kv_share_code_headers). OFF proves that every
# source includes what it uses.
option(KV_PRECOMPILED_HEADERS "Share precompiled Qt headers between targets" ON)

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

# The set of Qt modules whose definitions reach `target`'s sources, as a
# name: "widgets" (Gui comes with it), "gui" or "core", then "_network" where
# `network` is given and Qt Network reaches it; "" where Qt does not reach it
# at all (such a target is also compiled without Qt's -fPIC).
function(_kv_qt_set target network out)
    set_property(GLOBAL PROPERTY KV_DEFINING_VISITED "")
    _kv_defining_links(${target} TRUE)
    get_property(reached GLOBAL PROPERTY KV_DEFINING_VISITED)
    set(${out} "" PARENT_SCOPE)
    if(NOT (Qt6::Core IN_LIST reached OR Qt::Core IN_LIST reached))
        return()
    endif()
    set(set core)
    foreach(module Gui Widgets)
        if(Qt6::${module} IN_LIST reached OR Qt::${module} IN_LIST reached)
            string(TOLOWER ${module} set)
        endif()
    endforeach()
    if(network AND (Qt6::Network IN_LIST reached OR Qt::Network IN_LIST reached))
        string(APPEND set _network)
    endif()
    set(${out} ${set} PARENT_SCOPE)
endfunction()

# Gives the targets of `kind` ("test" or "code") that share a set one
# precompiled header, made once by a small library of the set,
# kv_<kind>_headers_<set>, which includes `headers_<set>` (in the caller's
# scope). A precompiled header is only used where the definitions it was
# made with are the same as the user's, or are definitions it never
# mentions: Qt defines one macro a module linked (QT_GUI_LIB), and Qt's
# headers only mention those of Gui, Widgets and Network, in Qt Test; a set
# is made of those. Where a header is not usable, the compiler says so
# (-Winvalid-pch, an error in CI) and the target compiles without it. A set
# of one target keeps its own parsing.
macro(_kv_share_headers kind targets network)
    set(_kv_sets "")
    foreach(_kv_target IN LISTS ${targets})
        _kv_qt_set(${_kv_target} ${network} _kv_set)
        if(NOT _kv_set)
            continue()
        endif()
        list(APPEND _kv_sets ${_kv_set})
        set_property(GLOBAL APPEND PROPERTY KV_${kind}_HEADERS_OF_${_kv_set} ${_kv_target})
    endforeach()
    list(REMOVE_DUPLICATES _kv_sets)
    set(_kv_source ${CMAKE_BINARY_DIR}/kv-${kind}-headers.cpp)
    file(CONFIGURE OUTPUT ${_kv_source}
         CONTENT "// The precompiled headers of a set of targets are made with this file.\n")
    set(_kv_shared 0)
    foreach(_kv_set IN LISTS _kv_sets)
        get_property(_kv_members GLOBAL PROPERTY KV_${kind}_HEADERS_OF_${_kv_set})
        list(LENGTH _kv_members _kv_count)
        if(_kv_count LESS 2)
            continue()
        endif()
        set(_kv_owner kv_${kind}_headers_${_kv_set})
        add_library(${_kv_owner} STATIC ${_kv_source})
        set_target_properties(${_kv_owner} PROPERTIES AUTOMOC OFF)
        target_link_libraries(${_kv_owner} PRIVATE kv::options)
        if(_kv_set MATCHES "^widgets")
            target_link_libraries(${_kv_owner} PRIVATE Qt6::Widgets)
        elseif(_kv_set MATCHES "^gui")
            target_link_libraries(${_kv_owner} PRIVATE Qt6::Gui)
        else()
            target_link_libraries(${_kv_owner} PRIVATE Qt6::Core)
        endif()
        if(_kv_set MATCHES "_network$")
            target_link_libraries(${_kv_owner} PRIVATE Qt6::Network)
        endif()
        string(REGEX REPLACE "_network$" "" _kv_modules ${_kv_set})
        target_precompile_headers(${_kv_owner} PRIVATE ${headers_${_kv_modules}})
        if("${kind}" STREQUAL "test")
            target_link_libraries(${_kv_owner} PRIVATE kv::qttest)
            _kv_test_compile_options(${_kv_owner})
        endif()
        foreach(_kv_target IN LISTS _kv_members)
            set_target_properties(${_kv_target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${_kv_owner})
        endforeach()
        math(EXPR _kv_shared "${_kv_shared} + ${_kv_count}")
    endforeach()
    list(LENGTH ${targets} _kv_all)
    list(LENGTH _kv_sets _kv_kinds)
    message(STATUS "Precompiled headers: ${_kv_shared} of ${_kv_all} ${kind} targets share one of ${_kv_kinds}")
endmacro()

# Every test includes <QTest>, whose parsing was over half of compiling a
# test (a test of 8.3 s took 4.7 s with it precompiled). Qt Test's part for
# Network changes it, so tests are shared by that too. Called once, after
# every folder.
function(kv_share_test_headers)
    if(NOT KV_PRECOMPILED_HEADERS)
        return()
    endif()
    get_property(tests GLOBAL PROPERTY KV_ALL_TESTS)
    set(headers_core <QTest>)
    set(headers_gui <QTest>)
    set(headers_widgets <QTest>)
    _kv_share_headers(test tests TRUE)
endfunction()

# The libraries, programs and plugins share the Qt headers their sources
# include most, for the set of Qt modules they reach. Called once, after
# every folder.
function(kv_share_code_headers)
    if(NOT KV_PRECOMPILED_HEADERS)
        return()
    endif()
    get_property(targets GLOBAL PROPERTY KV_CODE_TARGETS)
    set(headers_core <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
        <QList> <QLocale> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
        <QTimer> <QVariant> <functional> <memory> <optional> <vector>)
    set(headers_gui ${headers_core} <QColor> <QGuiApplication> <QIcon> <QImage> <QKeyEvent>
        <QMouseEvent> <QPainter> <QPixmap> <QRect> <QShowEvent> <QSize>)
    set(headers_widgets ${headers_gui} <QApplication> <QCheckBox> <QComboBox> <QDialog>
        <QFormLayout> <QFrame> <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit>
        <QPlainTextEdit> <QPushButton> <QRadioButton> <QVBoxLayout> <QWidget>)
    _kv_share_headers(code targets FALSE)
endfunction()
