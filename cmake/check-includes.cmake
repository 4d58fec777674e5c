# Fails when a file under one of FOLDERS (a list, relative to ROOT) includes
# a header of the builder: the shared layer and the platform sit below it.
#   cmake -DROOT=... "-DFOLDERS=catalogue-db;platform" -P check-includes.cmake
set(found "")
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
         ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.inc)
    foreach(file IN LISTS files)
        file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]builder/")
        foreach(line IN LISTS lines)
            list(APPEND found "${file}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Files below the builder include the builder's headers:\n  ${text}")
endif()
message(STATUS "No file under ${FOLDERS} includes a header of the builder")
