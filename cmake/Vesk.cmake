# Shared build helpers. Every subsystem folder is one static library built from the
# sources in the folder, with its tests in tests/ as one GoogleTest executable.

# vesk_library(NAME [DEPS dep...] [SOURCES extra...] [EXCLUDE file...])
# Builds NAME from the .cpp files of the calling folder (not its sub-folders unless listed),
# but for the files named after EXCLUDE (which another library of the folder builds).
function(vesk_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vesk_register_library(${name})
endfunction()

# vesk_tests(LABEL [DEPS dep...])
# One test executable, LABEL_tests, from tests/*.cpp of the calling folder, labelled LABEL.
# Tests run with the test data folder in VESK_TEST_DATA and the source root in VESK_SOURCE_DIR.
function(vesk_tests label)
  if(NOT VESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT srcs)
    return()
  endif()
  set(exe ${label}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE
    VESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VESK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    VESK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Listing the tests starts the sanitized program, which a busy machine may take a while to do.
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
endfunction()

# Every library made by vesk_library, in the order they were made; tools and benchmarks link them.
function(vesk_register_library name)
  set_property(GLOBAL APPEND PROPERTY VESK_LIBRARIES ${name})
endfunction()

# vesk_headers_only(NAME dep...): NAME is compiled against the deps' headers without being
# linked with them, for system libraries it opens itself when first needed
# (engine/foundation/shared_library.h), so the programs do not load them at start.
function(vesk_headers_only name)
  foreach(dep ${ARGN})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
endfunction()
