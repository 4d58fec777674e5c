# Logic libraries must never reach QtWidgets: their tests run without a
# display and other programs reuse them. Each logic library says so with
# kv_logic_library(); kv_check_layering(), called once after every target
# exists, fails the configuration when one of them links Qt6::Widgets, or a
# library that does, directly or through any chain of links.
#
# Core libraries (kv_core_library()) are held further down: they must not
# reach Qt Gui either, so a program that links only them (the import
# benchmark's fresh runs) loads none of the drawing libraries Qt Gui brings
# (X11, fonts, OpenGL, D-Bus); kv_check_layering() refuses a core library
# that links Qt6::Gui, Qt6::Widgets, or a library that does.
#
# Nothing outside builder/ may reach the builder: the viewer, the screen
# saver, the web generator, the control libraries and the setup kit ship
# without it. kv_check_layering() finds every target of the project by
# walking the directory tree from the top (BUILDSYSTEM_TARGETS and
# SUBDIRECTORIES), so a new folder is covered without declaring anything, and
# fails the configuration when a library, program, plugin or test defined
# outside builder/ links a target defined under ${PROJECT_SOURCE_DIR}/builder,
# directly or through any chain of links. bench/ is exempt like builder/
# itself: its programs measure the builder's own libraries. A target outside
# both that reaches the builder through a library of bench/ is still refused.
#
# It also writes kv-builder-targets.cmake into the build folder: each target
# defined under builder/, its folder, its sources and the folders of every
# target it reaches. cmake/check-builder-includes.cmake reads it to check that
# a builder folder including another one's header links that folder.
#
# The tests that are not tests of windows are held to the same rule
# (kv_check_logic_tests), and the sources of logic libraries and of those
# tests see the widget headers blocked (kv_block_widget_headers), so the full
# build proves what the logic-only build (-DKV_LOGIC_ONLY=ON) proves.
#
# Kept free of the project's other settings so a scratch project can include
# it on its own (see cmake/tests/layering, cmake/tests/builder-links and
# cmake/tests/builder-includes).

include_guard(GLOBAL)

# Where a walk of each kind stops. "widgets": the targets that make a library
# a window library; "gui": what a core library must not reach, drawing and
# the windows above it.
set(KV_STOPS_widgets Qt6::Widgets Qt::Widgets)
set(KV_STOPS_gui Qt6::Gui Qt::Gui ${KV_STOPS_widgets})

function(kv_logic_library target)
    set_property(GLOBAL APPEND PROPERTY KV_LOGIC_LIBRARIES ${target})
endfunction()

function(kv_core_library target)
    set_property(GLOBAL APPEND PROPERTY KV_CORE_LIBRARIES ${target})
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

# Whether `target` is where a walk of `kind` stops: for "widgets" one of the
# widget targets; for "gui" one of the drawing or widget targets; for
# "folder" a target of ours defined under `root` (imported targets, Qt's,
# are defined by no folder of ours); for "closure" none.
function(_kv_reaches kind root target out)
    set(${out} FALSE PARENT_SCOPE)
    if(kind STREQUAL "closure")
        return()
    endif()
    if(DEFINED KV_STOPS_${kind})
        if(target IN_LIST KV_STOPS_${kind})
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
# per checked library (a "closure" walk, which stops nowhere, leaves there
# every target reached, `target` included); a walk to the builder also skips
# the targets in KV_LAYERING_CLEAN, whose links an earlier walk found free of
# it.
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
    if(kind STREQUAL "folder")
        get_property(clean GLOBAL PROPERTY KV_LAYERING_CLEAN)
        if(target IN_LIST clean)
            return()
        endif()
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
            if(DEFINED KV_STOPS_${kind} AND name IN_LIST KV_STOPS_${kind})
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

# Folders, relative to the project's top, whose targets may link the builder.
set(KV_BUILDER_FOLDERS builder bench)

# Every target defined in `dir` and the folders below it, as the build system
# has them (imported and alias targets are not in BUILDSYSTEM_TARGETS).
function(_kv_all_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _kv_all_targets(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# `dir` relative to the project's top, "." for the top itself.
function(_kv_relative dir out)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    string(REGEX REPLACE "/$" "" relative "${relative}")
    if(relative STREQUAL "")
        set(relative ".")
    endif()
    set(${out} ${relative} PARENT_SCOPE)
endfunction()

function(_kv_check_builder_links targets)
    set(builder ${PROJECT_SOURCE_DIR}/builder)
    set(free "")
    foreach(folder IN LISTS KV_BUILDER_FOLDERS)
        list(APPEND free ${PROJECT_SOURCE_DIR}/${folder})
    endforeach()
    # Targets whose whole closure is known to reach nothing of the builder:
    # later walks stop there instead of walking the same libraries again.
    set_property(GLOBAL PROPERTY KV_LAYERING_CLEAN "")
    set(problems "")
    set(count 0)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "UTILITY")
            continue()   # a custom target links nothing
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        set(exempt FALSE)
        foreach(folder IN LISTS free)
            cmake_path(IS_PREFIX folder "${dir}" NORMALIZE inside)
            if(inside)
                set(exempt TRUE)
            endif()
        endforeach()
        if(exempt)
            continue()
        endif()
        math(EXPR count "${count} + 1")
        set_property(GLOBAL PROPERTY KV_LAYERING_VISITED "")
        _kv_link_path(folder "${builder}" ${target} "${target}" path)
        if(path)
            if(type STREQUAL "EXECUTABLE")
                set(kind program)
            elseif(type STREQUAL "MODULE_LIBRARY")
                set(kind plugin)
            else()
                set(kind library)
            endif()
            _kv_relative(${dir} where)
            list(APPEND problems "${kind} ${target} in ${where}/ links the builder: ${path}")
        else()
            get_property(visited GLOBAL PROPERTY KV_LAYERING_VISITED)
            set_property(GLOBAL APPEND PROPERTY KV_LAYERING_CLEAN ${visited})
        endif()
    endforeach()
    if(problems)
        list(JOIN problems "\n  " text)
        list(JOIN KV_BUILDER_FOLDERS "/ and " folders)
        message(FATAL_ERROR "Layering check failed (nothing outside ${folders}/ may link a target defined under builder/):\n  ${text}\n"
                            "Move what they need out of builder/, or leave the part that needs the builder in builder/.")
    endif()
    message(STATUS "Layering check: ${count} targets outside builder/ link nothing of the builder")
endfunction()

# Writes kv-builder-targets.cmake (see the top of this file). Custom targets
# are left out: they compile nothing the build knows of, so the sources a
# custom command builds (the fuzzer without clang) count as their folder's.
function(_kv_write_builder_targets targets)
    set(builder ${PROJECT_SOURCE_DIR}/builder)
    set(text "# Written by kv_check_layering() (cmake/KvLayering.cmake); read by cmake/check-builder-includes.cmake.\n")
    string(APPEND text "set(KV_SOURCE_ROOT [==[${PROJECT_SOURCE_DIR}]==])\n")
    set(written "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(dir ${target} SOURCE_DIR)
        cmake_path(IS_PREFIX builder "${dir}" NORMALIZE inside)
        if(type STREQUAL "UTILITY" OR NOT inside)
            continue()
        endif()
        list(APPEND written ${target})
        _kv_relative(${dir} where)
        get_target_property(sources ${target} SOURCES)
        set(files "")
        foreach(source IN LISTS sources)
            if(source AND NOT source MATCHES "\\$<")
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE file)
                list(APPEND files ${file})
            endif()
        endforeach()
        # A walk that stops nowhere visits every target `target` reaches.
        set_property(GLOBAL PROPERTY KV_LAYERING_VISITED "")
        _kv_link_path(closure "" ${target} "${target}" unused)
        get_property(reached GLOBAL PROPERTY KV_LAYERING_VISITED)
        set(folders "")
        foreach(other IN LISTS reached)
            get_target_property(imported ${other} IMPORTED)
            if(NOT imported)
                get_target_property(other_dir ${other} SOURCE_DIR)
                _kv_relative(${other_dir} other_where)
                list(APPEND folders ${other_where})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES folders)
        string(APPEND text "set(KV_TARGET_${target}_DIR [==[${where}]==])\n"
                           "set(KV_TARGET_${target}_TYPE ${type})\n"
                           "set(KV_TARGET_${target}_SOURCES [==[${files}]==])\n"
                           "set(KV_TARGET_${target}_REACHES [==[${folders}]==])\n")
    endforeach()
    string(APPEND text "set(KV_TARGETS [==[${written}]==])\n")
    file(WRITE ${CMAKE_BINARY_DIR}/kv-builder-targets.cmake "${text}")
endfunction()

# Fails the configuration where a library declared of a kind (the global
# property listing them) reaches the module it must not link.
function(_kv_check_libraries_avoid property kind module module_name rule hint)
    get_property(libraries GLOBAL PROPERTY ${property})
    set(problems "")
    foreach(library IN LISTS libraries)
        if(NOT TARGET ${library})
            list(APPEND problems "${library} is declared a ${kind} library but is no target")
            continue()
        endif()
        set_property(GLOBAL PROPERTY KV_LAYERING_VISITED "")
        _kv_link_path(${module} "" ${library} "${library}" path)
        if(path)
            list(APPEND problems "${kind} library ${library} links ${module_name}: ${path}")
        endif()
    endforeach()
    if(problems)
        list(JOIN problems "\n  " text)
        message(FATAL_ERROR "Layering check failed (${rule}):\n  ${text}\n${hint}")
    endif()
    list(LENGTH libraries count)
    message(STATUS "Layering check: ${count} ${kind} libraries link no ${module_name}")
endfunction()

function(kv_check_layering)
    _kv_all_targets(${PROJECT_SOURCE_DIR} targets)
    _kv_check_builder_links("${targets}")
    _kv_write_builder_targets("${targets}")
    _kv_check_libraries_avoid(KV_LOGIC_LIBRARIES logic widgets QtWidgets
        "logic libraries must not link QtWidgets"
        "Move the window code into the subsystem's widgets library.")
    _kv_check_libraries_avoid(KV_CORE_LIBRARIES core gui "Qt Gui"
        "core libraries link Qt Core and the database layer only"
        "Move what draws or decodes pictures into a library of its own above the core one.")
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
