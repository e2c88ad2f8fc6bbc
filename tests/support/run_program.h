#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

// Runs a program in a child process and collects what it writes and how it ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/read_descriptor.h"

namespace test_support {

struct ProgramOutcome {
    std::string out;
    std::string err;
    // The exit status, or 1000 plus the signal that ended the program.
    int status;
};

inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path of the program `name` on the PATH, or empty when there is none.
inline std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// Runs the program at path with `name` as argv[0] and the arguments after it; `directory`, when
// given, is its working directory and `input_file` its standard input.
inline ProgramOutcome run_program(const std::string& path, const std::string& name,
                                  std::vector<std::string> arguments,
                                  const std::string& directory = "",
                                  const std::string& input_file = "") {
    char out_name[] = "/tmp/tarnwick_test_out_XXXXXX";
    char err_name[] = "/tmp/tarnwick_test_err_XXXXXX";
    const int out_fd = mkstemp(out_name);
    const int err_fd = mkstemp(err_name);
    EXPECT_GE(out_fd, 0);
    EXPECT_GE(err_fd, 0);
    unlink(out_name);
    unlink(err_name);
    arguments.insert(arguments.begin(), name);
    std::vector<char*> argv;
    for (std::string& word : arguments) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        if (!input_file.empty()) {
            const int in_fd = open(input_file.c_str(), O_RDONLY);
            if (in_fd < 0 || dup2(in_fd, STDIN_FILENO) < 0) {
                _exit(126);
            }
        }
        if (dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramOutcome outcome{read_descriptor(out_fd), read_descriptor(err_fd), -1};
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return outcome;
}

} // namespace test_support

#endif
