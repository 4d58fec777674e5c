# The Debian package of the suite (`make package`, CPack's DEB generator).
#
# Installed, the programs live in one folder laid out like build/bin,
# /usr/lib/<package>/, because every program reads its resources beside
# itself; /usr/bin holds links to the programs a user starts by name, and
# /usr/share the menu entries and their icons. Each folder's CMakeLists.txt
# installs what it puts into bin/ (kv_add_program and kv_add_plugin do it
# for the programs and the control libraries), so nothing a test or a
# benchmark makes reaches the package.
#
# This file is included twice: before the folders, for the names the install
# rules use, and once more at the end (KV_PACKAGE_FINISH), for CPack.

if(NOT KV_PACKAGE_FINISH)
    # The package's name has one home, platform/ProgramNames.h, where the
    # uninstaller reads it too.
    file(STRINGS ${PROJECT_SOURCE_DIR}/platform/ProgramNames.h kv_package_line
         REGEX "SuitePackage\\{\"[^\"]+\"\\}")
    if(NOT kv_package_line MATCHES "SuitePackage\\{\"([^\"]+)\"\\}")
        message(FATAL_ERROR "platform/ProgramNames.h names no SuitePackage")
    endif()
    set(KV_PACKAGE_NAME ${CMAKE_MATCH_1})
    set(KV_INSTALL_DIR lib/${KV_PACKAGE_NAME})
    return()
endif()

# --- what a desktop shows: links on the PATH, menu entries, icons ----------

# Relative links, so a staged tree (DESTDIR) is as good as the installed one.
set(kv_links_dir ${CMAKE_BINARY_DIR}/package/links)
file(MAKE_DIRECTORY ${kv_links_dir})
# The uninstaller's own name says nothing on the PATH; its link says whose it is.
foreach(pair "KestovarBuilder=KestovarBuilder" "KestovarViewer=KestovarViewer" "Panoscreen=Panoscreen"
             "${KV_PACKAGE_NAME}-uninstall=uninstall")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 program)
    file(CREATE_LINK ../${KV_INSTALL_DIR}/${program} ${kv_links_dir}/${link} SYMBOLIC)
    install(FILES ${kv_links_dir}/${link} DESTINATION bin)
endforeach()

foreach(entry builder viewer saver-settings)
    configure_file(resources/desktop/${entry}.desktop.in
                   ${CMAKE_BINARY_DIR}/package/applications/${KV_PACKAGE_NAME}-${entry}.desktop @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/package/applications/${KV_PACKAGE_NAME}-${entry}.desktop
            DESTINATION share/applications)
endforeach()
# The icons are drawn with the programs' other pictures (resources/).
install(DIRECTORY ${CMAKE_BINARY_DIR}/package/icons/ DESTINATION share/icons)

# --- dependencies ----------------------------------------------------------
# The libraries the programs link are found by dpkg-shlibdeps. What they only
# load at run time, or start, is found here: the file actually used on this
# machine, then the package that owns it (dpkg -S), so no package name is
# typed and a renamed package follows by itself.

# kv_package_owning(out file): the Debian package that installed `file`.
function(kv_package_owning out file)
    set(${out} "" PARENT_SCOPE)
    if(NOT file OR NOT EXISTS ${file})
        return()
    endif()
    # dpkg knows a file by the path its package put it at; with merged /usr
    # that may be the other spelling of the same file.
    file(REAL_PATH ${file} real)
    foreach(path ${file} ${real})
        execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE found ERROR_QUIET
                        RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT failed AND found MATCHES "^([^:, ]+)")
            set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# kv_package_needs(list what file): adds the owner of `file` to `list`;
# a file this machine lacks is told, and its need left out.
function(kv_package_needs list what file)
    kv_package_owning(owner "${file}")
    if(owner)
        list(APPEND ${list} ${owner})
        list(REMOVE_DUPLICATES ${list})
        set(${list} ${${list}} PARENT_SCOPE)
    else()
        message(STATUS "Package: no package found for ${what} (${file}); the package does not ask for it")
    endif()
endfunction()

get_target_property(kv_qt_core_location Qt6::Core LOCATION)
# Qt's plugins sit in qt6/plugins beside its libraries (Debian's layout).
if(DEFINED QT6_INSTALL_PREFIX AND DEFINED QT6_INSTALL_PLUGINS)
    set(kv_qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
else()
    get_filename_component(kv_qt_libs ${kv_qt_core_location} DIRECTORY)
    set(kv_qt_plugins ${kv_qt_libs}/qt6/plugins)
endif()

set(kv_depends "")
set(kv_recommends "")
# A window on an X desktop: the xcb platform plugin.
kv_package_needs(kv_depends "Qt's X11 platform plugin" ${kv_qt_plugins}/platforms/libqxcb.so)
# TIFF and TGA pictures, which Qt reads only through these plugins.
kv_package_needs(kv_depends "Qt's TIFF picture plugin" ${kv_qt_plugins}/imageformats/libqtiff.so)
kv_package_needs(kv_depends "Qt's TGA picture plugin" ${kv_qt_plugins}/imageformats/libqtga.so)
# The media player's backend, and what it plays through.
kv_package_needs(kv_depends "Qt's GStreamer media plugin" ${kv_qt_plugins}/multimedia/libgstreamermediaplugin.so)
# Mail with an attachment and help pages go through the desktop's tools.
find_program(KV_XDG_EMAIL xdg-email)
find_program(KV_XDG_OPEN xdg-open)
kv_package_needs(kv_depends "xdg-email" "${KV_XDG_EMAIL}")
kv_package_needs(kv_depends "xdg-open" "${KV_XDG_OPEN}")

# GStreamer's elements for wave, MP3, AVI and MPEG clips: playback (base),
# the parsers and demuxers (good), the decoders (libav).
pkg_get_variable(kv_gst_plugins gstreamer-1.0 pluginsdir)
if(NOT kv_gst_plugins)
    get_filename_component(kv_qt_libs ${kv_qt_core_location} DIRECTORY)
    set(kv_gst_plugins ${kv_qt_libs}/gstreamer-1.0)
endif()
foreach(element playback wavparse avi libav)
    kv_package_needs(kv_recommends "GStreamer's ${element} element" ${kv_gst_plugins}/libgst${element}.so)
endforeach()
# The uninstaller asks for the administrator's password through pkexec.
find_program(KV_PKEXEC pkexec)
kv_package_needs(kv_recommends "pkexec" "${KV_PKEXEC}")
# The prints ask for Arial, whose metrics Liberation Sans has.
find_file(KV_PRINT_FONT LiberationSans-Regular.ttf PATHS /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
kv_package_needs(kv_recommends "the prints' font" "${KV_PRINT_FONT}")
# Toolbar and menu pictures where the desktop's theme lacks them.
find_file(KV_ICON_THEME index.theme PATHS /usr/share/icons/Adwaita NO_DEFAULT_PATH)
kv_package_needs(kv_recommends "the fallback icon theme" "${KV_ICON_THEME}")
list(REMOVE_ITEM kv_recommends ${kv_depends})
list(JOIN kv_depends ", " kv_depends_text)
list(JOIN kv_recommends ", " kv_recommends_text)
set(KV_PACKAGE_FOUND_DEPENDS "${kv_depends}" CACHE INTERNAL "")

# --- CPack -----------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Kestovar <kestovar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Product catalogue builder, viewer and screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "Makes product catalogues and distributes them on CD-ROM, diskettes or a web site; with the catalogue viewer, a slide-show screen saver and the setup kit a distributed catalogue installs with.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${kv_depends_text}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${kv_recommends_text}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Only the install rules: the build tree's own state never reaches the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
