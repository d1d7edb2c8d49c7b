# CPython 3.12 for the cross build to 64-bit Windows: the headers, with our
# pyconfig.h, and an import library of python312.dll, behind the
# Python3::Module target and the extension names that FindPython gives a
# native build.
#
# The build machine's interpreter (Python3_EXECUTABLE) runs the build's
# scripts; its headers are those of every platform but for pyconfig.h. The
# import library is made at build time from what those headers declare, or,
# when VANTOR_WINDOWS_PYTHON names the folder of a Windows CPython 3.12, from
# the exports of its python312.dll.

set(VANTOR_WINDOWS_PYTHON "" CACHE PATH
    "Folder of a Windows CPython 3.12 whose python312.dll to link against (empty: the headers' declarations)")

set(_vantor_python_dll python312.dll)
set(_vantor_windows_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_vantor_python_out "${PROJECT_BINARY_DIR}/windows-python")

execute_process(
    COMMAND "${Python3_EXECUTABLE}" -c "import sysconfig; print(sysconfig.get_path('include'))"
    OUTPUT_VARIABLE _vantor_python_include OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS "${_vantor_python_include}/Python.h")
    message(FATAL_ERROR "The CPython 3.12 at ${Python3_EXECUTABLE} has no headers "
                        "(no Python.h in ${_vantor_python_include}).")
endif()

# Python.h includes "pyconfig.h" from its own folder first, whatever the
# include path: a copy without it lets ours in.
file(REMOVE_RECURSE "${_vantor_python_out}/include")
file(COPY "${_vantor_python_include}/" DESTINATION "${_vantor_python_out}/include"
     PATTERN pyconfig.h EXCLUDE)

# Everything the 3.12 headers declare: the import library when no real DLL
# is named, and the checks of the built modules in any case.
set(VANTOR_PYTHON_DECLARED_DEF "${_vantor_python_out}/declared.def")
file(GLOB_RECURSE _vantor_python_headers "${_vantor_python_include}/*.h")
add_custom_command(
    OUTPUT "${VANTOR_PYTHON_DECLARED_DEF}"
    COMMAND "${Python3_EXECUTABLE}" "${_vantor_windows_dir}/python_def_from_headers.py"
            "${_vantor_python_include}" ${_vantor_python_dll} "${VANTOR_PYTHON_DECLARED_DEF}"
    DEPENDS "${_vantor_windows_dir}/python_def_from_headers.py" ${_vantor_python_headers}
    COMMENT "Listing the CPython 3.12 API that the headers declare"
    VERBATIM)

if(VANTOR_WINDOWS_PYTHON STREQUAL "")
    set(_vantor_python_def "${VANTOR_PYTHON_DECLARED_DEF}")
else()
    set(_vantor_real_dll "${VANTOR_WINDOWS_PYTHON}/${_vantor_python_dll}")
    if(NOT EXISTS "${_vantor_real_dll}")
        message(FATAL_ERROR "VANTOR_WINDOWS_PYTHON is '${VANTOR_WINDOWS_PYTHON}', "
                            "which has no ${_vantor_python_dll}.")
    endif()
    find_program(VANTOR_GENDEF gendef REQUIRED)
    set(_vantor_python_def "${_vantor_python_out}/python312.def")
    # gendef names its output after the DLL, in the working folder.
    add_custom_command(
        OUTPUT "${_vantor_python_def}"
        COMMAND "${VANTOR_GENDEF}" "${_vantor_real_dll}"
        DEPENDS "${_vantor_real_dll}"
        WORKING_DIRECTORY "${_vantor_python_out}"
        COMMENT "Listing the exports of ${_vantor_real_dll}"
        VERBATIM)
endif()

if(NOT CMAKE_DLLTOOL)
    message(FATAL_ERROR "No dlltool of the cross compiler (binutils-mingw-w64-x86-64).")
endif()
set(_vantor_python_implib "${_vantor_python_out}/libpython312.dll.a")
add_custom_command(
    OUTPUT "${_vantor_python_implib}"
    COMMAND "${CMAKE_DLLTOOL}" --dllname ${_vantor_python_dll}
            --input-def "${_vantor_python_def}" --output-lib "${_vantor_python_implib}"
    DEPENDS "${_vantor_python_def}"
    COMMENT "Making the import library of ${_vantor_python_dll}"
    VERBATIM)
add_custom_target(vantor_python_import_library
    DEPENDS "${_vantor_python_implib}" "${VANTOR_PYTHON_DECLARED_DEF}")

add_library(vantor_windows_python INTERFACE)
# SYSTEM, as for FindPython's imported target: the strict warnings are ours.
target_include_directories(vantor_windows_python SYSTEM INTERFACE
    "${_vantor_windows_dir}/include" "${_vantor_python_out}/include")
target_link_libraries(vantor_windows_python INTERFACE "${_vantor_python_implib}")
add_dependencies(vantor_windows_python vantor_python_import_library)
add_library(Python3::Module ALIAS vantor_windows_python)

# FindPython defines Python3_add_library only along with its Development
# component, which it cannot find for another platform (nor the SOABI).
# This one builds a module as that one does, with the name that CPython 3.12
# on 64-bit Windows imports: Vantor.cp312-win_amd64.pyd.
set(Python3_SOABI cp312-win_amd64)
function(Python3_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "MODULE;WITH_SOABI" "" "")
    add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE Python3::Module)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".${Python3_SOABI}.pyd")
endfunction()

# Fails the build when the headers describe another layout than the DLL's.
add_library(vantor_python_abi_check OBJECT "${_vantor_windows_dir}/python_abi_check.cpp")
target_link_libraries(vantor_python_abi_check PRIVATE Python3::Module)
