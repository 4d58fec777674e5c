# Copies the fixture tree FROM to TO, dropping the ".in" ending of each file
# that has one. Fixtures that include builder headers on purpose are kept as
# "x.cpp.in" in the source tree, so the tree's own include checks, which read
# every source file, pass over them.
#   cmake -DFROM=... -DTO=... -P copy-fixture.cmake
file(REMOVE_RECURSE ${TO})
file(COPY ${FROM}/ DESTINATION ${TO})
file(GLOB_RECURSE templates LIST_DIRECTORIES false ${TO}/*.in)
foreach(template IN LISTS templates)
    string(REGEX REPLACE "\\.in$" "" file ${template})
    file(RENAME ${template} ${file})
endforeach()
