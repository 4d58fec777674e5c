# What the source checks (check-includes, check-save-files) read, found the
# same way for both, for scripts run with cmake -P.

# The top folders of `root` a check reads: not hidden ones, nor build folders
# (those holding a CMakeCache.txt), so a new folder is checked without anyone
# listing it.
function(kv_top_folders root out)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
    list(SORT entries)
    set(folders "")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${root}/${entry} AND NOT entry MATCHES "^\\." AND NOT EXISTS ${root}/${entry}/CMakeCache.txt)
            list(APPEND folders ${entry})
        endif()
    endforeach()
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The C and C++ sources and headers under `folder` of `root`, relative to
# `root`, sorted.
function(kv_source_files root folder out)
    set(globs "")
    foreach(extension h hpp hh hxx inc cpp cc cxx c)
        list(APPEND globs ${root}/${folder}/*.${extension})
    endforeach()
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${globs})
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()
