# The build writes its template in a place of its own and copies it to
# bin/main.mdb only where none is: a catalogue there survives the tool being
# rebuilt and the template written again, and a removed one comes back.
#   cmake -DSOURCE=dir -DWORK=dir -DCMAKE_DIR=dir -DCXX_COMPILER=... -P check-template-seed.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/src)
set(build ${WORK}/build)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 240)
    if(failed)
        message(FATAL_ERROR "${ARGN} failed:\n${output}")
    endif()
endfunction()
function(expect file text why)
    file(READ ${file} read)
    if(NOT read STREQUAL text)
        message(FATAL_ERROR "${why}: ${file} holds \"${read}\", not \"${text}\"")
    endif()
endfunction()

run(${CMAKE_COMMAND} -S ${WORK}/src -B ${build} -G Ninja -DKV_CMAKE_DIR=${CMAKE_DIR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=)
run(${CMAKE_COMMAND} --build ${build} -j 1)
expect(${build}/bin/main.mdb "template 1\n" "a first build seeds bin/main.mdb")
file(GLOB seeded RELATIVE ${build}/bin ${build}/bin/*)
if(NOT seeded STREQUAL "main.mdb")
    message(FATAL_ERROR "the seeding left more than main.mdb in bin/: ${seeded}")
endif()

file(WRITE ${build}/bin/main.mdb "a user's catalogue\n")
file(READ ${WORK}/src/tool.cpp tool)
string(REPLACE "template 1" "template 2" tool "${tool}")
file(WRITE ${WORK}/src/tool.cpp "${tool}")
run(${CMAKE_COMMAND} --build ${build} -j 1)
expect(${build}/template/main.mdb "template 2\n" "the rebuilt tool writes the template again")
expect(${build}/bin/main.mdb "a user's catalogue\n" "a rebuild leaves the user's catalogue")
run(${CMAKE_COMMAND} --build ${build} -j 1)
expect(${build}/bin/main.mdb "a user's catalogue\n" "a build with nothing to do leaves the user's catalogue")

file(REMOVE ${build}/bin/main.mdb)
run(${CMAKE_COMMAND} --build ${build} -j 1)
expect(${build}/bin/main.mdb "template 2\n" "a build seeds bin/main.mdb again once it is gone")
file(REMOVE_RECURSE ${WORK})
