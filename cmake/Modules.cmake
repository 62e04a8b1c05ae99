# Warning flags applied to our own targets only.
function(ca_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
            -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
            -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            target_compile_options(${target} PRIVATE -Wno-deprecated-experimental-coroutine)
        endif()
        # GCC 12 reports a false overlap inside libstdc++ for "literal" + std::string at -O1
        # and above (a known GCC 12 bug), which would stop the release and asan builds.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
           AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
           AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(${target} PRIVATE -Wno-restrict)
        endif()
        if(CA_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# ca_module(<name> [DEPS <targets>...]): a library from every .cpp in the module's folder.
function(ca_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        # A module still being written: headers only so far.
        add_library(ca_${name} INTERFACE)
        target_include_directories(ca_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(ca_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(ca_${name} STATIC ${srcs})
    target_include_directories(ca_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(ca_${name} PUBLIC ${ARG_DEPS})
    ca_warnings(ca_${name})
endfunction()

# Emscripten's getenv sees only what the page or runner puts into ENV.
if(EMSCRIPTEN)
    set(CA_NODE_ENV_JS ${CMAKE_BINARY_DIR}/node-env.js)
    file(CONFIGURE OUTPUT ${CA_NODE_ENV_JS} CONTENT [=[
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process === 'object' && typeof ENV === 'object') {
    for (var key in process.env) {
      if (/^(CA_|GTEST_)/.test(key)) ENV[key] = process.env[key];
    }
  }
});
]=] @ONLY)
endif()

# ca_test(<module> [DEPS <targets>...]): one GoogleTest program from tests/<module>/*.cpp.
function(ca_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(test_${name} ${srcs})
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} ca_testsupport GTest::gtest_main)
    ca_warnings(test_${name})
    if(NOT MSVC)
        # Tests look components up and use them at once; at -O2 g++ flags every such lookup.
        target_compile_options(test_${name} PRIVATE -Wno-null-dereference)
    endif()
    if(EMSCRIPTEN)
        # Under Node: load the wasm synchronously (Node 20 cannot fetch it), see the real
        # file system, and pass CA_* / GTEST_* variables through to getenv.
        target_link_options(test_${name} PRIVATE -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1
            "SHELL:--pre-js ${CA_NODE_ENV_JS}")
        set_property(TARGET test_${name} APPEND PROPERTY LINK_DEPENDS ${CA_NODE_ENV_JS})
        add_test(NAME ${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_${name}>)
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "CA_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
    else()
        gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "CA_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
    endif()
endfunction()
