# One library per code folder: <folder>/*.cpp is the folder's logic (no GUI
# library), <folder>/wx/*.cpp its windows. Targets are named after the folder
# with '/' turned into '_' (platform/text -> platform_text, its windows
# platform_text_wx). Headers are included from the source root:
#   #include "platform/text/Gbk.h"
function(vy_target_name out folder)
  string(REPLACE "/" "_" n "${folder}")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# vy_folder(DEPS <libs...> WX_DEPS <libs...>)
function(vy_folder)
  cmake_parse_arguments(A "" "" "DEPS;WX_DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  vy_target_name(name ${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB wxsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wx/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  if(srcs)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  if(wxsrcs)
    add_library(${name}_wx STATIC ${wxsrcs})
    target_include_directories(${name}_wx PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_wx PUBLIC ${name} ${A_WX_DEPS} vy_wx)
  endif()
endfunction()

# Tests of a folder: tests/<folder>/*.cpp -> test_<name> (no display),
# tests/<folder>/wx/*.cpp -> test_<name>_wx (run under Xvfb).
function(vy_tests folder)
  cmake_parse_arguments(A "" "" "DEPS;WX_DEPS" ${ARGN})
  vy_target_name(name ${folder})
  set(dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB wxsrcs CONFIGURE_DEPENDS ${dir}/wx/*.cpp)
  if(srcs)
    add_executable(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE ${name} ${A_DEPS} vy_testing GTest::gtest GTest::gmock)
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "VYDL_TEST=1")
  endif()
  if(wxsrcs)
    add_executable(test_${name}_wx ${wxsrcs})
    target_link_libraries(test_${name}_wx PRIVATE ${name}_wx ${A_DEPS} ${A_WX_DEPS} vy_testing_wx GTest::gtest GTest::gmock)
    # Window tests share one display (mouse, keyboard focus, clipboard), so
    # they run one at a time, beside the tests that need no display.
    gtest_discover_tests(test_${name}_wx DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "VYDL_TEST=1" RESOURCE_LOCK vy_display)
  endif()
endfunction()
