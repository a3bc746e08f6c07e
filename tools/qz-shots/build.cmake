# qz-shots: pictures of the game's screens from the real game. Every .cpp file in the
# folder is part of it, so an area adds its shots by adding a file of its own.
file(GLOB qz_shots_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
add_executable(qz-shots ${qz_shots_srcs})
target_include_directories(qz-shots PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(qz-shots PRIVATE qz_desktop stb)
if(VESK_TESTS)
  # Every shot at a small size under the tests' display: each picture decodes at that size
  # and is not one flat colour. Skipped (77) without a display. A minute or two alone, ten
  # on a very busy machine: the time-outs leave room for more.
  add_test(NAME qz_shots_all
           COMMAND python3 "${CMAKE_CURRENT_LIST_DIR}/qz_shots_test.py" $<TARGET_FILE:qz-shots>)
  set_tests_properties(qz_shots_all PROPERTIES LABELS tools TIMEOUT 1200 SKIP_RETURN_CODE 77
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
