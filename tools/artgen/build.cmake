# artgen renders the game's pictures from data-src/art; the committed pictures and layout
# files in data/ must be exactly what it writes, so a hand edit or a stale picture fails here.
if(VESK_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME artgen.pictures_are_generated
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/artgen.py" --check "${PROJECT_SOURCE_DIR}/data")
  set_tests_properties(artgen.pictures_are_generated PROPERTIES LABELS tools)
endif()
