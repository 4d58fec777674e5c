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

# A test file spends about two thirds of its compile reading Qt's headers, so
# the tests share precompiled ones: the Qt classes most of them use, in two
# sets, with the widget classes and without them (for the tests that must not
# see them). Each set is made once, by a target of its own compiled like the
# targets that use it. Such a header is only taken where the macros its headers read are
# defined alike, so it is made with the project's and QtCore's definitions
# alone, which every test has, and none of the other modules' or Qt's test
# definitions, which differ from test to test; Qt's test headers read those,
# so they stay out of it.
option(KV_PCH "Tests and window libraries share precompiled Qt headers" ON)
set(KV_PCH_CORE
    <QBuffer> <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QDirIterator> <QElapsedTimer>
    <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QLocale> <QMap>
    <QObject> <QPointer> <QProcess> <QRegularExpression> <QSaveFile> <QScopeGuard> <QSet>
    <QStandardPaths> <QString> <QStringList> <QTemporaryDir> <QTemporaryFile> <QTextStream>
    <QThread> <QTimer> <QUrl> <QVariant>
    <QColor> <QFont> <QIcon> <QImage> <QImageReader> <QImageWriter> <QPainter> <QPixmap>
    <algorithm> <functional> <memory> <optional> <vector>)
set(KV_PCH_WIDGETS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QListView>
    <QListWidget> <QMainWindow> <QMenu> <QMenuBar> <QMessageBox> <QPlainTextEdit> <QPushButton>
    <QRadioButton> <QSpinBox> <QTextEdit> <QTreeWidget> <QWidget>)

# A target's moc unit is mostly empty (a test includes its own moc output), and
# loading the headers would cost it far more than it has to read.
function(kv_use_pch target host)
    target_precompile_headers(${target} REUSE_FROM ${host})
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(_kv_pch_host host)
    set(empty ${CMAKE_BINARY_DIR}/kv_pch_host.cpp)
    if(NOT EXISTS ${empty})
        file(WRITE ${empty} "// The host of a set of precompiled headers.\n")
    endif()
    add_library(${host} OBJECT ${empty})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
    # QtCore's definitions, which every user has; of the other modules only
    # the headers, not the definitions, which not every user has.
    target_link_libraries(${host} PRIVATE kv::options Qt6::Core)
    foreach(module Gui ${ARGN})
        target_include_directories(${host} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_precompile_headers(${host} PRIVATE ${KV_PCH_CORE})
endfunction()

if(KV_PCH)
    _kv_pch_host(kv_test_pch_logic)
    if(NOT KV_LOGIC_ONLY)
        _kv_pch_host(kv_test_pch_widgets Widgets)
        target_precompile_headers(kv_test_pch_widgets PRIVATE ${KV_PCH_WIDGETS})
        # The window libraries compile a file to a unit, so they share the
        # widget set too, made with their own optimisation.
        _kv_pch_host(kv_library_pch_widgets Widgets)
        target_precompile_headers(kv_library_pch_widgets PRIVATE ${KV_PCH_WIDGETS})
    endif()
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        target_compile_options(kv_test_pch_logic PRIVATE -O1 -g1)
        if(TARGET kv_test_pch_widgets)
            target_compile_options(kv_test_pch_widgets PRIVATE -O1 -g1)
        endif()
    endif()
endif()

# Tests live beside their code; their binaries stay out of bin/, which is laid
# out like the installed product. WIDGETS marks a test of windows: the
# logic-only build leaves it out. Any other test must build without QtWidgets:
# its sources see the widget headers blocked and kv_check_logic_tests()
# refuses a link that reaches QtWidgets.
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
    if(KV_PCH)
        if(T_WIDGETS)
            kv_use_pch(${name} kv_test_pch_widgets)
        else()
            kv_use_pch(${name} kv_test_pch_logic)
        endif()
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${T_ENV}")
endfunction()
