# Runs check-save-files.cmake on its fixture tree and checks that it names
# every write the fixture makes outside the writer, and nothing else.
#   cmake -DCHECK=.../check-save-files.cmake -DROOT=.../savefiles -P check-save-files-refuses.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(text "${out}${err}")
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a tree that writes outside the writer:\n${text}")
endif()
set(expected
    "viewer/Save.cpp: #include <QSaveFile>"
    "viewer/Save.cpp: a QFile copy: QFile::copy(path"
    "viewer/Save.cpp: a QFile copy: source.copy(path"
    "viewer/Save.cpp: a picture saved to a path: image.save(path"
    "viewer/Save.cpp: an image writer on a path: QImageWriter writer(path)"
    "viewer/Save.cpp: a PDF writer on a path: auto pdf = std::make_unique<QPdfWriter>(path)"
    "viewer/Save.cpp: a printer's output file: printer.setOutputFileName(path)"
    "viewer/Save.cpp: a file opened for writing: file.open(QIODevice::WriteOnly)"
    "viewer/Save.cpp: a file opened for writing: QTemporaryFile scratch"
    "viewer/Save.cpp: a file opened for writing: std::FILE *stream = std::fopen"
    "viewer/Save.cpp: a file opened for writing: std::ofstream out"
    "viewer/Save.cpp: a file opened for writing: const int fd = ::open(\"order.txt\", O_WRONLY"
    "viewer/Save.cpp: a file opened for writing: const int scratch = ::mkstemp(name)")
set(unexpected
    "platform/Files.cpp"
    "viewer/tests/"
    "memory.open"
    "image.save(&memory"
    "QImageWriter encoder"
    "painter.save"
    "setOutputFileName(QString())"
    "in a comment")
set(missing "")
foreach(line IN LISTS expected)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
        list(APPEND missing "not named: ${line}")
    endif()
endforeach()
foreach(line IN LISTS unexpected)
    string(FIND "${text}" "${line}" at)
    if(NOT at EQUAL -1)
        list(APPEND missing "named wrongly: ${line}")
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n  " list)
    message(FATAL_ERROR "${list}\nThe check said:\n${text}")
endif()
message(STATUS "The check names every write outside the writer, and nothing else")
