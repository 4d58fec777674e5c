# Copies FROM to TO only where nothing is at TO; what is there (a catalogue a
# user worked on, even a broken link) is left as it is.
#   cmake -DFROM=file -DTO=file -P seed-file.cmake
cmake_minimum_required(VERSION 3.25)
if(EXISTS "${TO}" OR IS_SYMLINK "${TO}")
    return()
endif()
get_filename_component(folder "${TO}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
# Through a file of its own name, so an interrupted copy never leaves a
# half database under the name a program opens.
file(COPY_FILE "${FROM}" "${TO}.seeding")
file(RENAME "${TO}.seeding" "${TO}" NO_REPLACE RESULT taken)
# Without replacing, CMake links the new name and may leave the old one.
file(REMOVE "${TO}.seeding")
if(NOT taken STREQUAL "0")
    return()
endif()
message(STATUS "Wrote ${TO} from the template")
