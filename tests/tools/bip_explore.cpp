// Enumerates the reachable states of a BIP model with bounded data and tells whether a target
// state is among them, with a shortest path to it:
//
//   bip_explore [--state_limit=N] MODEL.bip
//
// prints "reachable", "unreachable" or "state limit exceeded", then "states: " and the number of
// states found, then for a reachable target "path:" and one numbered step per line. Status 0
// after a verdict, 255 on a usage, model or interpretation error.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/explorer/bip_explorer.h"

namespace {

int fail(const std::string& message) {
    std::cerr << "bip_explore: " << message << std::endl;
    return 255;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::explorer;
    const std::string usage = "usage: bip_explore [--state_limit=N] MODEL.bip";
    const std::string limit_option = "--state_limit=";
    Options options;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(limit_option, 0) == 0) {
            const std::string number = argument.substr(limit_option.size());
            char* end = nullptr;
            const unsigned long long limit = std::strtoull(number.c_str(), &end, 10);
            if (number.empty() || *end != '\0' || number[0] == '-') {
                return fail("bad state limit \"" + number + "\"\n" + usage);
            }
            options.state_limit = static_cast<std::size_t>(limit);
        } else if (file.empty() && argument.rfind("--", 0) != 0) {
            file = argument;
        } else {
            return fail(usage);
        }
    }
    if (file.empty()) {
        return fail(usage);
    }

    try {
        const Model model = Model::from_file(file);
        const Result result = explore(model, options);
        std::cout << result.verdict << "\n";
        std::cout << "states: " << result.states
                  << (result.complete ? "" : " (state limit exceeded)") << "\n";
        if (result.verdict == Verdict::Reachable) {
            std::cout << "path:\n";
            for (std::size_t i = 0; i < result.path.size(); ++i) {
                std::cout << "  " << i + 1 << ". " << result.path[i] << "\n";
            }
        }
    } catch (const ExplorerError& error) {
        return fail(error.what());
    }
    return 0;
}
