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

# tarnwick_library(NAME DIRS dir... ROOTS top... [EXCLUDE regex...] [DEPENDS target...])
# One static library from every .cpp/.c file below the given directories; ROOTS are the
# top-level folders its code may include (see tarnwick_include_roots).
function(tarnwick_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;ROOTS;EXCLUDE;DEPENDS" ${ARGN})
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
  tarnwick_include_roots(${name} PRIVATE ${ARG_ROOTS})
  if(TARNWICK_FUZZ_COVERAGE)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()
