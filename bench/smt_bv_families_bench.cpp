// The generated bit-vector families of smt_bv_families.h, each file decided
// by zentrov_smt2, z3, cvc5 and boolector (each left out where absent), with
// a CPU cap per run and an address-space limit per process:
//   smt_bv_families_bench [--cap=SECONDS] [--family=NAME] [--zentrov=PROGRAM]
//   smt_bv_families_bench --write=DIR      (writes the files and their list rows.tsv, runs nothing)
// Prints per file the CPU seconds and peak memory of every program and our
// time over the best peer's; per family of growing sizes, our time at each
// size over our time at the one before. The last row reads /dev/zero, which
// has to be refused in bounded memory. Answers that differ are marked and
// make the exit status 1.
#include "bench/bench_peer.h"
#include "bench/bench_process.h"
#include "bench/smt_bench_args.h"
#include "bench/smt_bv_families.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZENTROV_SMT2_PATH
#define ZENTROV_SMT2_PATH "zentrov_smt2"
#endif
#ifndef SMT_BV_DATA
#define SMT_BV_DATA "tests/data/zentrov/bv"
#endif

namespace {

struct Instance {
    std::string name;
    std::string text;
};

struct Family {
    std::string name;
    bool growth; // the sizes grow by a fixed factor: print our time ratios
    std::vector<Instance> instances;
};

Family multiplication_family() {
    Family f{"bv-mul-shift-add", false, {}};
    for (unsigned w : {8u, 10u, 12u, 14u, 16u}) {
        f.instances.push_back(
            {"mul-shift-add-" + std::to_string(w), bench::bv_families::mul_shift_add(w)});
    }
    return f;
}

Family division_family() {
    Family f{"bv-udiv-definition", false, {}};
    for (unsigned w : {8u, 10u, 12u}) {
        f.instances.push_back(
            {"udiv-definition-" + std::to_string(w), bench::bv_families::udiv_definition(w)});
    }
    return f;
}

// bvmul against its shift-and-add expansion over the other operand's bits, as a user's scripts
// have it, from the fixtures.
Family commuted_multiplication_family(const std::string& data) {
    Family f{"bv-mul-commuted", false, {}};
    for (const char* name : {"mulcomm10", "mulcomm12"}) {
        std::ifstream in(data + "/" + name + ".smt2", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "cannot read %s/%s.smt2\n", data.c_str(), name);
            std::exit(2);
        }
        f.instances.push_back({name, text.str()});
    }
    return f;
}

std::vector<Family> literal_families() {
    std::vector<Family> all;
    for (bool hex : {false, true}) {
        Family f{hex ? "bv-hex-literal" : "bv-bin-literal", true, {}};
        for (std::size_t n : {62500u, 250000u, 1000000u}) {
            f.instances.push_back({std::string(hex ? "hex-" : "bin-") + std::to_string(n),
                                   bench::bv_families::long_literal(n, hex, 1)});
        }
        all.push_back(f);
    }
    Family r{"bv-repeat", true, {}};
    for (unsigned n : {65536u, 262144u, 1048576u}) {
        r.instances.push_back({"repeat-" + std::to_string(n), bench::bv_families::wide_repeat(n)});
    }
    all.push_back(r);
    return all;
}

std::vector<Family> make_families() {
    std::vector<Family> all = {multiplication_family(), commuted_multiplication_family(SMT_BV_DATA),
                               division_family()};
    for (Family& f : literal_families()) {
        all.push_back(f);
    }
    return all;
}

struct Run {
    std::string answer; // first line of standard output; empty when stopped
    double cpu;         // user and system seconds
    long rss_kb;        // peak resident set
    bool stopped;       // killed at the CPU cap
};

const long kAddressLimit = 4000000L * 1024; // bytes, per process

// Runs the program on the file under a CPU cap and the address-space limit.
Run run(const std::string& program, const std::string& file, double cap) {
    char out_template[] = "/tmp/smt_bv_out_XXXXXX";
    const int out = mkstemp(out_template);
    if (out < 0) {
        return {"", 0, 0, false};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit as{static_cast<rlim_t>(kAddressLimit), static_cast<rlim_t>(kAddressLimit)};
        setrlimit(RLIMIT_AS, &as);
        rlimit cpu{static_cast<rlim_t>(cap), static_cast<rlim_t>(cap + 1)};
        setrlimit(RLIMIT_CPU, &cpu);
        dup2(out, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::string text;
    char buf[256];
    lseek(out, 0, SEEK_SET);
    ssize_t n = 0;
    while (text.size() < 4096 && (n = read(out, buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(out);
    std::remove(out_template);
    text = text.substr(0, text.find('\n'));
    // The CPU limit stops a run with SIGXCPU, or SIGKILL at the hard limit.
    const bool stopped =
        WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL);
    return {stopped ? "" : text, cpu, usage.ru_maxrss, stopped};
}

bool decided(const Run& r) {
    return r.answer == "sat" || r.answer == "unsat";
}

std::string cell(const Run& r) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %s%.2f %ldM", r.answer.empty() ? "?" : r.answer.c_str(),
                  r.stopped ? ">" : "", r.cpu, r.rss_kb / 1024);
    return text;
}

struct Program {
    const char* name;
    std::string path;
};

} // namespace

int main(int argc, char** argv) {
    bench::SmtBenchArgs args;
    if (!bench::parse_smt_bench_args(argc, argv, "smt_bv_families_bench", args)) {
        return 2;
    }
    const double cap = args.cap;
    const std::string& only = args.family;
    const std::string& write_dir = args.write_dir;
    std::vector<Program> programs = {{"zentrov", ZENTROV_SMT2_PATH},
                                     {"z3", bench::find_program("z3")},
                                     {"cvc5", bench::find_program("cvc5")},
                                     {"boolector", bench::find_program("boolector")}};
    if (!args.zentrov.empty()) {
        programs[0].path = args.zentrov;
    }
    const std::vector<Family> families = make_families();
    if (!write_dir.empty()) {
        if (!bench::start_rows(write_dir)) {
            std::perror(write_dir.c_str());
            return 2;
        }
        const long address_kb = kAddressLimit / 1024;
        for (const Family& f : families) {
            for (const Instance& in : f.instances) {
                const std::string path = write_dir + "/" + in.name + ".smt2";
                if (!bench::write_script(path, in.text) ||
                    !bench::append_row(write_dir, {f.name + "/" + in.name, "smt2", path, "", "",
                                                   "smt-bv", address_kb})) {
                    std::perror(path.c_str());
                    return 2;
                }
            }
        }
        if (!bench::append_row(write_dir,
                               {"dev-zero", "smt2", "/dev/zero", "", "", "none", address_kb})) {
            std::perror(write_dir.c_str());
            return 2;
        }
        return 0;
    }
    for (const Program& p : programs) {
        if (p.path.empty()) {
            std::printf("%s not found (install the Debian package %s): left out\n", p.name, p.name);
        }
    }
    const std::string dir = bench::make_temp_dir("smt_bv_families");
    std::printf("cap %.0f CPU s per run; seconds, peak memory; > marks a run stopped at the cap\n",
                cap);
    std::printf("%-22s", "instance");
    for (const Program& p : programs) {
        std::printf(" %-18s", p.name);
    }
    std::printf(" ours/best peer\n");
    int differ = 0;
    for (const Family& f : families) {
        if (!only.empty() && f.name != only) {
            continue;
        }
        double previous = 0;
        for (const Instance& in : f.instances) {
            const std::string file = dir + "/" + in.name + ".smt2";
            if (!bench::write_script(file, in.text)) {
                std::perror(file.c_str());
                return 2;
            }
            std::vector<Run> runs;
            for (const Program& p : programs) {
                runs.push_back(p.path.empty() ? Run{"", 0, 0, false} : run(p.path, file, cap));
            }
            std::remove(file.c_str());
            double best = 0;
            const char* best_name = nullptr;
            bool differs = false;
            std::printf("%-22s", in.name.c_str());
            for (std::size_t k = 0; k < programs.size(); ++k) {
                std::printf(" %-18s", programs[k].path.empty() ? "-" : cell(runs[k]).c_str());
                if (k > 0 && decided(runs[k])) {
                    differs = differs || (decided(runs[0]) && runs[0].answer != runs[k].answer);
                    if (!best_name || runs[k].cpu < best) {
                        best = runs[k].cpu;
                        best_name = programs[k].name;
                    }
                }
            }
            // Below 10 ms a process's start dominates; the ratio uses 10 ms at least.
            if (best_name) {
                std::printf(" %.1fx %s", runs[0].cpu / std::max(best, 0.01), best_name);
            }
            if (f.growth && previous > 0) {
                std::printf("  (ours %.1fx the size before)",
                            runs[0].cpu / std::max(previous, 0.01));
            }
            previous = runs[0].cpu;
            std::printf("%s\n", differs ? "  ANSWERS DIFFER" : "");
            std::fflush(stdout);
            differ += differs ? 1 : 0;
        }
    }
    if (only.empty() || only == "dev-zero") {
        const Run r = run(programs[0].path, "/dev/zero", cap);
        std::printf("%-22s %s: %s\n", "/dev/zero", cell(r).c_str(),
                    r.answer.rfind("(error", 0) == 0 && !r.stopped ? "refused" : "NOT REFUSED");
    }
    rmdir(dir.c_str());
    std::printf("answers differing: %d\n", differ);
    return differ == 0 ? 0 : 1;
}
