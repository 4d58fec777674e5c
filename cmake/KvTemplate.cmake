# The template database: a file of the build's own, and the copy of it that
# a program started from the build tree works on.
#
# kv_template_database(<target> TOOL <executable target> TEMPLATE <file> SEED <file>)
# TOOL writes TEMPLATE, which nobody but the build writes, again whenever the
# tool changes. SEED is the user's catalogue once a program has worked on it:
# it gets a copy of the template only where no file is, and is never deleted
# or written over (seed-file.cmake).
set(KV_SEED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/seed-file.cmake)

function(kv_template_database target)
    cmake_parse_arguments(T "" "TOOL;TEMPLATE;SEED" "" ${ARGN})
    get_filename_component(folder ${T_TEMPLATE} DIRECTORY)
    add_custom_command(
        OUTPUT ${T_TEMPLATE}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${T_TEMPLATE}
        COMMAND ${T_TOOL} ${T_TEMPLATE}
        DEPENDS ${T_TOOL}
        COMMENT "Writing the template catalogue database"
        VERBATIM)
    # No OUTPUT: the copy runs on every build and does nothing once the file
    # is there, so a file the user removed comes back and one they changed stays.
    add_custom_target(${target} ALL
        COMMAND ${CMAKE_COMMAND} -DFROM=${T_TEMPLATE} -DTO=${T_SEED} -P ${KV_SEED_SCRIPT}
        DEPENDS ${T_TEMPLATE}
        VERBATIM)
endfunction()
