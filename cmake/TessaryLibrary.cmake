# tessary_library(<target> [DEPS <libs>...] [EXCLUDE <folders or files>...])
# Makes one static library of every .cpp below the calling folder (sources are
# globbed, so adding a file needs no edit here), except those below the
# EXCLUDE folders and the EXCLUDE files ending in ".cpp" (relative to the
# calling folder; they build targets of their own). A folder without sources
# makes an interface library, so that dependants can name it before it has
# code.
function(tessary_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(folder IN LISTS ARG_EXCLUDE)
    if(folder MATCHES "\\.cpp$")
      list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    else()
      list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endif()
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tessary_test_suite(<target> <folder> [DEPS <libs>...])
# One GoogleTest program per tests/ folder; every *_test.cpp in it is a member.
function(tessary_test_suite target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} tessary_test_support)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# tessary_qt_test_suite(<target> [DEPS <libs>...])
# Like tessary_test_suite, for code that needs a QApplication: the program starts
# one on the offscreen platform with two screens (1440x900 at scale 1, 1280x800
# at scale 2), the Fusion style and DejaVu Sans in pixels.
# EXCLUDE <regex> leaves out the test sources whose path matches (a subfolder
# that makes a test program of its own).
function(tessary_qt_test_suite target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} tessary_qt_test_support)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
