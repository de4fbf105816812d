# pos_include_view(<out> <folder>)
# The include folder of a folder of src/: links to that folder and to those
# before it in POS_LIBRARY_FOLDERS (to all of them for a folder not listed),
# so that an include from a later folder is not found when it is compiled.
function(pos_include_view out folder)
    set(view ${PROJECT_BINARY_DIR}/include_views/${folder})
    file(MAKE_DIRECTORY ${view})
    foreach(seen IN LISTS POS_LIBRARY_FOLDERS folder)
        if(NOT EXISTS ${view}/${seen})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${seen} ${view}/${seen} SYMBOLIC)
        endif()
        if(seen STREQUAL folder)
            break()
        endif()
    endforeach()
    set(${out} ${view} PARENT_SCOPE)
endfunction()

# pos_add_library(<name> SOURCES ... [LIBS ...])
# One static library per folder under src/, named pos_<folder>, that sees only
# its folder and those before it (pos_include_view).
function(pos_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    pos_include_view(view ${folder})
    target_include_directories(${name} PUBLIC ${view})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE pos_warnings)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pos_precompiled.h)
endfunction()

# The precompiled header the tests of a folder share: a precompiled header
# serves only sources compiled with the same definitions, and Qt Test defines
# the folder's own paths. Building one costs as much as a few tests, so there
# is one per folder, not one per set of libraries.
function(pos_test_precompiled_header out libs)
    set(engine "")
    if("pos_platform_webengine" IN_LIST libs)
        set(engine pos_platform_webengine)
    endif()
    string(MD5 key "${CMAKE_CURRENT_SOURCE_DIR};${engine}")
    string(SUBSTRING "${key}" 0 12 key)
    set(holder pos_test_pch_${key})
    if(NOT TARGET ${holder})
        add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pos_precompiled.cpp)
        target_link_libraries(${holder} PRIVATE pos_test_qt ${engine} pos_warnings)
        target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        target_precompile_headers(${holder} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pos_precompiled.h)
        set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
    set(${out} ${holder} PARENT_SCOPE)
endfunction()

# How long CTest lets a test program run before it calls it hung: far beyond
# what the slowest program needs in a loaded two-core run under the
# sanitizers, and beyond a wait's own backstop (tests/support/backstop.h), so
# that a missing outcome is reported by the wait that missed it. The program
# learns its limit from POS_TEST_TIMEOUT_S and fits its waits within it.
set(POS_TEST_TIMEOUT 600)

# pos_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A Qt Test executable registered with CTest, run offscreen.
function(pos_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pos_test_qt pos_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # The program's modules (the browser engine, the camera and microphone)
    # take their interfaces from the program: a test exports its own symbols
    # alike, so that what it drives loads them as the application does.
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    pos_test_precompiled_header(holder "${ARG_LIBS}")
    target_precompile_headers(${name} REUSE_FROM ${holder})
    # A test's source includes its own moc output, so what AUTOMOC compiles
    # beside it holds next to nothing: loading the header would cost more.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${POS_TEST_TIMEOUT})
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;POS_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}/tests;POS_TEST_TIMEOUT_S=${ARG_TIMEOUT}"
        LABELS "${ARG_LABELS}")
endfunction()

# pos_add_benchmark(<name> SOURCES ... [LIBS ...])
function(pos_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark pos_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
endfunction()
