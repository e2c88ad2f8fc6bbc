// Front-end benchmark: parse and type-check BIP models of N components in a
// ring of connectors, for a range of N, and print their CPU times. The cold time is
// that of a run in a new process, which, like a real run of the
// checker, pays for the first touch of every page it allocates; the warm times
// are medians of repeated runs that reuse the memory of the previous ones.
//
//   frontend_bench                 sizes 250 500 1000 2000 4000 8000 16000
//   frontend_bench N...            the given sizes
//   frontend_bench --emit N        write the model of N components to stdout
//   frontend_bench --cold N        one run in this process: "parse-ms check-ms"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/type_checker.h"
#include "src/frontend/ast.h"
#include "src/frontend/parse_driver.h"

namespace {

using tarnwick::Driver;
using tarnwick::ParseContext;
using tarnwick::Scope;
using tarnwick::TypeChecker;

// Component i sends its counter to component i + 1 (mod n) through connector
// i; every component has data, parameters, three ports, three places and
// guarded transitions with actions, so that every part of the checker works.
std::string ring_model(int components) {
    std::ostringstream out;
    out << "package ring\n"
           "port type Sync_t()\n"
           "port type Val_t(int v)\n"
           "connector type Pass_t(Val_t s, Val_t r)\n"
           "  define s r\n"
           "  on s r provided (s.v >= 0) down { r.v = s.v; }\n"
           "end\n"
           "atom type Node_t(int id)\n"
           "  data int x\n"
           "  data int received\n"
           "  data bool busy\n"
           "  export port Val_t send(x)\n"
           "  export port Val_t recv(received)\n"
           "  port Sync_t tick()\n"
           "  place idle, ready, done\n"
           "  initial to idle do { x = id; received = 0; busy = false; }\n"
           "  on send from idle to ready provided (x >= 0 && !busy) do { busy = true; }\n"
           "  on recv from ready to idle do {\n"
           "    if (received < 10) then x = received + 1; else x = 0; fi\n"
           "    busy = false;\n"
           "  }\n"
           "  on tick from idle to idle provided (x - id - 1 > 0)\n"
           "  internal from ready to done provided (x * 2 == id)\n"
           "end\n"
           "compound type Ring_t()\n";
    for (int i = 0; i < components; ++i) {
        out << "  component Node_t n" << i << "(" << i << ")\n";
    }
    for (int i = 0; i < components; ++i) {
        out << "  connector Pass_t c" << i << "(n" << i << ".send, n" << (i + 1) % components
            << ".recv)\n";
    }
    out << "end\n"
           "end\n"
           "BIPTARGET (n0.done)\n";
    return out.str();
}

// Process CPU time (user and system), so that other load on the machine does
// not count.
double cpu_milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double parse_ms;
    double check_ms;
};

// One parse and type check of text; false when the model is rejected.
bool run_once(const std::string& text, Timing& timing) {
    ParseContext context;
    Driver driver(context);
    double start = cpu_milliseconds();
    bool parsed = driver.parse_string(text, "ring.bip");
    timing.parse_ms = cpu_milliseconds() - start;
    if (!parsed) {
        return false;
    }
    std::unique_ptr<Scope> scope;
    std::int32_t errors = 0;
    start = cpu_milliseconds();
    {
        TypeChecker checker;
        context.unit->accept(checker);
        errors = checker.error_count();
        scope = checker.take_scope();
    }
    timing.check_ms = cpu_milliseconds() - start;
    return errors == 0 && scope != nullptr;
}

// run_once in a new process of this program ("--cold N"), whose memory is all
// fresh; false when it fails.
bool run_cold(int size, Timing& timing) {
    int channel[2];
    if (pipe(channel) != 0) {
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    if (child == 0) {
        close(channel[0]);
        dup2(channel[1], STDOUT_FILENO);
        close(channel[1]);
        std::string size_text = std::to_string(size);
        char name[] = "frontend_bench";
        char cold[] = "--cold";
        char* arguments[] = {name, cold, size_text.data(), nullptr};
        execv("/proc/self/exe", arguments);
        _exit(127);
    }
    close(channel[1]);
    std::string output;
    char buffer[256];
    ssize_t length;
    while ((length = read(channel[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(length));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(output.c_str(), "%lf %lf", &timing.parse_ms, &timing.check_ms) == 2;
}

int parse_size(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 2 || value > 10000000) {
        std::cerr << "frontend_bench: a size is a number of components from 2 on, not \"" << text
                  << "\"\n";
        std::exit(2);
    }
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--emit" || args[0] == "--cold")) {
        if (args.size() != 2) {
            std::cerr << "usage: frontend_bench " << args[0] << " N\n";
            return 2;
        }
        std::string text = ring_model(parse_size(args[1].c_str()));
        if (args[0] == "--emit") {
            std::cout << text;
            return 0;
        }
        Timing timing{};
        if (!run_once(text, timing)) {
            return 1;
        }
        std::printf("%.3f %.3f\n", timing.parse_ms, timing.check_ms);
        return 0;
    }
    std::vector<int> sizes;
    for (const std::string& arg : args) {
        sizes.push_back(parse_size(arg.c_str()));
    }
    if (sizes.empty()) {
        sizes = {250, 500, 1000, 2000, 4000, 8000, 16000};
    }

    const int runs = 5;
    std::printf("Parse and type check of a ring of N components: a cold run, then the median of "
                "%d warm runs\n",
                runs);
    std::printf("%8s %10s %10s %10s %10s | %10s %10s %10s %8s\n", "N", "bytes", "cold parse",
                "cold check", "cold total", "parse ms", "check ms", "total ms", "us/comp");
    for (int size : sizes) {
        std::string text = ring_model(size);
        std::vector<double> parse_ms;
        std::vector<double> check_ms;
        std::vector<double> total_ms;
        Timing cold{};
        if (!run_cold(size, cold)) {
            std::cerr << "frontend_bench: the cold run of " << size << " components failed\n";
            return 1;
        }
        for (int run = 0; run < runs; ++run) {
            Timing timing{};
            if (!run_once(text, timing)) {
                std::cerr << "frontend_bench: the model of " << size
                          << " components was rejected\n";
                return 1;
            }
            parse_ms.push_back(timing.parse_ms);
            check_ms.push_back(timing.check_ms);
            total_ms.push_back(timing.parse_ms + timing.check_ms);
        }
        double total = median(total_ms);
        std::printf("%8d %10zu %10.2f %10.2f %10.2f | %10.2f %10.2f %10.2f %8.2f\n", size,
                    text.size(), cold.parse_ms, cold.check_ms, cold.parse_ms + cold.check_ms,
                    median(parse_ms), median(check_ms), total, 1000.0 * total / size);
    }
    return 0;
}
