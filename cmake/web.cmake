# The playground: the core compiled to WebAssembly with the browser's platform,
# and the page's static files, written together to HORALUX_SITE_DIR.
set(HORALUX_SITE_DIR ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the playground's site is written")

# -nostdlib: no C library and no allocator are linked, so a call that needed
# either would fail to link. --stack-first puts the stack below the data, so that
# an overflow traps instead of overwriting the buffers.
add_executable(horalux_web web/module.cpp platform/browser.cpp)
target_link_libraries(horalux_web PRIVATE horalux_core)
target_include_directories(horalux_web PRIVATE include ${PROJECT_SOURCE_DIR})
set_target_properties(horalux_web PROPERTIES OUTPUT_NAME horalux SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${HORALUX_SITE_DIR})
target_link_options(horalux_web PRIVATE -nostdlib -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all
                    -Wl,--stack-first -Wl,-z,stack-size=262144)

# The page's own files, copied beside the module.
set(HORALUX_SITE_FILES index.html horalux.js style.css)
set(site_outputs)
foreach(file ${HORALUX_SITE_FILES})
  add_custom_command(OUTPUT ${HORALUX_SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${HORALUX_SITE_DIR}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file})
  list(APPEND site_outputs ${HORALUX_SITE_DIR}/${file})
endforeach()
add_custom_target(web_site ALL DEPENDS ${site_outputs})

# The tests: the module in Node.js, then the page in Debian's Chromium and in its
# Firefox ESR (over WebDriver BiDi), driven by puppeteer-core and checked by
# axe-core, which the first browser test installs into the build folder: each
# suite once in each browser, with one launch of the browser for the suite.
# The page is compared with the native tool of the native preset's build.
if(HORALUX_TESTS)
  enable_testing()
  find_program(HORALUX_NODE node REQUIRED)
  set(HORALUX_NATIVE_TOOL ${PROJECT_SOURCE_DIR}/build/native/horalux CACHE FILEPATH
      "The native horalux that the page's results are compared with")
  set(node_modules ${CMAKE_BINARY_DIR}/node)
  set(web_tests ${PROJECT_SOURCE_DIR}/tests/web)

  add_test(NAME web_module COMMAND ${HORALUX_NODE} ${web_tests}/module.test.mjs ${HORALUX_SITE_DIR})

  add_test(NAME web_node_modules COMMAND ${web_tests}/install-node-modules ${node_modules})
  set_tests_properties(web_node_modules PROPERTIES FIXTURES_SETUP web_node_modules)

  # Each suite: its name, its script and the arguments after the site and the
  # node_modules folder.
  set(web_suites
      "calls|calls.test.mjs|${HORALUX_NATIVE_TOOL}"
      "ui|ui.test.mjs|"
      "links|links.test.mjs|"
      "screens|screens.test.mjs|"
      "axe|axe.test.mjs|"
      "seeds|seeds.test.mjs|${PROJECT_SOURCE_DIR}/fuzz/seeds/call"
      "screenshots|screenshots.mjs|${CMAKE_BINARY_DIR}/screenshots")
  foreach(suite ${web_suites})
    string(REPLACE "|" ";" parts "${suite}")
    list(GET parts 0 name)
    list(GET parts 1 script)
    list(GET parts 2 extra)
    foreach(browser chromium firefox)
      set(test web_${name})
      if(browser STREQUAL firefox)
        set(test web_${name}_firefox)
      endif()
      set(extra_arguments ${extra})
      if(name STREQUAL screenshots)
        set(extra_arguments ${extra}/${browser})
      endif()
      add_test(NAME ${test} COMMAND ${HORALUX_NODE} ${web_tests}/${script} ${HORALUX_SITE_DIR} ${node_modules}
               ${extra_arguments})
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED web_node_modules
                           ENVIRONMENT HORALUX_BROWSER=${browser})
    endforeach()
  endforeach()
endif()
