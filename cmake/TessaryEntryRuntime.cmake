# tessary_entry_runtime(<target>)
# Links a command-line entry with its own copy of zlib, libdeflate and (outside
# the sanitizer builds) the C++ library. Loading and binding the shared ones
# was about a quarter of the processor time of a short command such as a
# one-file extraction, most of it the C++ library's.
#
# Nothing of those copies is exported, so whatever the entry loads later (the
# window program and the toolkit, the rar library, a tool's library) binds to
# the shared libraries, and a process that shows a window holds two C++
# run-times side by side. That is sound as long as nothing depends on the two
# being one: objects that cross between the entry's layers and the window
# program (strings, vectors, functions, type descriptions) have one layout and
# one heap (both copies allocate with the C library's malloc, and nothing here
# replaces the global operator new); no exception leaves the layer that throws
# it; and no run-time setting (terminate or new handler, global locale) is
# made on one side for the other. The entry exports its layers for the window
# program, and with them the C++ library functions its own code instantiates:
# those are kept local too (the list below), or the shared C++ library and the
# toolkit would call into the entry's copy. The sanitizer builds keep the
# shared C++ library, whose allocation and throw functions the sanitizers'
# run-time intercepts.
find_library(TESSARY_ZLIB_ARCHIVE NAMES libz.a REQUIRED)
find_library(TESSARY_LIBDEFLATE_ARCHIVE NAMES libdeflate.a REQUIRED)

# Every function the shared C++ library defines, as local names of an entry's
# symbol version script.
function(tessary_cxx_library_local_names library out_file)
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${library}
                  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[0-9a-f]+ [TWi] [^\n@]+" functions "${symbols}")
  list(TRANSFORM functions REPLACE "^[0-9a-f]+ [TWi] " "")
  list(REMOVE_DUPLICATES functions)
  list(LENGTH functions count)
  if(count LESS 1000)
    message(FATAL_ERROR "${library} lists only ${count} functions")
  endif()
  list(JOIN functions ";\n  " names)
  file(WRITE ${out_file} "{\n local:\n  ${names};\n};\n")
endfunction()

if(NOT TESSARY_SANITIZE AND NOT TESSARY_TSAN)
  # The shared C++ library the rest of the program loads.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                  OUTPUT_VARIABLE TESSARY_CXX_SHARED_LIBRARY OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(TESSARY_ENTRY_LOCAL_NAMES ${CMAKE_BINARY_DIR}/entry-local-names.map)
  tessary_cxx_library_local_names(${TESSARY_CXX_SHARED_LIBRARY} ${TESSARY_ENTRY_LOCAL_NAMES})
endif()

function(tessary_entry_runtime target)
  # Ahead of the layers' own (shared) zlib and libdeflate on the link line;
  # --as-needed then records no dependency on those.
  target_link_libraries(${target} PRIVATE ${TESSARY_ZLIB_ARCHIVE} ${TESSARY_LIBDEFLATE_ARCHIVE})
  target_link_options(${target} PRIVATE LINKER:--as-needed LINKER:--exclude-libs,libz.a:libdeflate.a:libstdc++.a)
  if(TESSARY_ENTRY_LOCAL_NAMES)
    target_link_options(${target} PRIVATE -static-libstdc++ LINKER:--version-script=${TESSARY_ENTRY_LOCAL_NAMES})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TESSARY_ENTRY_LOCAL_NAMES})
  endif()
endfunction()
