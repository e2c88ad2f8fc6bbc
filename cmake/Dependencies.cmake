# GMP from the system, MiniSat from the build tree (scripts/install-deps.sh).

find_path(GMP_INCLUDE_DIR gmp.h)
find_library(GMP_LIBRARY gmp)
find_library(GMPXX_LIBRARY gmpxx)
if(NOT GMP_INCLUDE_DIR OR NOT GMP_LIBRARY)
  message(FATAL_ERROR "GMP not found: run scripts/install-deps.sh")
endif()
add_library(tarnwick::gmp UNKNOWN IMPORTED)
set_target_properties(tarnwick::gmp PROPERTIES
  IMPORTED_LOCATION "${GMP_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${GMP_INCLUDE_DIR}")

set(MINISAT_ROOT "${PROJECT_SOURCE_DIR}/build/_deps/minisat" CACHE PATH
    "Directory holding include/minisat and lib/libminisat.a")
if(NOT EXISTS "${MINISAT_ROOT}/lib/libminisat.a")
  message(FATAL_ERROR "MiniSat not found in ${MINISAT_ROOT}: run scripts/install-deps.sh")
endif()
add_library(tarnwick::minisat STATIC IMPORTED)
set_target_properties(tarnwick::minisat PROPERTIES
  IMPORTED_LOCATION "${MINISAT_ROOT}/lib/libminisat.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MINISAT_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS "__STDC_LIMIT_MACROS;__STDC_FORMAT_MACROS")

find_package(BISON 3.0 REQUIRED)
find_package(FLEX 2.6 REQUIRED)
