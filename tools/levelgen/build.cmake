# levelgen writes the level pack data/levels/original.json; the committed pack must be
# exactly what it writes, so a hand edit or a stale pack fails this test.
if(VESK_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME levelgen.pack_is_generated
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/check_pack.py"
                   "${PROJECT_SOURCE_DIR}/data/levels/original.json")
  set_tests_properties(levelgen.pack_is_generated PROPERTIES LABELS levels)
endif()

# Every level of the pack passes the design checks and is won by the bot from its
# default seed; a rule change that makes a level unwinnable fails here. A minute and more
# alone under the sanitizers, eight on a busy machine: it may take twenty.
if(VESK_TESTS AND TARGET qz-headless)
  add_test(NAME levelgen.pack_is_won
           COMMAND qz-headless check-levels "${PROJECT_SOURCE_DIR}/data/levels/original.json")
  set_tests_properties(levelgen.pack_is_won PROPERTIES LABELS levels TIMEOUT 1200)
endif()

# Asking for help prints it and writes nothing (an argument that starts with "-" is never
# taken for the output file).
if(VESK_TESTS)
  add_test(NAME levelgen.help_writes_nothing
           COMMAND sh -c "d=$(mktemp -d) && cd \"$d\" && \"$0\" \"$1\" --help | grep -q '^usage: levelgen.py' && [ -z \"$(ls -A)\" ]; r=$?; rm -rf \"$d\"; exit $r"
                   "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/levelgen.py")
  set_tests_properties(levelgen.help_writes_nothing PROPERTIES LABELS levels)
endif()
