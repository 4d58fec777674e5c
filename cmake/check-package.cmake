# Makes the Debian package into a scratch folder and checks what it holds and
# what it asks for, without installing it (scripts/package-check does that).
#   cmake -DBUILD_DIR=build -DWORK=dir -DSOURCE_DIR=top -DPACKAGE=name -DINSTALL_DIR=lib/name
#         "-DPROGRAMS=a|b" "-DLIBRARIES=a|b" "-DDEPENDS=a|b" "-DUNNEEDED=program=library|..."
#         -P check-package.cmake
cmake_minimum_required(VERSION 3.25)
foreach(list PROGRAMS LIBRARIES DEPENDS UNNEEDED)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB debs ${WORK}/${PACKAGE}_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ${PACKAGE}_*.deb in ${WORK}, found: ${debs}\n${output}")
endif()

execute_process(COMMAND dpkg-deb -c ${debs} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
execute_process(COMMAND dpkg-deb -f ${debs} Package Version Depends OUTPUT_VARIABLE fields)
if(failed)
    message(FATAL_ERROR "dpkg-deb cannot read ${debs}")
endif()

# One entry per line: "<mode> <owner> <size> <date> <time> ./path[ -> target]".
string(REPLACE "\n" ";" lines "${listing}")
set(paths "")
set(links "")
foreach(line IN LISTS lines)
    if(line MATCHES " \\./([^ ]*)( -> (.*))?$")
        set(target "${CMAKE_MATCH_3}")
        string(REGEX REPLACE "/$" "" path "${CMAKE_MATCH_1}")
        list(APPEND paths "/${path}")
        if(NOT target STREQUAL "")
            list(APPEND links "/${path}=${target}")
        endif()
    endif()
endforeach()

set(problems "")
set(root /usr/${INSTALL_DIR})

# The programs and libraries, the template, the resources the programs read
# beside themselves, the setup-list templates the distributable build copies.
set(wanted ${root}/main.mdb ${root}/Setup.Lst ${root}/autorun.lst ${root}/splash.jpg ${root}/KestovarBuilder.png
    ${root}/ITEM.ICO ${root}/Data/images/noitemimage.jpg)
foreach(name IN LISTS PROGRAMS LIBRARIES)
    list(APPEND wanted ${root}/${name})
endforeach()
file(GLOB help RELATIVE ${SOURCE_DIR}/resources ${SOURCE_DIR}/resources/KESTOVAR.HLP/*.html)
file(GLOB site RELATIVE ${SOURCE_DIR}/web/templates ${SOURCE_DIR}/web/templates/*.html ${SOURCE_DIR}/web/templates/*.asp)
foreach(file IN LISTS help)
    list(APPEND wanted ${root}/${file})
endforeach()
foreach(file IN LISTS site)
    list(APPEND wanted ${root}/Data/${file})
endforeach()
foreach(entry builder viewer saver-settings)
    list(APPEND wanted /usr/share/applications/${PACKAGE}-${entry}.desktop)
endforeach()
foreach(icon builder viewer saver)
    list(APPEND wanted /usr/share/icons/hicolor/48x48/apps/${PACKAGE}-${icon}.png
                       /usr/share/icons/hicolor/256x256/apps/${PACKAGE}-${icon}.png)
endforeach()
foreach(path IN LISTS wanted)
    if(NOT path IN_LIST paths)
        list(APPEND problems "${path} is missing")
    endif()
endforeach()

# The links a user starts the programs by lead into the one folder.
foreach(pair "KestovarBuilder=KestovarBuilder" "KestovarViewer=KestovarViewer" "Panoscreen=Panoscreen"
             "${PACKAGE}-uninstall=uninstall")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 program)
    if(NOT "/usr/bin/${link}=../${INSTALL_DIR}/${program}" IN_LIST links)
        list(APPEND problems "/usr/bin/${link} is no link to ../${INSTALL_DIR}/${program}")
    endif()
endforeach()

# Nothing the build makes for itself: tests, benchmarks, fuzzers, tools.
foreach(path IN LISTS paths)
    if(path MATCHES "/(tst_|kv_fuzz|kv-bench|kv-make-|kv-site-|smoke)" OR path MATCHES "/tests?/"
       OR path MATCHES "testsupport|\\.a$|\\.h$")
        list(APPEND problems "${path} is not part of the product")
    endif()
endforeach()

# What it asks for: the libraries found by dpkg-shlibdeps and the packages
# found for what the programs load or start.
if(NOT fields MATCHES "Depends: ([^\n]+)")
    list(APPEND problems "the package has no Depends")
else()
    set(depends_text "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "[a-z0-9][a-z0-9.+-]+" named "${depends_text}")
    foreach(package IN LISTS DEPENDS)
        if(NOT package IN_LIST named)
            list(APPEND problems "Depends lacks ${package}: ${depends_text}")
        endif()
    endforeach()
endif()

# What a program loads: each "program=library" pair names a shared library
# (a part of its file name) the program must not list as NEEDED, so a small
# program that never opens a catalogue does not load the database engine.
find_program(READELF readelf)
foreach(pair IN LISTS UNNEEDED)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 program)
    list(GET pair 1 library)
    if(NOT READELF)
        list(APPEND problems "readelf is missing, so what ${program} loads is not known")
        break()
    endif()
    execute_process(COMMAND ${READELF} -d ${BUILD_DIR}/bin/${program}
                    OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        list(APPEND problems "readelf cannot read ${BUILD_DIR}/bin/${program}: ${error}")
        continue()
    endif()
    # "0x... (NEEDED)  Shared library: [libQt6Core.so.6]", a line each.
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
    if(NOT needed)
        list(APPEND problems "${program} lists no NEEDED library; readelf printed:\n${dynamic}")
    endif()
    foreach(entry IN LISTS needed)
        if(entry MATCHES "\\[(.*)\\]")
            set(name "${CMAKE_MATCH_1}")
            if(name MATCHES "${library}")
                list(APPEND problems "${program} needs ${name}")
            endif()
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The package ${debs}:\n  ${text}")
endif()
list(LENGTH paths entries)
message(STATUS "${debs}: ${entries} entries\n${fields}")
file(REMOVE_RECURSE ${WORK})
