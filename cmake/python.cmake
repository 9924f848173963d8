# The Python package horalux: the extension horalux._horalux over the static
# library, and the package's Python files beside it, in build/native/python
# (the folder tests put on PYTHONPATH) and installed where Debian's python3
# finds packages of the prefix /usr.

# Debian's own python3, whose NumPy, pandas and Dask the package and its tests
# use, even where another python3 comes first on the PATH.
if(NOT DEFINED CACHE{Python3_EXECUTABLE} AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter of the package and the tests")
endif()

# The package links the static library, which the sanitizers' and the fuzzers'
# builds do not make.
if(HORALUX_SANITIZE OR HORALUX_TSAN OR HORALUX_FUZZ)
  return()
endif()

# The module takes NumPy's arrays through Python's buffer protocol, not NumPy's C
# interface, so that it builds where NumPy is not installed.
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)

set(HORALUX_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
    "Where the package horalux is installed, under the prefix")
set(HORALUX_PYTHON_DIR ${CMAKE_BINARY_DIR}/python)
set(HORALUX_PYTHON_FILES __init__.py __init__.pyi pandas.py py.typed)

Python3_add_library(horalux_python MODULE WITH_SOABI python/module.cpp)
set_target_properties(horalux_python PROPERTIES OUTPUT_NAME _horalux
                      LIBRARY_OUTPUT_DIRECTORY ${HORALUX_PYTHON_DIR}/horalux
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# The C interface alone: the module includes nothing of the core.
target_include_directories(horalux_python PRIVATE ${PROJECT_SOURCE_DIR}/library)
target_link_libraries(horalux_python PRIVATE horalux_static pthread)
# Hardened as Debian builds its extensions; the library's symbols stay inside the
# module, so that it never meets those of another copy of the library in the
# same process.
target_compile_definitions(horalux_python PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_compile_options(horalux_python PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)
target_link_options(horalux_python PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,relro -Wl,-z,now)

foreach(file ${HORALUX_PYTHON_FILES})
  configure_file(python/horalux/${file} ${HORALUX_PYTHON_DIR}/horalux/${file} COPYONLY)
  list(APPEND HORALUX_PYTHON_SOURCES python/horalux/${file})
endforeach()

install(TARGETS horalux_python LIBRARY DESTINATION ${HORALUX_PYTHON_INSTALL_DIR}/horalux COMPONENT python)
install(FILES ${HORALUX_PYTHON_SOURCES} DESTINATION ${HORALUX_PYTHON_INSTALL_DIR}/horalux COMPONENT python)

if(HORALUX_TESTS)
  set(HORALUX_PYTHON_TEST_ENVIRONMENT PYTHONPATH=${HORALUX_PYTHON_DIR} HORALUX_TOOL=$<TARGET_FILE:horalux_tool>
      LOCPATH=${CMAKE_BINARY_DIR}/locales PYTHONDONTWRITEBYTECODE=1)
  add_test(NAME python_module
    COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/tests/python/test_module.py
            ${PROJECT_SOURCE_DIR}/tests/python/test_columns.py)
  set_tests_properties(python_module PROPERTIES FIXTURES_REQUIRED tool_locales
    ENVIRONMENT "${HORALUX_PYTHON_TEST_ENVIRONMENT}")
  # Two worker processes of a local Dask cluster, each importing the package.
  add_test(NAME python_dask
    COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/tests/python/test_dask.py)
  set_tests_properties(python_dask PROPERTIES TIMEOUT 300 ENVIRONMENT "${HORALUX_PYTHON_TEST_ENVIRONMENT}")
  # The package as pip builds it from pyproject.toml, in a virtual environment,
  # passes the same tests.
  add_test(NAME python_pip_install
    COMMAND ${PROJECT_SOURCE_DIR}/tests/python/pip_install.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/python-pip)
  set_tests_properties(python_pip_install PROPERTIES FIXTURES_REQUIRED tool_locales TIMEOUT 300 ENVIRONMENT
    "HORALUX_TOOL=$<TARGET_FILE:horalux_tool>;LOCPATH=${CMAKE_BINARY_DIR}/locales;PYTHONDONTWRITEBYTECODE=1")
endif()
