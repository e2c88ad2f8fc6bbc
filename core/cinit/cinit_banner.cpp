// The tool data's values, the version text, the banners and the library's data directory.

#include "core/cinit/cinit.h"

#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const tool_name = "Brannoc";
const char* const version = "1.0.0";
const char* const build_date = "Tue Dec  1 12:00:00 2026";
const char* const prompt = "Brannoc > ";
const char* const email = "brannoc-users@tarnwick.org";
const char* const website = "https://tarnwick.org/brannoc";
const char* const bug_report_address = "brannoc-bugs@tarnwick.org";
const char* const linked_addons = "tarnwick";
const char* const notice = "Copyright (c) 2026, the Tarnwick developers.";
const char* const library_data_directory = "/usr/local/share/brannoc";
const char* const quarl_version = "1.0.0";
const char* const quarl_notice = "Copyright (c) 2026, the Tarnwick developers.";
const char* const minisat_website = "http://minisat.se/";
const char* const minisat_notices[] = {"Copyright (c) 2003-2006, Niklas Een, Niklas Sorensson",
                                       "Copyright (c) 2007-2010, Niklas Sorensson"};

// Passing null for a %s is undefined, so a value that has not been set prints as nothing instead.
const char* text_or_empty(const char* text) {
    return text != nullptr ? text : "";
}

void banner(FILE* file, bool with_library) {
    const char* name = text_or_empty(BrannocCore_get_tool_name());
    std::fprintf(file, "*** This is %s %s (compiled on %s)\n", name,
                 text_or_empty(BrannocCore_get_tool_version()),
                 text_or_empty(BrannocCore_get_build_date()));
    const char* addons = BrannocCore_get_linked_addons();
    // Null and empty both mean that no addon is linked, and the line is then left out.
    if (addons != nullptr && addons[0] != '\0') {
        std::fprintf(file, "*** Enabled addons are: %s\n", addons);
    }
    std::fprintf(file, "*** For more information on %s see <%s>\n", name,
                 text_or_empty(BrannocCore_get_website()));
    std::fprintf(file, "*** or email to <%s>.\n", text_or_empty(BrannocCore_get_email()));
    std::fprintf(file, "*** %s\n\n", text_or_empty(BrannocCore_get_bug_report_message()));
    std::fprintf(file, "*** %s\n\n", notice);
    if (with_library) {
        CInit_BannerPrint_brannoc_library(file);
    }
    CInit_BannerPrint_quarl(file);
    CInit_BannerPrint_minisat(file);
    // With a null argument fflush writes out all open output streams, so text waiting on another
    // stream appears before whatever the caller does next.
    std::fflush(nullptr);
}

} // namespace

// The library's fields get the same constants as the tool's, so both describe one product until a
// setter is called with something else.
void BrannocCore_init_data(void) {
    std::string bug_report = std::string("Please report bugs to <") + bug_report_address + ">";
    BrannocCore_set_tool_name(tool_name);
    BrannocCore_set_tool_version(version);
    BrannocCore_set_build_date(build_date);
    BrannocCore_set_prompt_string(prompt);
    BrannocCore_set_email(email);
    BrannocCore_set_website(website);
    BrannocCore_set_bug_report_message(bug_report.c_str());
    BrannocCore_set_linked_addons(linked_addons);
    BrannocCore_set_library_name(tool_name);
    BrannocCore_set_library_version(version);
    BrannocCore_set_library_build_date(build_date);
    BrannocCore_set_library_website(website);
    BrannocCore_set_library_email(email);
    BrannocCore_set_library_bug_report_message(bug_report.c_str());
    BrannocCore_set_batch_fun(cinitBatchMain);
    BrannocCore_set_banner_print_fun(CInit_BannerPrint);
}

// The variable's name follows the tool's: "Brannoc" gives BRANNOC_LIBRARY_PATH. The built-in
// directory is used only when the variable is unset or the tool has no name. The callers release
// the result with MMfree.
char* CInit_BrannocObtainLibrary(void) {
    const char* name = BrannocCore_get_tool_name();
    const char* value = nullptr;
    if (name != nullptr) {
        std::string variable;
        for (const char* p = name; *p != '\0'; ++p) {
            // toupper is defined only for unsigned char values and EOF, so a negative char has to
            // be converted first.
            variable.push_back((char)std::toupper((unsigned char)*p));
        }
        variable += "_LIBRARY_PATH";
        value = std::getenv(variable.c_str());
    }
    return util_tilde_expand(value != nullptr ? value : library_data_directory);
}

char* CInit_BrannocReadVersion(void) {
    const char* name = text_or_empty(BrannocCore_get_tool_name());
    const char* tool_version = text_or_empty(BrannocCore_get_tool_version());
    const char* date = text_or_empty(BrannocCore_get_build_date());
    // With a null buffer and size 0, snprintf writes nothing and returns the length the text would
    // have, without its terminator. The values set by BrannocCore_init_data give 52 characters,
    // hence a buffer of 53 bytes.
    int length = std::snprintf(nullptr, 0, "%s %s (compiled on %s)", name, tool_version, date);
    // A negative result signals a failure and is no length, so it is reported before a size is
    // derived from it.
    if (length < 0) {
        Utils_report_buffer_write_error(__FILE__, __LINE__, __func__);
    }
    size_t size = (size_t)length + 1;
    char* text = (char*)MMalloc(size);
    // The format and arguments must stay the same as in the measuring call, or the size no longer
    // fits the text.
    int written = std::snprintf(text, size, "%s %s (compiled on %s)", name, tool_version, date);
    SNPRINTF_CHECK(written, size);
    return text;
}

void CInit_BannerPrint(FILE* file) {
    banner(file, false);
}

void CInit_BannerPrintLibrary(FILE* file) {
    banner(file, true);
}

void CInit_BannerPrint_brannoc_library(FILE* file) {
    const char* library = text_or_empty(BrannocCore_get_library_name());
    std::fprintf(file, "*** This version of %s is linked to %s %s.\n",
                 text_or_empty(BrannocCore_get_tool_name()), library,
                 text_or_empty(BrannocCore_get_library_version()));
    std::fprintf(file, "*** For more information on %s see <%s>\n", library,
                 text_or_empty(BrannocCore_get_library_website()));
    std::fprintf(file, "*** or email to <%s>.\n", text_or_empty(BrannocCore_get_library_email()));
    std::fprintf(file, "*** %s\n\n", notice);
}

void CInit_BannerPrint_quarl(FILE* file) {
    std::fprintf(file, "*** This version of %s is linked to the QUARL library version %s\n",
                 text_or_empty(BrannocCore_get_tool_name()), quarl_version);
    std::fprintf(file, "*** %s\n\n", quarl_notice);
}

void CInit_BannerPrint_minisat(FILE* file) {
    std::fprintf(file, "*** This version of %s is linked to the MiniSat SAT solver. \n",
                 text_or_empty(BrannocCore_get_tool_name()));
    std::fprintf(file, "*** See %s\n", minisat_website);
    for (const char* line : minisat_notices) {
        std::fprintf(file, "*** %s\n", line);
    }
    std::fprintf(file, "\n");
}

void CInit_BannerPrint_zchaff(FILE* file) {
    const char* name = text_or_empty(BrannocCore_get_tool_name());
    // The name and the padding together take 13 columns: "Brannoc" has 7 letters and gets 6
    // blanks. The cast keeps the subtraction signed, as an unsigned one would wrap for a name
    // longer than 13.
    int padding = 13 - (int)std::strlen(name);
    std::fprintf(file, "WARNING *** This version of %s is linked to the zchaff SAT%*s ***\n", name,
                 padding > 0 ? padding : 0, "");
    static const char* const lines[] = {
        "solver (see its web page at <http://www.princeton.edu/~chaff/zchaff.html>).",
        "It is used by bounded model checking when the option sat_solver",
        "is set to \"zchaff\".",
        "The zchaff solver may be used for non-commercial purposes only:",
        "no commercial use is allowed without the written permission of",
        "its copyright holders.",
        "Please contact the authors of zchaff for details.",
        "",
    };
    for (const char* line : lines) {
        // The width is a minimum: a shorter entry, the empty one included, is filled up to 66
        // columns, and a longer one is printed whole.
        std::fprintf(file, "WARNING *** %-66s ***\n", line);
    }
    std::fflush(file);
}
