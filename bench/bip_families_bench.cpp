// Both verifier programs on generated families of BIP models, with and without partial-order
// reduction and sleep sets, under a CPU-time limit per run: the verdict, the ART figures and the
// time per family, size N and target.
//
//   bip_families_bench [--time_limit=S] [--sizes=2,3,4,...]
//                      [--families=philosophers,ring,prodcons,counters,pairs]
//                      [--explorer=PATH] [--keep=DIR] [--por | --growth | --limits
//                      [--time_limits=5,10]]
//                      [--orvanth4bip=PATH] [--tarnwick2=PATH]
//
// The two programs are the build's unless given (an earlier build's, say, to compare).
// Families, N components each (plus the forks or the consumer); each has a safe target and an
// unsafe one:
// - philosophers: N dining philosophers taking the left fork, then the right; target "two
//   neighbours eat" (safe) or "philosopher 0 eats" (unsafe);
// - ring: a token ring of N nodes; target "two nodes critical" (safe) or "node 1 critical"
//   (unsafe);
// - prodcons: N producers, each counting to 9 on its own before handing one item to a consumer;
//   target "the consumer got more than N items" (safe) or "the consumer got N items" (unsafe);
// - counters: N independent counters, each ticking to 5 through a guarded one-port connector and
//   then finishing through another; target on the first only: "counter 0 ticks past 5" (safe)
//   or "counter 0 finished" (unsafe);
// - pairs: N independent producer/consumer pairs, each producer counting to 3 on its own before
//   handing an item to its consumer, which takes two; target on the first pair only: "consumer
//   0 got more than 2 items" (safe) or "consumer 0 got 2 items" (unsafe).
// Without --sizes, each family runs its own sizes (counters 8, 12, 16, 24; pairs 2, 4, 6, 8; the
// others 2, 3, 4, 5, 6, 8). With --explorer (the bip_explore program of the test tree) the
// reachable states of each model are counted too, up to 10^7.
//
// --limits runs every model of the families (their own sizes unless --sizes), the asymmetric
// philosophers (n dining philosophers with a deadlock monitor, the last one taking its forks in
// the other order: safe; sizes 10 and 14) and the reproducer of a long refinement under each time
// limit of --time_limits (default 5 and 10 CPU seconds), with no option, with the hybrid
// abstraction and with both reductions, in both programs: the verdict and the CPU seconds of the
// whole process. (The families and "asymmetric", "repro" unless --families.) Its goals: every run
// ends with status 0, by no signal, within its limit plus one CPU second.
//
// --por prints one row per family, size, target and program with --enable_POR, alone and with
// --enable_sleep_set: verdict, ART size and CPU seconds of each, whether sleep sets add nodes
// and, for the first program, its ART size over the second's. Its sizes (unless --sizes): counters
// 8, 12, 16, 24; philosophers 5 to 14; ring 4, 8, 16, 24, 32. Then, in that mode:
// - monitor: dining philosophers that can block with a monitor that detects the deadlock (the
//   model as written below), under no reduction, --enable_POR, both, and --enable_sleep_set;
// - shapes: one component with N internal transitions out of one place (N = 1250, 5000, 20000),
//   K one-place components on one connector of K ports (K = 500, 2000, 8000; also the size of
//   the printed counterexample) and N one-port connectors on one port (N = 1000, 4000, 16000):
//   the process CPU seconds of each program and the growth per 4n (the best of three runs);
// - memory: philosophers 10 (target on two components) without reduction, the peak resident
//   memory of each program.
// (The families counters, philosophers, ring, monitor, shapes and memory unless --families.) It
// ends with the goals: counters decided by both programs with the first within 10 times the
// second's nodes, philosophers and rings decided within 60 CPU seconds, sleep sets adding no node
// on any row (and, on the monitor, none over no reduction either), each shape growing at most
// x5.5 per 4n (its counterexample too), and the first program within 3 times the second's memory
// on philosophers 10.
//
// --growth prints, per shape, size and program, the verdict, the ART size, the CPU seconds and
// the peak resident memory, with the explorer's verdict and states beside them when --explorer
// is given, then the goals (see `growth_summary`): N independent components (N = 100, 200,
// 400), one component with N data variables (N = 1000 to 16000) and the dining philosophers with
// a deadlock monitor for 14 under --enable_POR (families independent, data and monitor14 unless
// --families).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_timing.h"
#include "tests/src/bip_conc_analysis/growth_models.h"

namespace {

std::string philosophers(int n, bool two_targets) {
    std::ostringstream m;
    m << "package Philosophers\n  port type Sync_t()\n\n"
      << "  atom type Philosopher()\n    export port Sync_t take_left()\n"
      << "    export port Sync_t take_right()\n    export port Sync_t put()\n"
      << "    place think, hungry, eat\n    initial to think\n"
      << "    on take_left from think to hungry\n    on take_right from hungry to eat\n"
      << "    on put from eat to think\n  end\n\n"
      << "  atom type Fork()\n    export port Sync_t take()\n    export port Sync_t release()\n"
      << "    place free, used\n    initial to free\n    on take from free to used\n"
      << "    on release from used to free\n  end\n\n"
      << "  connector type Take_t(Sync_t p, Sync_t f)\n    define p f\n  end\n\n"
      << "  connector type Put_t(Sync_t p, Sync_t l, Sync_t r)\n    define p l r\n  end\n\n"
      << "  compound type Table()\n";
    for (int i = 0; i < n; ++i) {
        m << "    component Philosopher p" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "    component Fork f" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        const int r = (i + 1) % n;
        m << "    connector Take_t left" << i << "(p" << i << ".take_left, f" << i << ".take)\n"
          << "    connector Take_t right" << i << "(p" << i << ".take_right, f" << r << ".take)\n"
          << "    connector Put_t put" << i << "(p" << i << ".put, f" << i << ".release, f" << r
          << ".release)\n";
    }
    m << "  end\nend\n" << (two_targets ? "BIPTARGET (p0.eat, p1.eat)\n" : "BIPTARGET (p0.eat)\n");
    return m.str();
}

std::string ring(int n, bool two_targets) {
    std::ostringstream m;
    m << "package Ring\n  port type Token_t()\n\n";
    for (const char* kind : {"Holder", "Node"}) {
        m << "  atom type " << kind << "()\n    export port Token_t send()\n"
          << "    export port Token_t receive()\n    place idle, has, crit\n"
          << "    initial to " << (std::string(kind) == "Holder" ? "has" : "idle") << "\n"
          << "    internal from has to crit\n    internal from crit to has\n"
          << "    on send from has to idle\n    on receive from idle to has\n  end\n\n";
    }
    m << "  connector type Pass_t(Token_t s, Token_t r)\n    define s r\n  end\n\n"
      << "  compound type Top()\n    component Holder n0()\n";
    for (int i = 1; i < n; ++i) {
        m << "    component Node n" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "    connector Pass_t pass" << i << "(n" << i << ".send, n" << (i + 1) % n
          << ".receive)\n";
    }
    m << "  end\nend\n"
      << (two_targets ? "BIPTARGET (n0.crit, n1.crit)\n" : "BIPTARGET (n1.crit)\n");
    return m.str();
}

std::string prodcons(int n, bool safe) {
    std::ostringstream m;
    m << "package ProdCons\n  port type Item_t()\n\n"
      << "  atom type Producer()\n    data int c\n    export port Item_t put()\n"
      << "    place work, done\n    initial to work do { c = 0; }\n"
      << "    internal from work to work provided (c < 9) do { c = c + 1; }\n"
      << "    on put from work to done provided (c == 9)\n  end\n\n"
      << "  atom type Consumer()\n    data int n\n    export port Item_t get()\n"
      << "    place ready, alarm\n    initial to ready do { n = 0; }\n"
      << "    on get from ready to ready do { n = n + 1; }\n"
      << "    internal from ready to alarm provided (n " << (safe ? ">" : "==") << " " << n
      << ")\n  end\n\n"
      << "  connector type Hand_t(Item_t p, Item_t c)\n    define p c\n  end\n\n"
      << "  compound type Top()\n    component Consumer cons()\n";
    for (int i = 0; i < n; ++i) {
        m << "    component Producer p" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "    connector Hand_t hand" << i << "(p" << i << ".put, cons.get)\n";
    }
    m << "  end\nend\nBIPTARGET (cons.alarm)\n";
    return m.str();
}

std::string counters(int n, bool safe) {
    std::ostringstream m;
    m << "package Counters\n  port type Tick_t()\n\n"
      << "  atom type Counter()\n    data int c\n    export port Tick_t tick()\n"
      << "    export port Tick_t fin()\n    place run, done, bad\n"
      << "    initial to run do { c = 0; }\n"
      << "    on tick from run to run provided (c < 5) do { c = c + 1; }\n"
      << "    on fin from run to done provided (c == 5)\n"
      << "    on tick from done to bad provided (c > 5)\n  end\n\n"
      << "  connector type Solo_t(Tick_t p)\n    define p\n  end\n\n"
      << "  compound type Top()\n";
    for (int i = 0; i < n; ++i) {
        m << "    component Counter c" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "    connector Solo_t tick" << i << "(c" << i << ".tick)\n"
          << "    connector Solo_t fin" << i << "(c" << i << ".fin)\n";
    }
    m << "  end\nend\n" << (safe ? "BIPTARGET (c0.bad)\n" : "BIPTARGET (c0.done)\n");
    return m.str();
}

std::string pairs(int n, bool safe) {
    std::ostringstream m;
    m << "package Pairs\n  port type Item_t()\n\n"
      << "  atom type Producer()\n    data int c\n    export port Item_t put()\n"
      << "    place work\n    initial to work do { c = 0; }\n"
      << "    internal from work to work provided (c < 3) do { c = c + 1; }\n"
      << "    on put from work to work provided (c == 3) do { c = 0; }\n  end\n\n"
      << "  atom type Consumer()\n    data int n\n    export port Item_t get()\n"
      << "    place ready, alarm\n    initial to ready do { n = 0; }\n"
      << "    on get from ready to ready provided (n < 2) do { n = n + 1; }\n"
      << "    internal from ready to alarm provided (n " << (safe ? ">" : "==") << " 2)\n"
      << "  end\n\n"
      << "  connector type Hand_t(Item_t p, Item_t c)\n    define p c\n  end\n\n"
      << "  compound type Top()\n";
    for (int i = 0; i < n; ++i) {
        m << "    component Producer p" << i << "()\n    component Consumer q" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "    connector Hand_t hand" << i << "(p" << i << ".put, q" << i << ".get)\n";
    }
    m << "  end\nend\nBIPTARGET (q0.alarm)\n";
    return m.str();
}

// Dining philosophers that can block, with a monitor that detects the deadlock (unsafe).
const char* const monitor_model = R"(package Philo
port type Sync()
atom type Phil()
  export port Sync takeL()
  export port Sync takeR()
  export port Sync relL()
  export port Sync relR()
  export port Sync stuck()
  place THINK, HAS1, EAT, ONE
  initial to THINK
  on takeL from THINK to HAS1
  on stuck from HAS1 to HAS1
  on takeR from HAS1 to EAT
  on relL from EAT to ONE
  on relR from ONE to THINK
end
atom type Fork()
  export port Sync take()
  export port Sync rel()
  place FREE, USED
  initial to FREE
  on take from FREE to USED
  on rel from USED to FREE
end
atom type Monitor()
  export port Sync det()
  place WATCH, DEAD
  initial to WATCH
  on det from WATCH to DEAD
end
connector type Rdv(Sync p, Sync q)
  define p q
end
connector type Det(Sync a0, Sync a1, Sync a2, Sync a3, Sync a4, Sync m)
  define a0 a1 a2 a3 a4 m
  on a0 a1 a2 a3 a4 m provided (0 == 0)
end
compound type Top()
  component Phil p0()
  component Phil p1()
  component Phil p2()
  component Phil p3()
  component Phil p4()
  component Fork f0()
  component Fork f1()
  component Fork f2()
  component Fork f3()
  component Fork f4()
  component Monitor mon()
  connector Rdv tl0(p0.takeL, f0.take)
  connector Rdv tr0(p0.takeR, f1.take)
  connector Rdv rl0(p0.relL, f0.rel)
  connector Rdv rr0(p0.relR, f1.rel)
  connector Rdv tl1(p1.takeL, f1.take)
  connector Rdv tr1(p1.takeR, f2.take)
  connector Rdv rl1(p1.relL, f1.rel)
  connector Rdv rr1(p1.relR, f2.rel)
  connector Rdv tl2(p2.takeL, f2.take)
  connector Rdv tr2(p2.takeR, f3.take)
  connector Rdv rl2(p2.relL, f2.rel)
  connector Rdv rr2(p2.relR, f3.rel)
  connector Rdv tl3(p3.takeL, f3.take)
  connector Rdv tr3(p3.takeR, f4.take)
  connector Rdv rl3(p3.relL, f3.rel)
  connector Rdv rr3(p3.relR, f4.rel)
  connector Rdv tl4(p4.takeL, f4.take)
  connector Rdv tr4(p4.takeR, f0.take)
  connector Rdv rl4(p4.relL, f4.rel)
  connector Rdv rr4(p4.relR, f0.rel)
  connector Det det(p0.stuck, p1.stuck, p2.stuck, p3.stuck, p4.stuck, mon.det)
end
end
BIPTARGET (mon.DEAD)
)";

// n dining philosophers that can block, with a monitor that detects the deadlock, the last one
// taking its forks in the other order, so that no deadlock is reachable (safe); n = 14 is the
// fourteen philosophers reproducer.
std::string asymmetric_monitor(int n) {
    return "/* philo " + std::to_string(n) + " asym: Safe */\n" +
           tarnwick::testing::philosophers_with_monitor(n);
}

// One component with n internal transitions out of one place, then one port to the goal
// (unreachable: only the first guard holds).
std::string internal_shape(int n) {
    std::ostringstream m;
    m << "package Internal\n  port type Sync_t()\n  atom type C()\n    data int x\n"
      << "    export port Sync_t p()\n    place s0, s1, goal\n    initial to s0 do { x = 0; }\n";
    for (int i = 0; i < n; ++i) {
        m << "    internal from s0 to s1 provided (x == " << i << ") do { x = x + 1; }\n";
    }
    m << "    on p from s1 to goal provided (x == " << n << ")\n  end\n"
      << "  connector type One_t(Sync_t p)\n    define p\n  end\n"
      << "  compound type Top()\n    component C c()\n    connector One_t k(c.p)\n  end\nend\n"
      << "BIPTARGET (c.goal)\n";
    return m.str();
}

// k one-place components joined by one connector of k ports; the target is the last one's goal.
std::string wide_shape(int k) {
    std::ostringstream m;
    m << "package Wide\n  port type Sync_t()\n  atom type C()\n    export port Sync_t p()\n"
      << "    place s0, goal\n    initial to s0\n    on p from s0 to goal\n  end\n"
      << "  connector type All_t(";
    for (int i = 0; i < k; ++i) {
        m << (i == 0 ? "" : ", ") << "Sync_t q" << i;
    }
    m << ")\n    define";
    for (int i = 0; i < k; ++i) {
        m << " q" << i;
    }
    m << "\n  end\n  compound type Top()\n";
    for (int i = 0; i < k; ++i) {
        m << "    component C c" << i << "()\n";
    }
    m << "    connector All_t all(";
    for (int i = 0; i < k; ++i) {
        m << (i == 0 ? "" : ", ") << "c" << i << ".p";
    }
    m << ")\n  end\nend\nBIPTARGET (c" << k - 1 << ".goal)\n";
    return m.str();
}

// n one-port connectors on the one port of one component.
std::string many_shape(int n) {
    std::ostringstream m;
    m << "package Many\n  port type Sync_t()\n  atom type C()\n    export port Sync_t p()\n"
      << "    place s0, goal\n    initial to s0\n    on p from s0 to goal\n  end\n"
      << "  connector type One_t(Sync_t p)\n    define p\n  end\n"
      << "  compound type Top()\n    component C c()\n";
    for (int i = 0; i < n; ++i) {
        m << "    connector One_t k" << i << "(c.p)\n";
    }
    m << "  end\nend\nBIPTARGET (c.goal)\n";
    return m.str();
}

// One component with n int data variables, each set by the initial action (vi = i), and one
// transition guarded by the last one to the goal (reachable).
std::string data_variables(int n) {
    std::ostringstream m;
    m << "package P\n  port type Port()\n  atom type A()\n";
    for (int i = 0; i < n; ++i) {
        m << "    data int v" << i << "\n";
    }
    m << "    export port Port p()\n    place s0, goal\n    initial to s0 do {";
    for (int i = 0; i < n; ++i) {
        m << " v" << i << " = " << i << ";";
    }
    m << " }\n    on p from s0 to goal provided (v" << n - 1 << " == " << n - 1 << ")\n  end\n"
      << "  connector type C(Port q) define q end\n  compound type Top()\n"
      << "    component A a()\n    connector C c(a.p)\n  end\nend\nBIPTARGET (a.goal)\n";
    return m.str();
}

std::string family_model(const std::string& family, int n, bool safe) {
    if (family == "philosophers") {
        return philosophers(n, safe);
    }
    if (family == "ring") {
        return ring(n, safe);
    }
    if (family == "prodcons") {
        return prodcons(n, safe);
    }
    if (family == "counters") {
        return counters(n, safe);
    }
    return pairs(n, safe);
}

std::vector<int> default_sizes(const std::string& family) {
    if (family == "counters") {
        return {8, 12, 16, 24};
    }
    if (family == "pairs") {
        return {2, 4, 6, 8};
    }
    return {2, 3, 4, 5, 6, 8};
}

struct Outcome {
    std::string out;
    int status = -1;
};

// Runs a command line in the shell with its standard error joined to its output.
Outcome run(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    char buffer[4096];
    std::size_t size = 0;
    while ((size = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        outcome.out.append(buffer, size);
    }
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The value after "label : " or "label: " on its line, or "-".
std::string figure(const std::string& out, const std::string& label) {
    for (const std::string separator : {" : ", ": "}) {
        const std::string::size_type at = out.find(label + separator);
        if (at != std::string::npos) {
            const std::string::size_type from = at + label.size() + separator.size();
            return out.substr(from, out.find('\n', from) - from);
        }
    }
    return "-";
}

std::string analysis_time(const std::string& out) {
    const std::string label = "Analysis time: ";
    const std::string::size_type at = out.find(label);
    if (at == std::string::npos) {
        return "-";
    }
    const std::string::size_type from = at + label.size();
    return out.substr(from, out.find('\n', from) - from);
}

std::vector<int> parse_sizes(const std::string& text) {
    std::vector<int> sizes;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ',')) {
        sizes.push_back(std::atoi(word.c_str()));
    }
    return sizes;
}

std::string shell_quoted(const std::string& text) {
    return "'" + text + "'";
}

// One program run: its verdict and ART size as it prints them, the CPU seconds of the process,
// its peak resident memory and the size of its output.
struct Figures {
    std::string verdict = "-";
    std::string nodes = "-";
    double seconds = -1.0;
    long peak_kb = 0;
    long long output_bytes = 0;

    bool decided() const { return verdict == "Safe." || verdict == "Not safe."; }
    long long node_count() const { return nodes == "-" ? -1 : std::atoll(nodes.c_str()); }
    double cpu() const { return seconds; }
};

Figures run_program(const std::string& path, const std::string& options, double time_limit,
                    const std::string& file, long address_space_mb = 0) {
    std::vector<std::string> command{path, "--verbosity_level=-2",
                                     "--time_limit=" + std::to_string(time_limit)};
    std::istringstream words(options);
    for (std::string word; words >> word;) {
        command.push_back(word);
    }
    command.push_back(file);
    const std::string output = file + ".out";
    const bench::ProcessRun process = bench::run_into(command, output, 0, address_space_mb);
    std::ifstream in(output, std::ios::binary);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(output.c_str());
    Figures figures;
    figures.verdict =
        process.status == 0 ? figure(out, "Status") : "status " + std::to_string(process.status);
    figures.nodes = figure(out, "ART size");
    figures.seconds = process.seconds;
    figures.peak_kb = process.peak_kb;
    figures.output_bytes = static_cast<long long>(out.size());
    return figures;
}

std::string fixed(double value, int digits) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(digits) << value;
    return text.str();
}

std::vector<int> por_sizes(const std::string& family) {
    if (family == "counters") {
        return {8, 12, 16, 24};
    }
    if (family == "philosophers") {
        return {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    }
    if (family == "ring") {
        return {4, 8, 16, 24, 32};
    }
    return default_sizes(family);
}

// The --por table and its goals; the status is 0 when every goal is met.
int por_summary(const std::string& families, const std::vector<int>& sizes, double time_limit,
                const std::string& directory, const std::string& orvanth4bip,
                const std::string& tarnwick2) {
    std::cout << std::left << std::setw(13) << "family" << std::setw(4) << "N" << std::setw(8)
              << "target" << std::setw(12) << "program" << std::setw(11) << "POR" << std::setw(9)
              << "nodes" << std::setw(9) << "CPU-s" << std::setw(11) << "POR+sleep" << std::setw(9)
              << "nodes" << std::setw(9) << "CPU-s" << std::setw(12) << "sleep adds"
              << "x tarnwick2\n";
    std::vector<std::string> missed;
    for (const std::string family : {"philosophers", "ring", "prodcons", "counters", "pairs"}) {
        if (families.find(family) == std::string::npos) {
            continue;
        }
        for (const int n : sizes.empty() ? por_sizes(family) : sizes) {
            for (const bool safe : {true, false}) {
                const std::string file = directory + "/" + family + "_" + std::to_string(n) +
                                         (safe ? "_safe" : "_unsafe") + ".bip";
                std::ofstream(file) << family_model(family, n, safe);
                const std::string what =
                    family + " " + std::to_string(n) + " " + (safe ? "safe" : "unsafe");
                Figures por[2];
                Figures both[2];
                const std::string paths[2] = {orvanth4bip, tarnwick2};
                for (int p = 1; p >= 0; --p) {
                    por[p] = run_program(paths[p], "--enable_POR", time_limit, file);
                    both[p] =
                        run_program(paths[p], "--enable_POR --enable_sleep_set", time_limit, file);
                }
                for (int p = 0; p < 2; ++p) {
                    const std::string program = p == 0 ? "orvanth4bip" : "tarnwick2";
                    const bool adds = por[p].node_count() >= 0 && both[p].node_count() >= 0 &&
                                      both[p].decided() && por[p].decided() &&
                                      both[p].node_count() > por[p].node_count();
                    std::string ratio = "-";
                    if (p == 0 && por[0].node_count() > 0 && por[1].node_count() > 0) {
                        ratio = fixed(static_cast<double>(por[0].node_count()) /
                                          static_cast<double>(por[1].node_count()),
                                      2);
                    }
                    std::cout << std::setw(13) << family << std::setw(4) << n << std::setw(8)
                              << (safe ? "safe" : "unsafe") << std::setw(12) << program
                              << std::setw(11) << por[p].verdict << std::setw(9) << por[p].nodes
                              << std::setw(9) << fixed(por[p].cpu(), 2) << std::setw(11)
                              << both[p].verdict << std::setw(9) << both[p].nodes << std::setw(9)
                              << fixed(both[p].cpu(), 2) << std::setw(12) << (adds ? "yes" : "no")
                              << ratio << std::endl;
                    if (adds) {
                        missed.push_back(what + " " + program + ": sleep sets add nodes");
                    }
                    for (const Figures* f : {&por[p], &both[p]}) {
                        if (!f->decided()) {
                            missed.push_back(what + " " + program + ": " + f->verdict);
                        } else if (family != "counters" && f->cpu() > 60.0) {
                            missed.push_back(what + " " + program + ": over 60 CPU-s");
                        }
                    }
                }
                if (family == "counters" && por[0].node_count() > 10 * por[1].node_count()) {
                    missed.push_back(what + ": orvanth4bip over 10 times tarnwick2's nodes");
                }
            }
        }
    }
    const std::string paths[2] = {orvanth4bip, tarnwick2};
    const char* const names[2] = {"orvanth4bip", "tarnwick2"};
    if (families.find("monitor") != std::string::npos) {
        const std::string file = directory + "/monitor.bip";
        std::ofstream(file) << monitor_model;
        const char* const settings[4] = {"", "--enable_POR", "--enable_POR --enable_sleep_set",
                                         "--enable_sleep_set"};
        std::cout << "\n" << std::setw(13) << "monitor" << std::setw(12) << "program";
        for (const char* setting : {"none", "POR", "POR+sleep", "sleep"}) {
            std::cout << std::setw(11) << setting << std::setw(9) << "nodes";
        }
        std::cout << "sleep adds" << std::endl;
        for (int p = 0; p < 2; ++p) {
            Figures f[4];
            for (int k = 0; k < 4; ++k) {
                f[k] = run_program(paths[p], settings[k], time_limit, file);
            }
            // With POR and without it, sleep sets against none.
            const bool adds = !f[0].decided() || !f[1].decided() || !f[2].decided() ||
                              !f[3].decided() || f[2].node_count() > f[1].node_count() ||
                              f[3].node_count() > f[0].node_count();
            std::cout << std::setw(13) << "monitor" << std::setw(12) << names[p];
            for (int k = 0; k < 4; ++k) {
                std::cout << std::setw(11) << f[k].verdict << std::setw(9) << f[k].nodes;
            }
            std::cout << (adds ? "yes" : "no") << std::endl;
            if (adds) {
                missed.push_back(std::string("monitor ") + names[p] +
                                 ": sleep sets add nodes or no verdict");
            }
        }
    }
    if (families.find("shapes") != std::string::npos) {
        struct Shape {
            const char* name;
            std::string (*model)(int);
            int sizes[3];
        };
        const Shape shapes[] = {{"internal", internal_shape, {1250, 5000, 20000}},
                                {"wide", wide_shape, {500, 2000, 8000}},
                                {"many", many_shape, {1000, 4000, 16000}}};
        std::cout << "\n"
                  << std::setw(10) << "shape" << std::setw(12) << "program" << std::setw(9) << "n"
                  << std::setw(11) << "verdict" << std::setw(10) << "CPU-s" << std::setw(12)
                  << "output B" << std::setw(10) << "x CPU"
                  << "x output" << std::endl;
        for (const Shape& shape : shapes) {
            Figures best[2][3];
            for (int i = 0; i < 3; ++i) {
                const std::string file =
                    directory + "/" + shape.name + "_" + std::to_string(shape.sizes[i]) + ".bip";
                std::ofstream(file) << shape.model(shape.sizes[i]);
                for (int p = 0; p < 2; ++p) {
                    // The best of three runs: small figures are noisy.
                    for (int run = 0; run < 3; ++run) {
                        const Figures f = run_program(paths[p], "", time_limit, file);
                        if (run == 0 || (f.decided() && f.cpu() < best[p][i].cpu())) {
                            best[p][i] = f;
                        }
                    }
                }
            }
            for (int p = 0; p < 2; ++p) {
                for (int i = 0; i < 3; ++i) {
                    const Figures& f = best[p][i];
                    std::string growth = "-";
                    std::string output_growth = "-";
                    if (i > 0) {
                        const Figures& before = best[p][i - 1];
                        // Ten milliseconds is the clock's step.
                        const double cpu = std::max(f.cpu(), 0.01) / std::max(before.cpu(), 0.01);
                        const double bytes =
                            static_cast<double>(f.output_bytes) /
                            static_cast<double>(std::max(1LL, before.output_bytes));
                        growth = fixed(cpu, 2);
                        output_growth = fixed(bytes, 2);
                        const std::string what = std::string(shape.name) + " " +
                                                 std::to_string(shape.sizes[i - 1]) + " to " +
                                                 std::to_string(shape.sizes[i]) + " " + names[p];
                        if (cpu > 5.5) {
                            missed.push_back(what + ": CPU grows x" + growth);
                        }
                        if (bytes > 5.5) {
                            missed.push_back(what + ": output grows x" + output_growth);
                        }
                    }
                    if (!f.decided()) {
                        missed.push_back(std::string(shape.name) + " " +
                                         std::to_string(shape.sizes[i]) + " " + names[p] + ": " +
                                         f.verdict);
                    }
                    std::cout << std::setw(10) << shape.name << std::setw(12) << names[p]
                              << std::setw(9) << shape.sizes[i] << std::setw(11) << f.verdict
                              << std::setw(10) << fixed(f.cpu(), 2) << std::setw(12)
                              << f.output_bytes << std::setw(10) << growth << output_growth
                              << std::endl;
                }
            }
        }
    }
    if (families.find("memory") != std::string::npos) {
        const std::string file = directory + "/memory_philosophers_10.bip";
        std::ofstream(file) << philosophers(10, true);
        Figures f[2];
        for (int p = 0; p < 2; ++p) {
            f[p] = run_program(paths[p], "", time_limit, file);
        }
        const double ratio =
            static_cast<double>(f[0].peak_kb) / static_cast<double>(std::max(1L, f[1].peak_kb));
        std::cout << "\nmemory, philosophers 10 safe, no reduction:" << std::endl;
        for (int p = 0; p < 2; ++p) {
            std::cout << "  " << std::setw(12) << names[p] << std::setw(11) << f[p].verdict
                      << std::setw(10) << f[p].nodes << " nodes " << std::setw(8)
                      << fixed(f[p].cpu(), 2) << " CPU-s " << std::setw(10) << f[p].peak_kb
                      << " KB peak" << std::endl;
        }
        std::cout << "  orvanth4bip over tarnwick2: x" << fixed(ratio, 2) << std::endl;
        if (!f[0].decided() || !f[1].decided() || ratio > 3.0) {
            missed.push_back("memory: orvanth4bip x" + fixed(ratio, 2) +
                             " tarnwick2's peak memory on philosophers 10, or no verdict");
        }
    }
    std::cout << "\ngoals " << (missed.empty() ? "met" : "missed") << std::endl;
    for (const std::string& line : missed) {
        std::cout << "  " << line << std::endl;
    }
    return missed.empty() ? 0 : 1;
}

// The explorer's verdict, states, CPU seconds and peak memory on a model.
struct Explored {
    std::string verdict = "-";
    std::string states = "-";
    double seconds = -1.0;
    long peak_kb = 0;
};

Explored explore(const std::string& explorer, const std::string& file, long state_limit) {
    Explored explored;
    const std::string output = file + ".explored";
    const bench::ProcessRun process = bench::run_into(
        {explorer, "--state_limit=" + std::to_string(state_limit), file}, output, 0, 8192);
    std::ifstream in(output, std::ios::binary);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(output.c_str());
    explored.seconds = process.seconds;
    explored.peak_kb = process.peak_kb;
    if (process.status != 0) {
        explored.verdict = "status " + std::to_string(process.status);
        return explored;
    }
    explored.verdict = out.substr(0, out.find('\n'));
    const std::string::size_type at = out.find("states: ");
    if (at != std::string::npos) {
        explored.states = out.substr(at + 8, out.find_first_of(" \n", at + 8) - at - 8);
    }
    return explored;
}

// The --growth table and its goals; the status is 0 when every goal is met. Shapes:
// - independent: `independent_components` at N = 100, 200, 400 (no reduction);
// - data: `data_variables` at N = 1000 to 16000 (no reduction);
// - monitor14: the model of dining philosophers with a deadlock monitor for 14 (the last one
//   taking its forks in the other order; safe), under --enable_POR.
// Each program run is bounded to 8 GB of address space. Goals: on independent, both programs
// decide every size, their trees grow at most x2.2 per doubling and the first program's tree is
// at most 3 times the second's; on data, both decide every size, CPU grows at most x3 and peak
// memory at most x2.5 per doubling (the best of three runs); on monitor14, both say "Safe."
// within 60 CPU seconds and 4 GB.
int growth_summary(const std::string& families, double time_limit, const std::string& directory,
                   const std::string& explorer, const std::string& orvanth4bip,
                   const std::string& tarnwick2) {
    const std::string paths[2] = {orvanth4bip, tarnwick2};
    const char* const names[2] = {"orvanth4bip", "tarnwick2"};
    const long address_space_mb = 8192;
    std::vector<std::string> missed;
    std::cout << std::left << std::setw(12) << "shape" << std::setw(8) << "N" << std::setw(12)
              << "program" << std::setw(22) << "verdict" << std::setw(10) << "nodes"
              << std::setw(10) << "CPU-s"
              << "peak KB" << std::endl;
    const auto row = [&](const std::string& shape, int n, const std::string& program,
                         const std::string& verdict, const std::string& nodes, double seconds,
                         long peak_kb) {
        std::cout << std::setw(12) << shape << std::setw(8) << n << std::setw(12) << program
                  << std::setw(22) << verdict << std::setw(10) << nodes << std::setw(10)
                  << fixed(seconds, 2) << peak_kb << std::endl;
    };
    const auto explorer_row = [&](const std::string& shape, int n, const std::string& file,
                                  long state_limit) {
        if (explorer.empty()) {
            return;
        }
        const Explored explored = explore(explorer, file, state_limit);
        row(shape, n, "explorer", explored.verdict, explored.states, explored.seconds,
            explored.peak_kb);
    };
    struct Series {
        const char* name;
        std::string (*model)(int);
        std::vector<int> sizes;
        int runs;
        // The explorer's state bound: its table grows with the bound, and these models have
        // hundreds of components.
        long state_limit;
    };
    const Series series[] = {
        {"independent", tarnwick::testing::independent_components, {100, 200, 400}, 1, 100000},
        {"data", data_variables, {1000, 2000, 4000, 8000, 16000}, 3, 100000}};
    for (const Series& shape : series) {
        if (families.find(shape.name) == std::string::npos) {
            continue;
        }
        std::vector<Figures> best[2];
        for (const int n : shape.sizes) {
            const std::string file =
                directory + "/" + shape.name + "_" + std::to_string(n) + ".bip";
            std::ofstream(file) << shape.model(n);
            for (int p = 0; p < 2; ++p) {
                Figures chosen;
                for (int run = 0; run < shape.runs; ++run) {
                    const Figures f = run_program(paths[p], "", time_limit, file, address_space_mb);
                    if (run == 0 || (f.decided() && f.cpu() < chosen.cpu())) {
                        chosen = f;
                    }
                }
                best[p].push_back(chosen);
                row(shape.name, n, names[p], chosen.verdict, chosen.nodes, chosen.cpu(),
                    chosen.peak_kb);
                if (!chosen.decided()) {
                    missed.push_back(std::string(shape.name) + " " + std::to_string(n) + " " +
                                     names[p] + ": " + chosen.verdict);
                }
            }
            explorer_row(shape.name, n, file, shape.state_limit);
        }
        for (std::size_t i = 0; i < shape.sizes.size(); ++i) {
            const std::string what =
                std::string(shape.name) + " " + std::to_string(shape.sizes[i]) + " ";
            for (int p = 0; p < 2; ++p) {
                const Figures& f = best[p][i];
                if (std::string(shape.name) == "independent") {
                    if (i > 0 && f.node_count() > 2.2 * best[p][i - 1].node_count()) {
                        missed.push_back(what + names[p] + ": the tree grows x" +
                                         fixed(static_cast<double>(f.node_count()) /
                                                   static_cast<double>(best[p][i - 1].node_count()),
                                               2));
                    }
                    if (p == 0 && f.node_count() > 3 * best[1][i].node_count()) {
                        missed.push_back(what + "orvanth4bip over 3 times tarnwick2's nodes");
                    }
                } else if (i > 0) {
                    // Five hundredths of a second is noise at the smallest sizes.
                    const double cpu =
                        std::max(f.cpu(), 0.05) / std::max(best[p][i - 1].cpu(), 0.05);
                    const double memory = static_cast<double>(f.peak_kb) /
                                          static_cast<double>(std::max(1L, best[p][i - 1].peak_kb));
                    if (cpu > 3.0) {
                        missed.push_back(what + names[p] + ": CPU grows x" + fixed(cpu, 2));
                    }
                    if (memory > 2.5) {
                        missed.push_back(what + names[p] + ": memory grows x" + fixed(memory, 2));
                    }
                }
            }
        }
    }
    if (families.find("monitor14") != std::string::npos) {
        const std::string file = BIP_BENCH_DATA "/philo_14_asym.bip";
        for (int p = 0; p < 2; ++p) {
            const Figures f =
                run_program(paths[p], "--enable_POR", time_limit, file, address_space_mb);
            row("monitor14", 14, names[p], f.verdict, f.nodes, f.cpu(), f.peak_kb);
            if (f.verdict != "Safe." || f.cpu() > 60.0 || f.peak_kb > 4L * 1024 * 1024) {
                missed.push_back(std::string("monitor14 ") + names[p] + ": " + f.verdict + " in " +
                                 fixed(f.cpu(), 2) + " CPU-s and " + std::to_string(f.peak_kb) +
                                 " KB");
            }
        }
        explorer_row("monitor14", 14, file, 10000000);
    }
    std::cout << "\ngoals " << (missed.empty() ? "met" : "missed") << std::endl;
    for (const std::string& line : missed) {
        std::cout << "  " << line << std::endl;
    }
    return missed.empty() ? 0 : 1;
}

// The --limits table and its goals; the status is 0 when every goal is met.
int limits_summary(const std::string& families, const std::vector<int>& sizes,
                   const std::vector<int>& limits, const std::string& directory,
                   const std::string& orvanth4bip, const std::string& tarnwick2) {
    struct Model {
        std::string label;
        std::string file;
    };
    std::vector<Model> models;
    for (const std::string family : {"philosophers", "ring", "prodcons", "counters", "pairs"}) {
        if (families.find(family) == std::string::npos) {
            continue;
        }
        for (const int n : sizes.empty() ? default_sizes(family) : sizes) {
            for (const bool safe : {true, false}) {
                const std::string label =
                    family + " " + std::to_string(n) + (safe ? " safe" : " unsafe");
                const std::string file = directory + "/" + family + "_" + std::to_string(n) +
                                         (safe ? "_safe" : "_unsafe") + ".bip";
                std::ofstream(file) << family_model(family, n, safe);
                models.push_back({label, file});
            }
        }
    }
    if (families.find("asymmetric") != std::string::npos) {
        for (const int n : sizes.empty() ? std::vector<int>{10, 14} : sizes) {
            const std::string file = directory + "/asymmetric_" + std::to_string(n) + ".bip";
            std::ofstream(file) << asymmetric_monitor(n);
            models.push_back({"asymmetric " + std::to_string(n) + " safe", file});
        }
    }
    if (families.find("repro") != std::string::npos) {
        models.push_back(
            {"overrun_refinement", std::string(BIP_REPRO_DATA) + "/overrun_refinement.bip"});
    }
    const std::string paths[2] = {orvanth4bip, tarnwick2};
    const char* const names[2] = {"orvanth4bip", "tarnwick2"};
    const char* const settings[3] = {"", "--abstraction_type=Hybrid",
                                     "--enable_POR --enable_sleep_set"};
    std::cout << std::left << std::setw(26) << "model" << std::setw(12) << "program"
              << std::setw(32) << "options" << std::setw(7) << "limit" << std::setw(11) << "verdict"
              << std::setw(9) << "CPU-s"
              << "over limit\n";
    std::vector<std::string> missed;
    int runs = 0;
    for (const Model& model : models) {
        for (int p = 0; p < 2; ++p) {
            for (const char* setting : settings) {
                for (const int limit : limits) {
                    std::vector<std::string> command{paths[p], "--verbosity_level=-2",
                                                     "--time_limit=" + std::to_string(limit)};
                    std::istringstream words(setting);
                    for (std::string word; words >> word;) {
                        command.push_back(word);
                    }
                    command.push_back(model.file);
                    const std::string output = directory + "/limits.out";
                    // Killed far beyond the limit, should it not hold.
                    const bench::ProcessRun process = bench::run_into(command, output, limit + 60);
                    std::ifstream in(output, std::ios::binary);
                    const std::string out((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
                    std::remove(output.c_str());
                    ++runs;
                    std::string verdict = figure(out, "Status");
                    if (process.signal != 0) {
                        verdict = "signal " + std::to_string(process.signal);
                    } else if (process.status != 0) {
                        verdict = "status " + std::to_string(process.status);
                    }
                    const double over = process.seconds - limit;
                    std::cout << std::setw(26) << model.label << std::setw(12) << names[p]
                              << std::setw(32) << (*setting == '\0' ? "none" : setting)
                              << std::setw(7) << limit << std::setw(11) << verdict << std::setw(9)
                              << fixed(process.seconds, 2) << fixed(over, 2) << std::endl;
                    const std::string what = model.label + " " + names[p] + " " + setting +
                                             " --time_limit=" + std::to_string(limit);
                    if (process.signal != 0 || process.status != 0) {
                        missed.push_back(what + ": " + verdict);
                    }
                    if (over > 1.0) {
                        missed.push_back(what + ": " + fixed(process.seconds, 2) + " CPU-s");
                    }
                }
            }
        }
    }
    std::cout << "\n"
              << runs << " runs; goals " << (missed.empty() ? "met" : "missed")
              << " (status 0, no signal, within the limit plus 1 CPU-s)" << std::endl;
    for (const std::string& line : missed) {
        std::cout << "  " << line << std::endl;
    }
    return missed.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    double time_limit = 60.0;
    std::vector<int> sizes;
    std::string families = "philosophers,ring,prodcons,counters,pairs";
    std::string explorer;
    std::string keep;
    bool por = false;
    bool growth = false;
    bool limits = false;
    std::vector<int> time_limits = {5, 10};
    bool families_given = false;
    std::string orvanth4bip = ORVANTH4BIP_PATH;
    std::string tarnwick2 = TARNWICK2_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&argument](const std::string& prefix) {
            return argument.rfind(prefix, 0) == 0 ? argument.substr(prefix.size()) : std::string();
        };
        if (!value("--time_limit=").empty()) {
            time_limit = std::atof(value("--time_limit=").c_str());
        } else if (!value("--sizes=").empty()) {
            sizes = parse_sizes(value("--sizes="));
        } else if (!value("--families=").empty()) {
            families = value("--families=");
            families_given = true;
        } else if (argument == "--por") {
            por = true;
        } else if (argument == "--growth") {
            growth = true;
        } else if (!value("--orvanth4bip=").empty()) {
            orvanth4bip = value("--orvanth4bip=");
        } else if (!value("--tarnwick2=").empty()) {
            tarnwick2 = value("--tarnwick2=");
        } else if (argument == "--limits") {
            limits = true;
        } else if (!value("--time_limits=").empty()) {
            time_limits = parse_sizes(value("--time_limits="));
        } else if (!value("--explorer=").empty()) {
            explorer = value("--explorer=");
        } else if (!value("--keep=").empty()) {
            keep = value("--keep=");
        } else {
            std::cerr << "usage: bip_families_bench [--time_limit=S] [--sizes=2,3,...] "
                         "[--families=philosophers,ring,prodcons,counters,pairs] "
                         "[--explorer=PATH] [--keep=DIR] [--por | --growth | --limits "
                         "[--time_limits=5,10,...]] [--orvanth4bip=PATH] [--tarnwick2=PATH]\n";
            return 255;
        }
    }
    std::string directory = keep;
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
    } else {
        char name[] = "/tmp/bip_families_XXXXXX";
        if (mkdtemp(name) == nullptr) {
            std::cerr << "bip_families_bench: no temporary directory\n";
            return 255;
        }
        directory = name;
    }
    if (growth) {
        return growth_summary(families_given ? families : "independent,data,monitor14", time_limit,
                              directory, explorer, orvanth4bip, tarnwick2);
    }
    if (limits) {
        return limits_summary(families_given
                                  ? families
                                  : "philosophers,ring,prodcons,counters,pairs,asymmetric,repro",
                              sizes, time_limits, directory, orvanth4bip, tarnwick2);
    }
    if (por) {
        return por_summary(families_given ? families
                                          : "philosophers,ring,counters,monitor,shapes,memory",
                           sizes, time_limit, directory, orvanth4bip, tarnwick2);
    }

    struct Program {
        std::string name;
        std::string path;
        std::vector<std::string> reductions;
    };
    const std::vector<Program> programs = {
        {"orvanth4bip",
         orvanth4bip,
         {"", "--enable_POR", "--enable_sleep_set", "--enable_POR --enable_sleep_set"}},
        {"tarnwick2",
         tarnwick2,
         {"", "--enable_POR", "--enable_sleep_set", "--enable_POR --enable_sleep_set"}},
    };

    std::cout << std::left << std::setw(13) << "family" << std::setw(4) << "N" << std::setw(8)
              << "target" << std::setw(11) << "states" << std::setw(12) << "program"
              << std::setw(32) << "reduction" << std::setw(11) << "verdict" << std::setw(10)
              << "ART size" << std::setw(10) << "created"
              << "time (s)\n";
    for (const std::string family : {"philosophers", "ring", "prodcons", "counters", "pairs"}) {
        if (families.find(family) == std::string::npos) {
            continue;
        }
        for (const int n : sizes.empty() ? default_sizes(family) : sizes) {
            for (const bool safe : {true, false}) {
                const std::string model = family_model(family, n, safe);
                const std::string file = directory + "/" + family + "_" + std::to_string(n) +
                                         (safe ? "_safe" : "_unsafe") + ".bip";
                std::ofstream(file) << model;
                std::string states = "-";
                if (!explorer.empty()) {
                    const Outcome explored = run(shell_quoted(explorer) +
                                                 " --state_limit=10000000 " + shell_quoted(file));
                    const std::string::size_type at = explored.out.find("states: ");
                    if (at != std::string::npos) {
                        const std::string::size_type from = at + 8;
                        states = explored.out.substr(from, explored.out.find_first_of(" \n", from) -
                                                               from);
                        if (explored.out.find("state limit exceeded") != std::string::npos) {
                            states = ">" + states;
                        }
                    }
                }
                for (const Program& program : programs) {
                    for (const std::string& reduction : program.reductions) {
                        const Outcome outcome =
                            run(shell_quoted(program.path) +
                                " --verbosity_level=-2 --time_limit=" + std::to_string(time_limit) +
                                " " + reduction + " " + shell_quoted(file));
                        std::cout << std::setw(13) << family << std::setw(4) << n << std::setw(8)
                                  << (safe ? "safe" : "unsafe") << std::setw(11) << states
                                  << std::setw(12) << program.name << std::setw(32)
                                  << (reduction.empty() ? "none" : reduction) << std::setw(11)
                                  << (outcome.status == 0
                                          ? figure(outcome.out, "Status")
                                          : "status " + std::to_string(outcome.status))
                                  << std::setw(10) << figure(outcome.out, "ART size")
                                  << std::setw(10)
                                  << figure(outcome.out, "Total number of nodes being created")
                                  << analysis_time(outcome.out) << std::endl;
                    }
                }
            }
        }
    }
    return 0;
}
