# How the programs are linked, chosen for their start-up time: every shared library the dynamic
# loader maps at start costs a few hundred microseconds (its file opened and mapped, its symbols
# relocated), which a one-line `tamberlo exec` pays in full.

# The static archive beside a shared library, or the library itself when there is none.
function(static_archive_for library out)
  string(REGEX REPLACE "\\.so$" ".a" archive "${library}")
  if(archive STREQUAL library OR NOT EXISTS "${archive}")
    set(archive "${library}")
  endif()
  set(${out} "${archive}" PARENT_SCOPE)
endfunction()

# prefer_static_archives(TARGET): the imported TARGET links libX.a in place of each libX.so
# it names, where the archive is installed beside it. Used for the small libraries that the
# programs link anyway (zlib, libffi, stb, Dear ImGui): nothing of them is left for the loader
# to map.
function(prefer_static_archives target)
  foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_DEBUG)
    get_target_property(location ${target} ${property})
    if(location)
      static_archive_for("${location}" archive)
      set_target_properties(${target} PROPERTIES ${property} "${archive}")
    endif()
  endforeach()
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  if(libraries)
    set(chosen)
    foreach(library IN LISTS libraries)
      static_archive_for("${library}" archive)
      list(APPEND chosen "${archive}")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${chosen}")
  endif()
endfunction()

# A library named on the link line but not used (libdl, whose functions now live in the C
# library) is not loaded either.
add_link_options(-Wl,--as-needed)

# link_for_quick_start(TARGET): the C++ runtime goes into the program itself rather than being
# loaded beside it: its shared library alone needed some three thousand symbol lookups at every
# start. Libraries the program opens later that use the C++ runtime (OpenAL, the GL driver,
# the browser plug-in library, the video module) load the shared one. Only C calls cross to
# the outside libraries; the video module, built here with the same compiler, also passes
# standard strings and vectors, whose layout both copies share and whose memory both take
# from the C library's allocator. Sanitizer and fuzzing builds keep the shared runtime their
# tools expect.
function(link_for_quick_start target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT RUNNER_SANITIZE AND NOT RUNNER_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
