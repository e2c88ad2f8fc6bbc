# tarnwick_include_roots(TARGET SCOPE top...)
# Headers are included from the repository root ("core/node/node.h"). A target sees only the
# top-level folders it may use: its include directory is a folder of the build tree that holds
# one link per allowed top-level folder, so "zentrov/..." resolves only where it is allowed.
function(tarnwick_include_roots target scope)
  set(stage "${PROJECT_BINARY_DIR}/include_roots/${target}")
  file(MAKE_DIRECTORY "${stage}")
  foreach(top ${ARGN})
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${top}" "${stage}/${top}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} "${stage}" "${PROJECT_BINARY_DIR}/generated")
endfunction()

# Every top-level folder of sources, for the programs, tests and benchmarks.
set(TARNWICK_ALL_ROOTS quarl zentrov core addons expression_api src tests bench)

# tarnwick_library(NAME DIRS dir... ROOTS top... [EXCLUDE regex...] [DEPENDS target...]
#                  [UNITY [UNITY_SKIP file...]])
# One static library from every .cpp/.c file below the given directories; ROOTS are the
# top-level folders its code may include (see tarnwick_include_roots). With UNITY, the sources are
# compiled in batches where TARNWICK_UNITY_BUILD is on (see tarnwick_library_unity), except the
# UNITY_SKIP files (relative to the library's folder), whose file-local names meet others'.
function(tarnwick_library name)
  cmake_parse_arguments(ARG "UNITY" "" "DIRS;ROOTS;EXCLUDE;DEPENDS;UNITY_SKIP" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    # Normalised, so that EXCLUDE patterns see no "/./" for DIRS ".".
    get_filename_component(base "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" ABSOLUTE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${base}/*.cpp" "${base}/*.c")
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A group whose code has not landed yet still links.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${empty}" "namespace { [[maybe_unused]] int ${name}_empty; }\n")
    set(sources "${empty}")
  endif()
  add_library(${name} STATIC ${sources})
  if(ARG_UNITY AND TARNWICK_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${TARNWICK_UNITY_BATCH_SIZE})
    set_property(GLOBAL APPEND PROPERTY TARNWICK_UNITY_LIBRARIES ${name})
    if(ARG_UNITY_SKIP)
      set_source_files_properties(${ARG_UNITY_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
  tarnwick_include_roots(${name} PRIVATE ${ARG_ROOTS})
  if(TARNWICK_FUZZ_COVERAGE)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# tarnwick_library_unity(): the generated scanners and grammars of the batched libraries stay
# units of their own (their macros and tables would meet in one batch). Called once every library
# has its sources.
function(tarnwick_library_unity)
  get_property(libraries GLOBAL PROPERTY TARNWICK_UNITY_LIBRARIES)
  foreach(library ${libraries})
    get_target_property(sources ${library} SOURCES)
    set(generated)
    foreach(source ${sources})
      string(FIND "${source}" "${PROJECT_BINARY_DIR}/" at)
      if(at EQUAL 0)
        list(APPEND generated "${source}")
      endif()
    endforeach()
    if(generated)
      set_source_files_properties(${generated} TARGET_DIRECTORY ${library}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
