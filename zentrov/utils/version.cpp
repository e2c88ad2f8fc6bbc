/*
 * Supplies the solver's identification texts. The version line combines build macros with GMP's
 * own version string, and two local helpers first reshape the build date and compiler name.
 */
#include "zentrov/utils/version.h"

#include "zentrov/utils/build_info.h"

#include <gmp.h>

#include <cstdio>
#include <sstream>

namespace zent {

namespace {

// "2024-03-07" -> "Mar  7 2024"; other text is kept as it is.
std::string format_build_date(const std::string& iso) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0, month = 0, day = 0;
    char tail = 0;
    // The final %c converts only when something follows the day, so exactly 3 conversions means no
    // trailing text: "2024-03-07x" gives 4 and comes back unchanged. The month check also keeps
    // the kMonths index within 0 to 11.
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3 || month < 1 ||
        month > 12 || day < 1 || day > 31)
        return iso;
    // The scan widths and range checks limit the result to 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%s %2d %04d", kMonths[month - 1], day, year);
    return text;
}

// The compiler's name as the version line shows it and its version numbers,
// from "<id> <major>.<minor>.<patch>".
std::string format_compiler(const std::string& id_and_version) {
    // Splitting at the last space keeps an id containing spaces whole; "GNU 13.2.0" becomes "gcc
    // 13.2.0".
    const std::string::size_type space = id_and_version.rfind(' ');
    if (space == std::string::npos)
        return id_and_version;
    std::string id = id_and_version.substr(0, space);
    if (id == "GNU")
        id = "gcc";
    for (char& c : id)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return id + " " + id_and_version.substr(space + 1);
}

} // namespace

std::string program_name() {
    return "Zentrov";
}

std::string program_version() {
    std::ostringstream out;
    // Pointer size gives the word size: 8 bytes print as "64-bit".
    out << program_name() << " version " << TARNWICK_REVISION << " ("
        << format_build_date(TARNWICK_BUILD_DATE) << " " << TARNWICK_BUILD_TIME << ", gmp "
        << gmp_version << ", " << format_compiler(TARNWICK_COMPILER) << ", " << sizeof(void*) * 8
        << "-bit)";
    return out.str();
}

std::string program_authors() {
    return "Zentrov is developed by the Tarnwick team.";
}

std::string program_license() {
    return "Zentrov is part of Tarnwick and is distributed with it under the same terms.\n"
           "It is provided as is, without warranty of any kind, express or implied,\n"
           "including the warranties of merchantability and fitness for a particular purpose.\n";
}

} // namespace zent
