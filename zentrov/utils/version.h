// Texts that identify the solver.
#ifndef ZENTROV_UTILS_VERSION_H
#define ZENTROV_UTILS_VERSION_H

#include <string>

namespace zent {

std::string program_name();
// One line: name, revision, build date and time, GMP and compiler versions,
// word size; no line end.
std::string program_version();
std::string program_authors();
std::string program_license();

} // namespace zent

#endif
