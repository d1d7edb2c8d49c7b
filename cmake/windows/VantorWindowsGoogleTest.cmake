# GoogleTest for the cross build: there is none built for the target to find,
# so Debian's sources (libgtest-dev) are built here with the cross compiler.
# Gives GTest::gtest_main, as find_package(GTest) does natively.
set(VANTOR_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS "${VANTOR_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in '${VANTOR_GOOGLETEST_SOURCE_DIR}' "
                        "(Debian's libgtest-dev; tools/setup.sh installs it).")
endif()
set(BUILD_GMOCK OFF)
set(INSTALL_GTEST OFF)
add_subdirectory("${VANTOR_GOOGLETEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL)
