# Third-party code comes from Debian packages. Header-only libraries are reached through
# a folder of links so that em++, which ignores /usr/include, sees them too.
find_package(Threads REQUIRED)

set(CA_SYSTEM_HEADERS ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${CA_SYSTEM_HEADERS})
foreach(dir nlohmann)
    if(EXISTS /usr/include/${dir} AND NOT EXISTS ${CA_SYSTEM_HEADERS}/${dir})
        file(CREATE_LINK /usr/include/${dir} ${CA_SYSTEM_HEADERS}/${dir} SYMBOLIC)
    endif()
endforeach()
if(NOT EXISTS ${CA_SYSTEM_HEADERS}/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
add_library(ca_thirdparty INTERFACE)
target_include_directories(ca_thirdparty SYSTEM INTERFACE ${CA_SYSTEM_HEADERS})

if(CA_BUILD_TESTS)
    if(EMSCRIPTEN)
        # Debian ships GoogleTest's sources; build them with the same toolchain.
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        # Our wasm builds are single-threaded.
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        # GoogleTest 1.11 and later define these names themselves.
        if(NOT TARGET GTest::gtest_main)
            add_library(GTest::gtest_main ALIAS gtest_main)
        endif()
        if(NOT TARGET GTest::gtest)
            add_library(GTest::gtest ALIAS gtest)
        endif()
    else()
        find_package(GTest REQUIRED)
        include(GoogleTest)
    endif()
endif()
