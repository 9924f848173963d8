# The SQLite extension, horalux.so: the library linked in whole, so that the
# extension is one file, installed beside libhoralux.so.1 where the dynamic
# loader looks, so that SQLite's `.load horalux` finds it by name. SQLite takes
# its entry point, sqlite3_horalux_init, from that name.
find_path(HORALUX_SQLITE_INCLUDE_DIR sqlite3ext.h REQUIRED DOC "SQLite's extension header (libsqlite3-dev)")

add_library(horalux_sqlite MODULE sqlite/extension.cpp)
# In a folder of its own in the build, where Python, which also finds an
# extension module horalux.so in the current folder, does not take it for the
# package horalux.
set_target_properties(horalux_sqlite PROPERTIES OUTPUT_NAME horalux PREFIX "" SUFFIX ".so"
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sqlite
                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/sqlite/extension.map)
# The C interface alone: the library tells what a format depends on.
target_include_directories(horalux_sqlite PRIVATE ${HORALUX_SQLITE_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/library)
target_link_libraries(horalux_sqlite PRIVATE horalux_static pthread)
# A name of its own for the loader, as a shared object where libraries live has;
# the entry point is all it shows.
target_link_options(horalux_sqlite PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/sqlite/extension.map
                    -Wl,-soname,horalux.so -Wl,--no-undefined -Wl,-z,relro -Wl,-z,now)
# Built as Debian builds its packages, as the tool is.
target_compile_definitions(horalux_sqlite PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_compile_options(horalux_sqlite PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)
install(TARGETS horalux_sqlite LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sqlite)

if(HORALUX_TESTS)
  # Through Debian's sqlite3 shell, a script and what it prints.
  add_test(NAME sqlite_shell
    COMMAND ${PROJECT_SOURCE_DIR}/tests/sqlite/shell_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_LIBDIR}
            ${PROJECT_SOURCE_DIR}/tests/sqlite/shell.sql ${PROJECT_SOURCE_DIR}/tests/sqlite/shell.out)
  # Through Python's sqlite3 module (Debian's Python, whose module loads
  # extensions), against the tool.
  add_test(NAME sqlite_python
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/sqlite/extension_test.py
            --extension $<TARGET_FILE:horalux_sqlite> --tool $<TARGET_FILE:horalux_tool>)
  set_tests_properties(sqlite_python PROPERTIES FIXTURES_REQUIRED tool_locales
    ENVIRONMENT "LOCPATH=${CMAKE_BINARY_DIR}/locales")
endif()
