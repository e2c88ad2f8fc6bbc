/*
 * Scans argv for single-letter options, one letter per call, keeping its place in file-level
 * state. Letters may share an argument, as in "-ab". The scan returns -1 at the first operand,
 * with util_optind on it, or just past "--"; starting over needs util_getopt_reset.
 */
#include <cstring>

#include "quarl/util.h"

int util_optind = 0;
char* util_optarg = nullptr;

// Position inside the argument being scanned; null or at its end between
// arguments.
static char* util_optscan = nullptr;

int util_getopt(int argc, char* argv[], const char* optstring) {
    util_optarg = nullptr;
    if (util_optscan == nullptr || *util_optscan == '\0') {
        if (util_optind == 0) {
            util_optind = 1;
        }
        if (util_optind >= argc) {
            return -1;
        }
        char* argument = argv[util_optind];
        if (argument[0] != '-' || argument[1] == '\0') {
            return -1;
        }
        util_optind++;
        if (std::strcmp(argument, "--") == 0) {
            return -1;
        }
        util_optscan = argument + 1;
    }
    int c = static_cast<unsigned char>(*util_optscan++);
    const char* place = std::strchr(optstring, c);
    // The colon is tested apart because strchr would find the markers in optstring.
    if (c == ':' || place == nullptr) {
        std::fprintf(stderr, "%s: unknown option %c\n", argv[0], c);
        return '?';
    }
    if (place[1] == ':') {
        if (*util_optscan != '\0') {
            // For "o:", "-ofile" yields "file"; clearing the position keeps those characters from
            // being read as options.
            util_optarg = util_optscan;
            util_optscan = nullptr;
        } else if (util_optind < argc) {
            util_optarg = argv[util_optind];
            util_optind++;
        } else {
            std::fprintf(stderr, "%s: %c requires an argument\n", argv[0], c);
            return '?';
        }
    }
    return c;
}

void util_getopt_reset(void) {
    util_optscan = nullptr;
    util_optarg = nullptr;
    util_optind = 0;
}
