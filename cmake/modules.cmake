# runner_module(NAME DEPENDS lib...)
# Builds every .cpp of the calling folder into the static library runner_NAME.
# New units only add files: the glob re-runs when the folder changes.
function(runner_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(runner_${name} STATIC ${sources})
    target_include_directories(runner_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(runner_${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(runner_${name} INTERFACE)
    target_include_directories(runner_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(runner_${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# runner_test_folder(NAME DEPENDS lib...)
# Builds every .cpp of tests/NAME into the test program test_NAME, registered with CTest.
function(runner_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
endfunction()
