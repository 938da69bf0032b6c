# tessary_entry_runtime(<target>)
# Links a command-line entry with its own copy of zlib, libdeflate and (outside
# the sanitizer builds) the C++ library, none of it exported. Loading and
# binding those shared libraries was about a third of the processor time of a
# short command such as a one-file extraction. What the entry loads later (the
# window program and the toolkit, the rar library) binds to the shared ones as
# before: no C++ library object crosses between the two copies (no exception
# leaves the layer that throws it, and both allocate from the C library's one
# heap). The sanitizer builds keep the shared C++ library, whose allocation and
# throw functions the sanitizers' run-time intercepts.
find_library(TESSARY_ZLIB_ARCHIVE NAMES libz.a REQUIRED)
find_library(TESSARY_LIBDEFLATE_ARCHIVE NAMES libdeflate.a REQUIRED)

function(tessary_entry_runtime target)
  # Ahead of the layers' own (shared) zlib and libdeflate on the link line;
  # --as-needed then records no dependency on those.
  target_link_libraries(${target} PRIVATE ${TESSARY_ZLIB_ARCHIVE} ${TESSARY_LIBDEFLATE_ARCHIVE})
  target_link_options(${target} PRIVATE LINKER:--as-needed LINKER:--exclude-libs,libz.a:libdeflate.a:libstdc++.a)
  if(NOT TESSARY_SANITIZE AND NOT TESSARY_TSAN)
    target_link_options(${target} PRIVATE -static-libstdc++)
  endif()
endfunction()
