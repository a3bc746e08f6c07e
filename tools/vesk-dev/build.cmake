file(GLOB vesk_dev_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
add_executable(vesk-dev ${vesk_dev_srcs})
target_include_directories(vesk-dev PRIVATE "${PROJECT_SOURCE_DIR}")
target_link_libraries(vesk-dev PRIVATE ${vesk_libs})
