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

# The tests: the module in Node.js, then the page in Debian's Chromium, driven by
# puppeteer-core and checked by axe-core, which the first browser test installs
# into the build folder.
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

  add_test(NAME web_calls COMMAND ${HORALUX_NODE} ${web_tests}/calls.test.mjs ${HORALUX_SITE_DIR} ${node_modules}
           ${HORALUX_NATIVE_TOOL})
  add_test(NAME web_ui COMMAND ${HORALUX_NODE} ${web_tests}/ui.test.mjs ${HORALUX_SITE_DIR} ${node_modules})
  add_test(NAME web_links COMMAND ${HORALUX_NODE} ${web_tests}/links.test.mjs ${HORALUX_SITE_DIR} ${node_modules})
  add_test(NAME web_screens COMMAND ${HORALUX_NODE} ${web_tests}/screens.test.mjs ${HORALUX_SITE_DIR} ${node_modules})
  add_test(NAME web_axe COMMAND ${HORALUX_NODE} ${web_tests}/axe.test.mjs ${HORALUX_SITE_DIR} ${node_modules})
  add_test(NAME web_seeds COMMAND ${HORALUX_NODE} ${web_tests}/seeds.test.mjs ${HORALUX_SITE_DIR} ${node_modules}
           ${PROJECT_SOURCE_DIR}/fuzz/seeds/call)
  add_test(NAME web_screenshots COMMAND ${HORALUX_NODE} ${web_tests}/screenshots.mjs ${HORALUX_SITE_DIR}
           ${node_modules} ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(web_calls web_ui web_links web_screens web_axe web_seeds web_screenshots
                       PROPERTIES FIXTURES_REQUIRED web_node_modules)
endif()
