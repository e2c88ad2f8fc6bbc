#ifndef BENCH_BENCH_PEER_H
#define BENCH_BENCH_PEER_H

// Running peer programs (z3, cvc5) on SMT-LIB 2 files, for the benchmarks
// that compare answers and times with them.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size();
    return m % 2 ? v[m / 2] : (v[m / 2 - 1] + v[m / 2]) / 2;
}

// What a program printed (its first line), its wall seconds, and whether it
// was stopped at the cap.
struct ProgramRun {
    std::string answer;
    double seconds;
    bool stopped;
};

// All a program printed, its wall seconds, and whether it was stopped at
// the cap.
struct ProgramOutput {
    std::string output;
    double seconds;
    bool stopped;
};

// Runs the program with the arguments, standard error discarded; a cap of
// 0 waits for the end. An empty output when it cannot run.
inline ProgramOutput run_program_output(const std::vector<std::string>& args, double cap) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {"", 0, false};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const double start = now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return {"", 0, false};
    }
    std::string out;
    bool stopped = false;
    for (;;) {
        int wait_ms = -1;
        if (cap > 0) {
            const double left = start + cap - now();
            if (left <= 0) {
                kill(pid, SIGKILL);
                stopped = true;
                break;
            }
            wait_ms = static_cast<int>(left * 1000) + 1;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, wait_ms) < 0) {
            continue;
        }
        if (p.revents == 0) {
            continue;
        }
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {out, now() - start, stopped};
}

// The first line a program printed (empty when stopped at the cap).
inline ProgramRun run_program(const std::vector<std::string>& args, double cap) {
    const ProgramOutput r = run_program_output(args, cap);
    std::string out = r.output.substr(0, r.output.find('\n'));
    while (!out.empty() && out.back() == '\r') {
        out.pop_back();
    }
    return {r.stopped ? "" : out, r.seconds, r.stopped};
}

// The peer's answer and seconds, or an empty answer when it cannot run.
inline std::pair<std::string, double> run_peer(const std::string& z3, const std::string& file) {
    const ProgramRun r = run_program({z3, file}, 0);
    return {r.answer, r.seconds};
}

// The program in /usr/bin or /usr/local/bin, or an empty text.
inline std::string find_program(const std::string& name) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        const std::string path = std::string(dir) + name;
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return "";
}

inline std::string find_z3() {
    return find_program("z3");
}

} // namespace bench

#endif
