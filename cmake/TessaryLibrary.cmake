# tessary_unity_build(<target>)
# Compiles the target's files sixteen to a unit: the headers (the toolkit's
# and the test framework's above all) are then parsed, and their inline
# functions compiled, once per unit instead of once per file, which cuts the
# target's share of a build by about two thirds. Its files must keep their
# file-local names apart. GCC's subobject-linkage warning is for headers (a
# class with a base or member from an anonymous namespace, defined once per
# including file); it spares the file being compiled, and in a unit every
# file is included, so a test fixture or a class's private part kept in its
# file's anonymous namespace would be warned of for what is sound in its own
# file: units leave it off.
function(tessary_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# tessary_library(<target> [UNITY] [DEPS <libs>...] [EXCLUDE <folders>...])
# Makes one static library of every .cpp below the calling folder (sources are
# globbed, so adding a file needs no edit here), except those below the
# EXCLUDE folders (relative to the calling folder; they build libraries of
# their own: a folder belongs to one library whole). A folder without sources
# makes an interface library, so that dependants can name it before it has
# code. UNITY: see tessary_unity_build.
function(tessary_library target)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_UNITY)
      tessary_unity_build(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tessary_gtest_shards(<target> [SHARDS <n>] [APART <filters>...] [PER_CASE]
#                     [PROPERTIES <test properties>...])
# The cases of a GoogleTest program as a few tests of CTest rather than one
# process for each case (starting a process for each of some 1,900 cases
# was two fifths of the suite's time): <n> shards (GoogleTest's own
# sharding, 4 unless given), each one process running every <n>th case,
# named <target>.shard-<i>-of-<n>. A failing shard's output names the failing
# cases. Each APART filter (a --gtest_filter pattern, such as
# "ZipEdit.AddWritesOneDirectoryAndKeepsEveryFlavourWhole") runs in a test of
# its own, <target>.<filter without * and ?>, and is left out of the shards:
# the long cases (real processes, big archives) then neither hold a shard up
# nor wait behind it. PER_CASE keeps one test for each case, for a program
# whose cases do not yet all pass one after another in one process.
function(tessary_gtest_shards target)
  cmake_parse_arguments(ARG "PER_CASE" "SHARDS" "APART;PROPERTIES" ${ARGN})
  if(ARG_PER_CASE)
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 4)
  endif()
  set(properties TIMEOUT 1200 ${ARG_PROPERTIES})
  foreach(filter IN LISTS ARG_APART)
    string(REGEX REPLACE "[*?]" "" label "${filter}")
    string(REGEX REPLACE "[.]$" "" label "${label}")
    set(name ${target}.${label})
    add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ${properties})
  endforeach()
  set(rest)
  if(ARG_APART)
    list(JOIN ARG_APART ":" apart)
    set(rest --gtest_filter=-${apart})
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}.shard-${number}-of-${ARG_SHARDS})
    add_test(NAME ${name} COMMAND ${target} ${rest} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ${properties})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
  endforeach()
endfunction()

# tessary_test_suite(<target> <folder> [DEPS <libs>...] [SHARDS <n>] [APART <filters>...] [PER_CASE]
#                    [UNITY])
# One GoogleTest program per tests/ folder; every *_test.cpp in it is a member.
# Its cases run as tessary_gtest_shards says. UNITY compiles its files as
# tessary_unity_build says.
function(tessary_test_suite target)
  cmake_parse_arguments(ARG "PER_CASE;UNITY" "EXCLUDE;SHARDS" "DEPS;APART" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} tessary_test_support)
  if(ARG_UNITY)
    tessary_unity_build(${target})
  endif()
  set(per_case)
  if(ARG_PER_CASE)
    set(per_case PER_CASE)
  endif()
  tessary_gtest_shards(${target} ${per_case} SHARDS ${ARG_SHARDS} APART ${ARG_APART})
endfunction()

# tessary_qt_test_suite(<target> [DEPS <libs>...] [SHARDS <n>] [APART <filters>...] [PER_CASE] [UNITY])
# Like tessary_test_suite, for code that needs a QApplication: the program starts
# one on the offscreen platform with two screens (1440x900 at scale 1, 1280x800
# at scale 2), the Fusion style and DejaVu Sans in pixels.
# EXCLUDE <regex> leaves out the test sources whose path matches (a subfolder
# that makes a test program of its own).
function(tessary_qt_test_suite target)
  cmake_parse_arguments(ARG "PER_CASE;UNITY" "EXCLUDE;SHARDS" "DEPS;APART" ${ARGN})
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
  if(ARG_UNITY)
    tessary_unity_build(${target})
  endif()
  set(per_case)
  if(ARG_PER_CASE)
    set(per_case PER_CASE)
  endif()
  tessary_gtest_shards(${target} ${per_case} SHARDS ${ARG_SHARDS} APART ${ARG_APART}
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tessary_folder_sources(<var> <folder> [TESTS])
# The sources of one folder (relative to the calling folder, not below it):
# its *_test.cpp files with TESTS, else its other .cpp and .c files. A
# program or library that is not one of the layers is made of what its
# folder holds, so adding a file needs no edit of a list.
function(tessary_folder_sources var folder)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  set(base "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  file(GLOB tests CONFIGURE_DEPENDS "${base}/*_test.cpp")
  if(ARG_TESTS)
    set(sources ${tests})
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${base}/*.cpp" "${base}/*.c")
    if(tests)
      list(REMOVE_ITEM sources ${tests})
    endif()
  endif()
  if(NOT sources)
    message(FATAL_ERROR "no sources in ${base}")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
