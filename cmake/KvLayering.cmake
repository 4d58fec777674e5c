# Logic libraries must never reach QtWidgets: their tests run without a
# display and other programs reuse them. Each logic library says so with
# kv_logic_library(); kv_check_layering(), called once after every target
# exists, fails the configuration when one of them links Qt6::Widgets, or a
# library that does, directly or through any chain of links.
#
# The shared layer (catalogue-db) must never reach the builder: the viewer,
# the screen saver and the web generator link it without the builder. Each
# shared library says so with kv_shared_library(); kv_check_layering() fails
# the configuration when one of them links a target defined under
# ${PROJECT_SOURCE_DIR}/builder, directly or through any chain of links.
#
# The tests that are not tests of windows are held to the same rule
# (kv_check_logic_tests), and the sources of logic libraries and of those
# tests see the widget headers blocked (kv_block_widget_headers), so the full
# build proves what the logic-only build (-DKV_LOGIC_ONLY=ON) proves.
#
# Kept free of the project's other settings so a scratch project can include
# it on its own (see cmake/tests/layering and cmake/tests/shared-layering).

include_guard(GLOBAL)

# Targets that make a library a window library.
set(KV_WIDGET_TARGETS Qt6::Widgets Qt::Widgets)

function(kv_logic_library target)
    set_property(GLOBAL APPEND PROPERTY KV_LOGIC_LIBRARIES ${target})
endfunction()

# The names a link item can refer to. Conditional links
# ($<$<CONFIG:Debug>:Qt6::Widgets>) count as links: a logic library must not
# reach widgets in any configuration. $<LINK_ONLY:x>, which a static
# library's private links turn into, yields x.
function(_kv_link_names item out)
    if(NOT item MATCHES "\\$<")
        set(${out} "${item}" PARENT_SCOPE)
        return()
    endif()
    string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${item}")
    set(${out} ${words} PARENT_SCOPE)
endfunction()

function(kv_shared_library target)
    set_property(GLOBAL APPEND PROPERTY KV_SHARED_LIBRARIES ${target})
endfunction()

# Whether `target` is where a walk of `kind` stops: for "widgets" one of the
# widget targets; for "folder" a target of ours defined under `root`
# (imported targets, Qt's, are defined by no folder of ours).
function(_kv_reaches kind root target out)
    set(${out} FALSE PARENT_SCOPE)
    if(kind STREQUAL "widgets")
        if(target IN_LIST KV_WIDGET_TARGETS)
            set(${out} TRUE PARENT_SCOPE)
        endif()
        return()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
        get_target_property(dir ${target} SOURCE_DIR)
        cmake_path(IS_PREFIX root "${dir}" NORMALIZE inside)
        set(${out} ${inside} PARENT_SCOPE)
    endif()
endfunction()

# Depth-first walk from `target` along its links, private and public; sets
# `out` to the chain "a -> b -> c" of the first path that reaches a target
# where _kv_reaches stops, or to the empty string. Visited targets are kept
# in the global KV_LAYERING_VISITED so shared dependencies are walked once
# per checked library.
function(_kv_link_path kind root target chain out)
    set(${out} "" PARENT_SCOPE)
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(chain "${chain} (${aliased})")
        set(target ${aliased})
    endif()
    _kv_reaches(${kind} "${root}" ${target} reached)
    if(reached)
        set(${out} "${chain}" PARENT_SCOPE)
        return()
    endif()
    get_property(visited GLOBAL PROPERTY KV_LAYERING_VISITED)
    if(target IN_LIST visited)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY KV_LAYERING_VISITED ${target})

    get_target_property(private ${target} LINK_LIBRARIES)
    get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS private public)
        if(NOT item)
            continue()
        endif()
        _kv_link_names("${item}" names)
        foreach(name IN LISTS names)
            # The widget targets by name: the logic-only build never finds them.
            if(kind STREQUAL "widgets" AND name IN_LIST KV_WIDGET_TARGETS)
                set(${out} "${chain} -> ${name}" PARENT_SCOPE)
                return()
            endif()
            if(TARGET ${name})
                _kv_link_path(${kind} "${root}" ${name} "${chain} -> ${name}" found)
                if(found)
                    set(${out} "${found}" PARENT_SCOPE)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

function(_kv_check_shared_layer)
    get_property(libraries GLOBAL PROPERTY KV_SHARED_LIBRARIES)
    set(builder ${PROJECT_SOURCE_DIR}/builder)
    set(problems "")
    foreach(library IN LISTS libraries)
        if(NOT TARGET ${library})
            list(APPEND problems "${library} is declared a shared library but is no target")
            continue()
        endif()
        get_target_property(dir ${library} SOURCE_DIR)
        cmake_path(IS_PREFIX builder "${dir}" NORMALIZE inside)
        if(inside)
            list(APPEND problems "shared library ${library} is defined under ${builder}")
            continue()
        endif()
        set_property(GLOBAL PROPERTY KV_LAYERING_VISITED "")
        _kv_link_path(folder "${builder}" ${library} "${library}" path)
        if(path)
            list(APPEND problems "shared library ${library} links the builder: ${path}")
        endif()
    endforeach()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Layering check failed (shared libraries must not link anything under builder/):\n  ${text}\n"
                            "Move what the shared layer needs out of builder/, or leave the builder's part in builder/.")
    endif()
    list(LENGTH libraries count)
    message(STATUS "Layering check: ${count} shared libraries link nothing of the builder")
endfunction()

function(kv_check_layering)
    _kv_check_shared_layer()
    get_property(libraries GLOBAL PROPERTY KV_LOGIC_LIBRARIES)
    set(problems "")
    foreach(library IN LISTS libraries)
        if(NOT TARGET ${library})
            list(APPEND problems "${library} is declared a logic library but is no target")
            continue()
        endif()
        set_property(GLOBAL PROPERTY KV_LAYERING_VISITED "")
        _kv_link_path(widgets "" ${library} "${library}" path)
        if(path)
            list(APPEND problems "logic library ${library} links QtWidgets: ${path}")
        endif()
    endforeach()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Layering check failed (logic libraries must not link QtWidgets):\n  ${text}\n"
                            "Move the window code into the subsystem's widgets library.")
    endif()
    list(LENGTH libraries count)
    message(STATUS "Layering check: ${count} logic libraries link no widgets")
endfunction()

# Non-window tests must not reach QtWidgets either: they are what proves the
# logic libraries work without it. kv_add_test records each such test in the
# global KV_LOGIC_TESTS; this fails the configuration when one of them links
# Qt6::Widgets, or a library that does, directly or through any chain of links.
function(kv_check_logic_tests)
    get_property(tests GLOBAL PROPERTY KV_LOGIC_TESTS)
    set(problems "")
    foreach(test IN LISTS tests)
        set_property(GLOBAL PROPERTY KV_LAYERING_VISITED "")
        _kv_link_path(widgets "" ${test} "${test}" path)
        if(path)
            list(APPEND problems "test ${test} links QtWidgets: ${path}")
        endif()
    endforeach()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Layering check failed (a test not marked WIDGETS must not link QtWidgets):\n  ${text}\n"
                            "Mark it WIDGETS in its kv_add_test if it tests windows.")
    endif()
    list(LENGTH tests count)
    message(STATUS "Layering check: ${count} tests without windows link no widgets")
endfunction()

# Qt's header folder is on every Qt target's include path (it comes with
# QtCore), so <QtWidgets/QWidget> would compile in a library that does not
# link QtWidgets. Stand-ins that stop with an error shadow every header of the
# widget modules, both as <QtWidgets/QWidget> and as <QWidget> (the bare names
# only where no other Qt module has a header of that name, such as
# qaction.h), for `target`'s own sources (`scope` PRIVATE: a logic library or
# a test without windows in the full build) or for every target that links it
# (the default, INTERFACE: kv::options in the logic-only build).
function(kv_block_widget_headers target)
    set(scope INTERFACE)
    if(ARGC GREATER 1)
        set(scope ${ARGV1})
    endif()
    set(blocked ${CMAKE_BINARY_DIR}/blocked-headers)
    get_property(made GLOBAL PROPERTY KV_BLOCKED_HEADERS_MADE)
    if(NOT made)
        get_target_property(dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
        set(root "")
        foreach(dir IN LISTS dirs)
            if(dir MATCHES "^(.*)/QtCore$")
                set(root ${CMAKE_MATCH_1})
            endif()
        endforeach()
        if(NOT root)
            message(FATAL_ERROR "Qt's header folder not found among ${dirs}")
        endif()
        set(modules QtWidgets QtPrintSupport QtMultimediaWidgets QtOpenGLWidgets)
        file(GLOB others LIST_DIRECTORIES true ${root}/Qt*)
        foreach(module IN LISTS modules)
            list(REMOVE_ITEM others ${root}/${module})
        endforeach()
        foreach(module IN LISTS modules)
            file(GLOB headers LIST_DIRECTORIES false RELATIVE ${root}/${module} ${root}/${module}/*)
            foreach(header IN LISTS headers)
                set(text "#error \"${module} is not available to logic libraries and their tests; windows belong in a widgets library\"\n")
                file(CONFIGURE OUTPUT ${blocked}/${module}/${header} CONTENT "${text}" @ONLY)
                set(elsewhere FALSE)
                foreach(other IN LISTS others)
                    if(EXISTS ${other}/${header})
                        set(elsewhere TRUE)
                        break()
                    endif()
                endforeach()
                if(NOT elsewhere)
                    file(CONFIGURE OUTPUT ${blocked}/bare/${header} CONTENT "${text}" @ONLY)
                endif()
            endforeach()
        endforeach()
        set_property(GLOBAL PROPERTY KV_BLOCKED_HEADERS_MADE TRUE)
    endif()
    target_include_directories(${target} BEFORE ${scope} ${blocked} ${blocked}/bare)
endfunction()
