// Scanner benchmark: the CPU time of scanning one long run of blanks, one block comment, one
// line comment and one identifier of 1, 4 and 16 MB each, with the time per MB, which stays
// flat when scanning is linear in the input size.
//
//   bip_scanner_bench           sizes 1 4 16 (MB)
//   bip_scanner_bench MB...     the given sizes
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "src/frontend/scanner.h"

namespace {

using tarnwick::location;
using tarnwick::Parser;
using tarnwick::Scanner;

double cpu_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

struct Input {
    const char* kind;
    std::string (*make)(std::size_t bytes);
};

const Input inputs[] = {
    {"blanks", [](std::size_t bytes) { return std::string(bytes, ' '); }},
    {"block comment", [](std::size_t bytes) { return "/*" + std::string(bytes - 4, 'c') + "*/"; }},
    {"line comment", [](std::size_t bytes) { return "//" + std::string(bytes - 2, 'c'); }},
    {"identifier", [](std::size_t bytes) { return std::string(bytes, 'n'); }},
};

// Scans `text` to its end; the number of tokens, and the time in `ms`.
int scan(const std::string& text, double& ms) {
    std::istringstream in(text);
    Scanner scanner(&in);
    location where;
    int tokens = 0;
    const double start = cpu_milliseconds();
    for (;;) {
        Parser::semantic_type value;
        value.text = nullptr;
        if (scanner.lex(&value, &where) == 0) {
            break;
        }
        delete value.text;
        ++tokens;
    }
    ms = cpu_milliseconds() - start;
    return tokens;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) {
        const long mb = std::strtol(argv[i], nullptr, 10);
        if (mb <= 0) {
            std::fprintf(stderr, "bip_scanner_bench: sizes are positive numbers of MB\n");
            return 2;
        }
        sizes.push_back(static_cast<std::size_t>(mb));
    }
    if (sizes.empty()) {
        sizes = {1, 4, 16};
    }
    std::printf("%-14s %6s %10s %10s %7s\n", "input", "MB", "ms", "ms/MB", "tokens");
    for (const Input& input : inputs) {
        for (std::size_t mb : sizes) {
            const std::string text = input.make(mb << 20);
            double ms = 0;
            const int tokens = scan(text, ms);
            std::printf("%-14s %6zu %10.1f %10.2f %7d\n", input.kind, mb, ms,
                        ms / static_cast<double>(mb), tokens);
        }
    }
    return 0;
}
