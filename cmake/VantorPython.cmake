# Finds the CPython 3.12 that the modules are built for and tested under.
#
# The one override is VANTOR_PYTHON: a CMake cache variable, or an environment
# variable of that name at the first configure, naming a 3.12 interpreter.
# Without it we look, in this order, for python3.12 (then python3 and python)
# on PATH, the py launcher's 3.12 on Windows, and pyenv's newest 3.12.
# Other versions are never taken: the modules are built for 3.12 only.

set(VANTOR_PYTHON "$ENV{VANTOR_PYTHON}" CACHE FILEPATH
    "CPython 3.12 interpreter to build for (empty: find one)")

# Sets <out> to the interpreter's sys.executable when running `command` starts
# a CPython 3.12, and to the empty string otherwise.
function(_vantor_probe_python out)
    execute_process(
        COMMAND ${ARGN} -c
            "import sys; print(sys.implementation.name, '%d.%d' % sys.version_info[:2], sys.executable)"
        OUTPUT_VARIABLE answer RESULT_VARIABLE status ERROR_QUIET
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "" PARENT_SCOPE)
    if(status EQUAL 0 AND answer MATCHES "^cpython 3\\.12 (.+)$")
        file(TO_CMAKE_PATH "${CMAKE_MATCH_1}" executable)
        set(${out} "${executable}" PARENT_SCOPE)
    endif()
endfunction()

function(_vantor_pyenv_candidates out)
    set(roots "$ENV{PYENV_ROOT}" "$ENV{HOME}/.pyenv" "$ENV{USERPROFILE}/.pyenv/pyenv-win")
    set(found "")
    foreach(root IN LISTS roots)
        if(root STREQUAL "" OR NOT IS_DIRECTORY "${root}/versions")
            continue()
        endif()
        file(GLOB versions LIST_DIRECTORIES true "${root}/versions/3.12*")
        list(SORT versions COMPARE NATURAL ORDER DESCENDING)
        foreach(version IN LISTS versions)
            foreach(name IN ITEMS bin/python3.12 python.exe)
                if(EXISTS "${version}/${name}")
                    list(APPEND found "${version}/${name}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(vantor_choose_python)
    if(NOT VANTOR_PYTHON STREQUAL "")
        _vantor_probe_python(chosen "${VANTOR_PYTHON}")
        if(chosen STREQUAL "")
            message(FATAL_ERROR
                "VANTOR_PYTHON is '${VANTOR_PYTHON}', which is not a CPython 3.12 interpreter.")
        endif()
    else()
        set(chosen "")
        foreach(name IN ITEMS python3.12 python3 python)
            find_program(_vantor_candidate NAMES ${name} NO_CACHE)
            if(_vantor_candidate)
                _vantor_probe_python(chosen "${_vantor_candidate}")
            endif()
            unset(_vantor_candidate)
            if(NOT chosen STREQUAL "")
                break()
            endif()
        endforeach()
        if(chosen STREQUAL "" AND WIN32)
            find_program(_vantor_launcher NAMES py NO_CACHE)
            if(_vantor_launcher)
                _vantor_probe_python(chosen "${_vantor_launcher}" -3.12)
            endif()
        endif()
        if(chosen STREQUAL "")
            _vantor_pyenv_candidates(pyenv_pythons)
            foreach(candidate IN LISTS pyenv_pythons)
                _vantor_probe_python(chosen "${candidate}")
                if(NOT chosen STREQUAL "")
                    break()
                endif()
            endforeach()
        endif()
        if(chosen STREQUAL "")
            message(FATAL_ERROR
                "No CPython 3.12 found. Looked for python3.12, python3 and python on PATH, "
                "the py launcher (py -3.12) on Windows, and pyenv versions 3.12.* under "
                "PYENV_ROOT or ~/.pyenv. Install CPython 3.12 with its headers, or pass "
                "-DVANTOR_PYTHON=/path/to/python3.12.")
        endif()
    endif()
    set(Python3_EXECUTABLE "${chosen}" CACHE FILEPATH "The CPython 3.12 in use" FORCE)
endfunction()

vantor_choose_python()
# At file scope, so that the including project sees FindPython's results.
if(CMAKE_CROSSCOMPILING AND WIN32)
    # The build machine's interpreter runs the build's scripts; the modules'
    # CPython is set up by our own means (no Windows interpreter to ask).
    find_package(Python3 3.12 EXACT REQUIRED COMPONENTS Interpreter)
    include(windows/VantorWindowsPython)
else()
    find_package(Python3 3.12 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
endif()
message(STATUS "Building for CPython ${Python3_VERSION}: ${Python3_EXECUTABLE}")
