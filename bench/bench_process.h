#ifndef BENCH_BENCH_PROCESS_H
#define BENCH_BENCH_PROCESS_H

// Running a peer program on a file with its output discarded or kept in a file, timed in CPU
// seconds, and the private directory the benchmarks write their files into.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct ProcessRun {
    int status;     // exit status, -1 when the program did not exit normally
    int signal;     // the signal that ended the program, 0 when it exited
    double seconds; // user plus system CPU time
    long peak_kb;   // the largest resident set, in KB
};

// Runs the command with its standard output sent to the file (discarded for "/dev/null"), stopped
// after cpu_limit seconds of processor time when cpu_limit is positive, its address space bounded
// to address_space_mb megabytes when that is positive.
inline ProcessRun run_into(const std::vector<std::string>& command, const std::string& output,
                           int cpu_limit = 0, long address_space_mb = 0) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        FILE* out = std::freopen(output.c_str(), "w", stdout);
        (void)out;
        if (cpu_limit > 0) {
            struct rlimit limit = {(rlim_t)cpu_limit, (rlim_t)cpu_limit + 1};
            setrlimit(RLIMIT_CPU, &limit);
        }
        if (address_space_mb > 0) {
            const rlim_t bytes = (rlim_t)address_space_mb * 1024 * 1024;
            struct rlimit limit = {bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("wait4");
        std::exit(2);
    }
    ProcessRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peak_kb = usage.ru_maxrss;
    return run;
}

inline ProcessRun run_quietly(const std::vector<std::string>& command) {
    return run_into(command, "/dev/null");
}

// A new directory of a unique name under TMPDIR (or /tmp); ends the program when it cannot.
inline std::string make_temp_dir(const std::string& stem) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return std::string(dir.data());
}

} // namespace bench

#endif
