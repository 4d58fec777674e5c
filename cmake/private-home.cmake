# Included by the scripts that start a built program: a home, XDG folders and
# a folder for temporary files of its own under WORK_DIR, so the program
# reads and writes nothing of the developer's.
foreach(dir home config data cache state tmp runtime)
    file(MAKE_DIRECTORY ${WORK_DIR}/${dir})
endforeach()
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} ${WORK_DIR}/home)
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/config)
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/data)
set(ENV{XDG_CACHE_HOME} ${WORK_DIR}/cache)
set(ENV{XDG_STATE_HOME} ${WORK_DIR}/state)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/runtime)
set(ENV{TMPDIR} ${WORK_DIR}/tmp)
