# How the suite declares its libraries, programs and plugins, so each gets the
# same settings: the include root, the compiler strictness of kv::options, the
# layering mark, and for programs their resources and their start-and-quit test.

# kv_add_library(kv_name [LOGIC | CORE] [INTERFACE] [ALIAS kv::other]
#                SOURCES files... PUBLIC links... PRIVATE links...)
# A static library (INTERFACE: headers only) exported as kv::name, with the top
# of the tree as its include folder and kv::options linked publicly. LOGIC
# marks a library that must never reach QtWidgets; CORE, a logic library that
# must not reach Qt Gui either (see KvLayering.cmake).
function(kv_add_library name)
    cmake_parse_arguments(L "LOGIC;CORE;INTERFACE" "ALIAS" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(L_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_add_library(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
    endif()
    if(L_CORE)
        set(L_LOGIC TRUE)
        kv_core_library(${name})
    endif()
    if(NOT L_ALIAS)
        if(NOT name MATCHES "^kv_(.+)$")
            message(FATAL_ERROR "kv_add_library(${name}): name it kv_<name> or give its ALIAS")
        endif()
        set(L_ALIAS kv::${CMAKE_MATCH_1})
    endif()

    if(L_INTERFACE)
        if(L_PRIVATE)
            message(FATAL_ERROR "kv_add_library(${name}): a library of headers only has no PRIVATE links")
        endif()
        add_library(${name} INTERFACE ${L_SOURCES})
        set(scope INTERFACE)
    else()
        add_library(${name} STATIC ${L_SOURCES})
        set(scope PUBLIC)
    endif()
    add_library(${L_ALIAS} ALIAS ${name})
    if(NOT L_INTERFACE)
        set_property(GLOBAL APPEND PROPERTY KV_CODE_TARGETS ${name})
    endif()
    target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} ${scope} kv::options ${L_PUBLIC})
    if(L_PRIVATE)
        target_link_libraries(${name} PRIVATE ${L_PRIVATE})
    endif()
    if(L_LOGIC)
        kv_logic_library(${name})
        # A logic library compiles as a few large units: its files share most
        # of their headers, which a unit parses once rather than once per
        # file. It halves these libraries' compile time and saves 3 minutes
        # of a clean build on two cores (32 without, 29 with). A file whose
        # private helpers share a neighbour's names opts out with
        # SKIP_UNITY_BUILD_INCLUSION.
        if(NOT L_INTERFACE)
            set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
        endif()
        # The logic-only build blocks the widget headers for every target.
        if(NOT L_INTERFACE AND NOT KV_LOGIC_ONLY)
            kv_block_widget_headers(${name} PRIVATE)
        endif()
    endif()
endfunction()

# kv_add_program(Name SOURCES files... LIBS links... [TEMPLATE_DATABASE] [RESOURCES targets...]
#                [SMOKE_DATABASE file] [SMOKE_ARGUMENTS args...] [SMOKE_FILES files...])
# One of the suite's programs in bin/, beside the shared resources it reads
# (kv_resources, see resources/), the template database when it opens one,
# and any further targets that put files beside it. Each program gets its
# start-and-quit test, on SMOKE_DATABASE in place of the template when the
# template holds nothing it could show (the viewer needs a catalogue), started
# with SMOKE_ARGUMENTS and with SMOKE_FILES beside it (the screen saver's
# show and its settings).
# Programs are windows: the logic-only build has none.
# CONSOLE marks a program without windows (the cabinet maker): its smoke test
# runs it with --help, which must print its usage and exit with 0. Every
# program is also run with --help and -h by the test programs_help
# (KvSmokeTest.cmake).
function(kv_add_program name)
    cmake_parse_arguments(P "TEMPLATE_DATABASE;CONSOLE" "SMOKE_DATABASE" "SOURCES;LIBS;RESOURCES;SMOKE_ARGUMENTS;SMOKE_FILES"
                          ${ARGN})
    if(P_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_add_program(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
    endif()
    if(KV_LOGIC_ONLY)
        return()
    endif()
    add_executable(${name} ${P_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KV_PROGRAMS ${name})
    set_property(GLOBAL APPEND PROPERTY KV_CODE_TARGETS ${name})
    target_link_libraries(${name} PRIVATE kv::options ${P_LIBS})
    add_dependencies(${name} kv_resources ${P_RESOURCES})
    set_property(GLOBAL APPEND PROPERTY KV_PRODUCT_TARGETS ${name})
    # Shipped in the package's one folder, beside the resources (KvPackage.cmake).
    install(TARGETS ${name} RUNTIME DESTINATION ${KV_INSTALL_DIR})
    if(P_TEMPLATE_DATABASE)
        add_dependencies(${name} template_database)
    endif()
    if(P_CONSOLE)
        add_test(NAME smoke_${name} COMMAND ${name} --help)
        set_tests_properties(smoke_${name} PROPERTIES PASS_REGULAR_EXPRESSION "^Usage: ${name} ")
        return()
    endif()
    kv_add_smoke_test(${name} DATABASE "${P_SMOKE_DATABASE}" ARGUMENTS ${P_SMOKE_ARGUMENTS} FILES ${P_SMOKE_FILES})
endfunction()

# kv_add_plugin(Name SOURCES files... LIBS links... [OUTPUT_DIRECTORY dir])
# A library the programs load at run time (libName.so), placed where they
# look for it: their own folder, bin/. Test plugins give another
# OUTPUT_DIRECTORY so bin/ keeps only what the product ships.
function(kv_add_plugin name)
    cmake_parse_arguments(P "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
    if(P_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_add_plugin(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT P_OUTPUT_DIRECTORY)
        set(P_OUTPUT_DIRECTORY ${KV_BIN_DIR})
    endif()
    add_library(${name} MODULE ${P_SOURCES})
    set_property(GLOBAL APPEND PROPERTY KV_CODE_TARGETS ${name})
    target_link_libraries(${name} PRIVATE kv::options ${P_LIBS})
    set_target_properties(${name} PROPERTIES
        PREFIX "lib" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
    if(P_OUTPUT_DIRECTORY STREQUAL KV_BIN_DIR)
        install(TARGETS ${name} LIBRARY DESTINATION ${KV_INSTALL_DIR})
        set_property(GLOBAL APPEND PROPERTY KV_PRODUCT_TARGETS ${name})
    endif()
endfunction()

# kv_add_product_target(): the target `programs`, which builds what a user
# runs and nothing else: every program of kv_add_program, every library of
# kv_add_plugin placed beside them, and through their dependencies what they
# read beside themselves (resources, the template database, the setup lists).
# `make run` builds it; the tests, the tours' and tests' tools and the
# benchmarks are left to `make test` (all) and `make bench`. Called once,
# after every folder.
function(kv_add_product_target)
    get_property(products GLOBAL PROPERTY KV_PRODUCT_TARGETS)
    add_custom_target(programs)
    if(products)
        add_dependencies(programs ${products})
    endif()
endfunction()
