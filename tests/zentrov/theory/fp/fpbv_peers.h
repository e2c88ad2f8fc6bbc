// The peer solvers of the floating-point differential tests, run as
// programs where they are installed, and the script files they read.
#ifndef TESTS_ZENTROV_THEORY_FP_FPBV_PEERS_H
#define TESTS_ZENTROV_THEORY_FP_FPBV_PEERS_H

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fpscripts {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline bool is_verdict(const std::string& line) {
    return line == "sat" || line == "unsat";
}

// A script file in /tmp, removed with the object.
class ScriptFile {
public:
    ScriptFile() {
        char name[] = "/tmp/zentrov_fp_script_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    ~ScriptFile() { unlink(path_.c_str()); }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    const std::string& write(const std::string& text) {
        std::ofstream(path_, std::ios::trunc) << text;
        return path_;
    }

private:
    std::string path_;
};

struct Peer {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
};

inline std::vector<Peer> installed_peers() {
    std::vector<Peer> peers;
    const std::string z3 = test_support::find_on_path("z3");
    if (!z3.empty()) {
        peers.push_back({"z3", z3, {"-T:60"}});
    }
    const std::string cvc5 = test_support::find_on_path("cvc5");
    if (!cvc5.empty()) {
        peers.push_back(
            {"cvc5", cvc5, {"--lang=smt2", "--incremental", "--fp-exp", "--tlimit-per=60000"}});
    }
    return peers;
}

// The peer's answers, one line per check. The reader's fp.isSignMinus is
// the standard's fp.isNegative.
inline std::vector<std::string> run_peer(const Peer& peer, ScriptFile& file, std::string script) {
    const std::string ours = "fp.isSignMinus";
    for (std::size_t at = script.find(ours); at != std::string::npos; at = script.find(ours, at)) {
        script.replace(at, ours.size(), "fp.isNegative");
    }
    std::vector<std::string> arguments = peer.arguments;
    arguments.push_back(file.write(script));
    return lines_of(test_support::run_program(peer.path, peer.name, arguments).out);
}

} // namespace fpscripts

#endif
