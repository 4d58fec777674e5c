# How the suite declares its libraries, programs and plugins, so each gets the
# same settings: the include root, the compiler strictness of kv::options, the
# layering mark, and for programs their resources and their start-and-quit test.

# kv_add_library(kv_name [LOGIC] [INTERFACE] [ALIAS kv::other]
#                SOURCES files... PUBLIC links... PRIVATE links...)
# A static library (INTERFACE: headers only) exported as kv::name, with the top
# of the tree as its include folder and kv::options linked publicly. LOGIC
# marks a library that must never reach QtWidgets (see KvLayering.cmake).
function(kv_add_library name)
    cmake_parse_arguments(L "LOGIC;INTERFACE" "ALIAS" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(L_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_add_library(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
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
    target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} ${scope} kv::options ${L_PUBLIC})
    if(L_PRIVATE)
        target_link_libraries(${name} PRIVATE ${L_PRIVATE})
    endif()
    if(L_LOGIC)
        kv_logic_library(${name})
    endif()
endfunction()

# kv_add_program(Name SOURCES files... LIBS links... [TEMPLATE_DATABASE] [RESOURCES targets...])
# One of the suite's programs in bin/, beside the shared resources it reads
# (kv_resources, see resources/), the template database when it opens one,
# and any further targets that put files beside it. Each program gets its
# start-and-quit test. Programs are windows: the logic-only build has none.
# CONSOLE marks a program without windows (the cabinet maker): its smoke test
# runs it with --help, which must print its usage and exit with 0.
function(kv_add_program name)
    cmake_parse_arguments(P "TEMPLATE_DATABASE;CONSOLE" "" "SOURCES;LIBS;RESOURCES" ${ARGN})
    if(P_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_add_program(${name}): unknown arguments ${P_UNPARSED_ARGUMENTS}")
    endif()
    if(KV_LOGIC_ONLY)
        return()
    endif()
    add_executable(${name} ${P_SOURCES})
    target_link_libraries(${name} PRIVATE kv::options ${P_LIBS})
    add_dependencies(${name} kv_resources ${P_RESOURCES})
    if(P_TEMPLATE_DATABASE)
        add_dependencies(${name} template_database)
    endif()
    if(P_CONSOLE)
        add_test(NAME smoke_${name} COMMAND ${name} --help)
        set_tests_properties(smoke_${name} PROPERTIES PASS_REGULAR_EXPRESSION "^Usage: ${name} ")
        return()
    endif()
    kv_add_smoke_test(${name})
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
    target_link_libraries(${name} PRIVATE kv::options ${P_LIBS})
    set_target_properties(${name} PROPERTIES
        PREFIX "lib" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
endfunction()
