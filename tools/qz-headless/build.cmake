# qz-headless: plays the game without a window, for tests and reviewers.
file(GLOB qz_headless_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp"
     "${PROJECT_SOURCE_DIR}/tools/common/*.cpp")
add_executable(qz-headless ${qz_headless_srcs})
target_include_directories(qz-headless PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(qz-headless PRIVATE qz_core qz_app vesk_ai)
if(VESK_TESTS)
  add_test(NAME qz_headless_reproducible
           COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/selftest.sh" $<TARGET_FILE:qz-headless>
                   "${PROJECT_SOURCE_DIR}/data/levels/original.json")
  set_tests_properties(qz_headless_reproducible PROPERTIES LABELS core)
endif()
