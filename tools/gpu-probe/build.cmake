file(GLOB gpu_probe_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
add_executable(gpu-probe ${gpu_probe_srcs})
target_include_directories(gpu-probe PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(gpu-probe PRIVATE vesk_gpu stb)
if(VESK_TESTS)
  # The whole frame cycle on a real window, with the validation layer watching.
  add_test(NAME gpu_probe.frames_with_validation
           COMMAND gpu-probe --frames 40 --clear 0.2,0.4,0.6,1 --resize-at 20:800x600)
  set_tests_properties(gpu_probe.frames_with_validation PROPERTIES LABELS gpu SKIP_RETURN_CODE 77
                       ENVIRONMENT "VESK_VULKAN_VALIDATION=1")
  add_test(NAME gpu_probe.info COMMAND gpu-probe --info)
  set_tests_properties(gpu_probe.info PROPERTIES LABELS gpu SKIP_RETURN_CODE 77
                       PASS_REGULAR_EXPRESSION "api: Vulkan")
  # Drawing, uploads, copies and read-back compared texel by texel, validation watching.
  add_test(NAME gpu_probe.selftest COMMAND gpu-probe --selftest)
  set_tests_properties(gpu_probe.selftest PROPERTIES LABELS gpu SKIP_RETURN_CODE 77
                       ENVIRONMENT "VESK_VULKAN_VALIDATION=1")
  # The interface demo with the picture and the blend quads, validation watching.
  add_test(NAME gpu_probe.ui_demo COMMAND gpu-probe --ui-demo --frames 10)
  set_tests_properties(gpu_probe.ui_demo PROPERTIES LABELS gpu SKIP_RETURN_CODE 77
                       ENVIRONMENT "VESK_VULKAN_VALIDATION=1")
  # Stepping makes the first submissions synchronous and logs each one the chip finished.
  add_test(NAME gpu_probe.step COMMAND gpu-probe --frames 3 --clear 0,0,0,1)
  set_tests_properties(gpu_probe.step PROPERTIES LABELS gpu SKIP_RETURN_CODE 77 ENVIRONMENT "VESK_VULKAN_STEP=1"
                       PASS_REGULAR_EXPRESSION "step: submit 1 \\(0 draws\\) done in"
                       FAIL_REGULAR_EXPRESSION "GIVING UP")
endif()
