// Checks of model families with the library's tool, three beside the peer C BDD library: the
// chain of K counters modulo 3 (an input picks a counter; counter i steps only while counter i-1
// is 0), checked with `brannoc -r`; the same chain written with a module per counter, checked for
// two invariants and AG EF of all counters at 0 (ctl); and the ring of N cells with N/2 tokens
// (an input picks a cell whose token moves on), checked for its three invariants. The peer
// computes the same reachable states with a disjunctive partition by the input's values, each
// part quantifying only the variables its value changes, and checks the same invariants; for AG
// EF it takes the backward fixpoint EF z with preimages over the same partition, then EF of its
// complement, and looks for an initial state there. Each row gives both processor times (the
// tool's whole run; the peer's from start-up to shut-down), their ratio, and whether the
// diameters, state counts and verdicts agree.
// Four more families have no peer; each row gives the tool's time at n and at 4n and their
// ratio, each time the least of three runs: a counterexample over N free Boolean variables
// (trace), N module instances with a CTL property (instances), one variable over N symbolic values
// with -dcx (enum), and a counter over 0..N with -dcx (range).
//   reach_families_bench [chain|ctl|ring|trace|instances|enum|range|all [size ...]]
#include "bench/bench_process.h"
#include "bench/peer_bdd.h"
#include "bench/smv_bench_models.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double process_seconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// What a run found: the number of reachable layers, the reachable states, the verdicts in order.
struct Outcome {
    double seconds = 0;
    int diameter = -1;
    double states = -1;
    std::string verdicts;
    bool ok = false;
};

// The peer's transition relation: one part per value of the input, each a relation over the
// current and next bits of the variables that value changes (and the bits it reads), with the
// cube of the current bits it changes and their renaming from next to current.
struct PeerPart {
    int relation;
    int changed;
    bddPair* back;
};

// Breadth-first reachability from init; the frames of the unchanged variables stay implicit.
int peer_reach(int init, const std::vector<PeerPart>& parts, int* layers) {
    int reached = bdd_addref(init);
    int frontier = bdd_addref(init);
    *layers = 1;
    while (frontier != bdd_false()) {
        int image = bdd_addref(bdd_false());
        for (const PeerPart& part : parts) {
            int moved = bdd_addref(bdd_appex(frontier, part.relation, 0, part.changed));
            int renamed = bdd_addref(bdd_replace(moved, part.back));
            bdd_delref(moved);
            int both = bdd_addref(bdd_or(image, renamed));
            bdd_delref(renamed);
            bdd_delref(image);
            image = both;
        }
        int grown = bdd_addref(bdd_or(reached, image));
        bdd_delref(image);
        bdd_delref(frontier);
        frontier = bdd_addref(bdd_and(grown, bdd_not(reached)));
        bdd_delref(reached);
        reached = grown;
        if (frontier != bdd_false()) {
            ++*layers;
        }
    }
    bdd_delref(frontier);
    return reached;
}

void peer_start(int variables) {
    bdd_init(2000000, 500000);
    bdd_gbc_hook(nullptr);
    bdd_setcacheratio(4);
    bdd_setvarnum(variables);
    bdd_disable_reorder();
}

int literal(int var, bool value) {
    return value ? bdd_ithvar(var) : bdd_nithvar(var);
}

// Counter i has bits 4i (high) and 4i + 2 (low), each followed by its next-state bit; its values
// 0, 1, 2 are the codes 00, 01, 10.
Outcome peer_chain(int k) {
    Outcome result;
    double start = process_seconds();
    peer_start(4 * k);
    auto value = [](int i, int v, int next) {
        int high = literal(4 * i + next, (v & 2) != 0);
        int low = literal(4 * i + 2 + next, (v & 1) != 0);
        return bdd_addref(bdd_and(high, low));
    };
    std::vector<PeerPart> parts;
    int all_bits = bdd_true();
    int init = bdd_true();
    for (int i = 0; i < k; ++i) {
        int step = bdd_false();
        for (int v = 0; v < 3; ++v) {
            step = bdd_addref(bdd_or(step, bdd_and(value(i, v, 0), value(i, (v + 1) % 3, 1))));
        }
        if (i > 0) {
            step = bdd_addref(bdd_and(step, value(i - 1, 0, 0)));
        }
        int bits[2] = {4 * i, 4 * i + 2};
        PeerPart part{step, bdd_addref(bdd_makeset(bits, 2)), bdd_newpair()};
        bdd_setpair(part.back, 4 * i + 1, 4 * i);
        bdd_setpair(part.back, 4 * i + 3, 4 * i + 2);
        parts.push_back(part);
        all_bits = bdd_addref(bdd_and(all_bits, bdd_makeset(bits, 2)));
        init = bdd_addref(bdd_and(init, value(i, 0, 0)));
    }
    int reached = peer_reach(init, parts, &result.diameter);
    result.states = bdd_satcountset(reached, all_bits);
    // INVARSPEC c0 < 3: no reachable state has the unused code of c0.
    result.verdicts = bdd_and(reached, value(0, 3, 0)) == bdd_false() ? "T" : "F";
    for (const PeerPart& part : parts) {
        bdd_freepair(part.back);
    }
    bdd_done();
    result.seconds = process_seconds() - start;
    result.ok = true;
    return result;
}

// The preimage of the set under the parts: each part renames the bits it changes to their next
// bits (forward) and quantifies them out of its relation.
int peer_preimage(int set, const std::vector<PeerPart>& parts, const std::vector<bddPair*>& forward,
                  const std::vector<int>& next_bits) {
    int image = bdd_addref(bdd_false());
    for (size_t i = 0; i < parts.size(); ++i) {
        int renamed = bdd_addref(bdd_replace(set, forward[i]));
        int before = bdd_addref(bdd_appex(renamed, parts[i].relation, 0, next_bits[i]));
        bdd_delref(renamed);
        int both = bdd_addref(bdd_or(image, before));
        bdd_delref(before);
        bdd_delref(image);
        image = both;
    }
    return image;
}

// EF target: the states from which the target can be reached, a backward fixpoint over frontiers.
int peer_ef(int target, const std::vector<PeerPart>& parts, const std::vector<bddPair*>& forward,
            const std::vector<int>& next_bits) {
    int reached = bdd_addref(target);
    int frontier = bdd_addref(target);
    while (frontier != bdd_false()) {
        int before = peer_preimage(frontier, parts, forward, next_bits);
        int fresh = bdd_addref(bdd_and(before, bdd_not(reached)));
        bdd_delref(before);
        int grown = bdd_addref(bdd_or(reached, fresh));
        bdd_delref(reached);
        reached = grown;
        bdd_delref(frontier);
        frontier = fresh;
    }
    bdd_delref(frontier);
    return reached;
}

// The chain of counters as modules: cell i has bits 4i (lo) and 4i + 2 (hi), each followed by
// its next-state bit; it steps 00 -> lo -> hi -> 00 (and lo hi -> 00) while cell i-1 is 00.
// Verdicts in the tool's order: AG EF all zero, no cell with both bits, not all cells at two.
Outcome peer_ctl_chain(int k) {
    Outcome result;
    double start = process_seconds();
    peer_start(4 * k);
    auto lo = [](int i, int next) { return bdd_ithvar(4 * i + next); };
    auto hi = [](int i, int next) { return bdd_ithvar(4 * i + 2 + next); };
    auto zero = [&](int i) { return bdd_addref(bdd_and(bdd_not(lo(i, 0)), bdd_not(hi(i, 0)))); };
    auto two = [&](int i) { return bdd_addref(bdd_and(bdd_not(lo(i, 0)), hi(i, 0))); };
    std::vector<PeerPart> parts;
    std::vector<bddPair*> forward;
    std::vector<int> next_bits;
    int init = bdd_true();
    for (int i = 0; i < k; ++i) {
        int next_lo = bdd_addref(bdd_biimp(lo(i, 1), zero(i)));
        int next_hi = bdd_addref(bdd_biimp(hi(i, 1), bdd_and(lo(i, 0), bdd_not(hi(i, 0)))));
        int step = bdd_addref(bdd_and(next_lo, next_hi));
        if (i > 0) {
            step = bdd_addref(bdd_and(step, zero(i - 1)));
        }
        int bits[2] = {4 * i, 4 * i + 2};
        int nexts[2] = {4 * i + 1, 4 * i + 3};
        PeerPart part{step, bdd_addref(bdd_makeset(bits, 2)), bdd_newpair()};
        bdd_setpair(part.back, 4 * i + 1, 4 * i);
        bdd_setpair(part.back, 4 * i + 3, 4 * i + 2);
        parts.push_back(part);
        bddPair* ahead = bdd_newpair();
        bdd_setpair(ahead, 4 * i, 4 * i + 1);
        bdd_setpair(ahead, 4 * i + 2, 4 * i + 3);
        forward.push_back(ahead);
        next_bits.push_back(bdd_addref(bdd_makeset(nexts, 2)));
        init = bdd_addref(bdd_and(init, zero(i)));
    }
    int reached = peer_reach(init, parts, &result.diameter);
    int all_zero = bdd_true();
    int all_two = bdd_true();
    int some_both = bdd_false();
    for (int i = 0; i < k; ++i) {
        all_zero = bdd_addref(bdd_and(all_zero, zero(i)));
        all_two = bdd_addref(bdd_and(all_two, two(i)));
        some_both = bdd_addref(bdd_or(some_both, bdd_and(lo(i, 0), hi(i, 0))));
    }
    // AG q is the complement of EF !q.
    int back_home = peer_ef(all_zero, parts, forward, next_bits);
    int stuck = peer_ef(bdd_not(back_home), parts, forward, next_bits);
    result.verdicts = bdd_and(init, stuck) == bdd_false() ? "T" : "F";
    for (int bad : {some_both, all_two}) {
        result.verdicts += bdd_and(reached, bad) == bdd_false() ? "T" : "F";
    }
    result.diameter = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        bdd_freepair(parts[i].back);
        bdd_freepair(forward[i]);
    }
    bdd_done();
    result.seconds = process_seconds() - start;
    result.ok = true;
    return result;
}

// Cell i has bit 2i, followed by its next-state bit.
Outcome peer_ring(int n, int tokens) {
    Outcome result;
    double start = process_seconds();
    peer_start(2 * n);
    std::vector<PeerPart> parts;
    int init = bdd_true();
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        int move = bdd_and(bdd_and(bdd_ithvar(2 * i), bdd_nithvar(2 * j)),
                           bdd_and(bdd_nithvar(2 * i + 1), bdd_ithvar(2 * j + 1)));
        int bits[2] = {2 * i, 2 * j};
        PeerPart part{bdd_addref(move), bdd_addref(bdd_makeset(bits, 2)), bdd_newpair()};
        bdd_setpair(part.back, 2 * i + 1, 2 * i);
        bdd_setpair(part.back, 2 * j + 1, 2 * j);
        parts.push_back(part);
        init = bdd_addref(bdd_and(init, literal(2 * i, i < tokens)));
    }
    int reached = peer_reach(init, parts, &result.diameter);
    int some = bdd_false();
    int every = bdd_true();
    int block = bdd_true();
    for (int i = 0; i < n; ++i) {
        some = bdd_addref(bdd_or(some, bdd_ithvar(2 * i)));
        every = bdd_addref(bdd_and(every, bdd_ithvar(2 * i)));
        if (i <= tokens) {
            block = bdd_addref(bdd_and(block, bdd_ithvar(2 * i)));
        }
    }
    for (int bad : {bdd_not(some), every, block}) {
        result.verdicts += bdd_and(reached, bad) == bdd_false() ? "T" : "F";
    }
    for (const PeerPart& part : parts) {
        bdd_freepair(part.back);
    }
    bdd_done();
    result.seconds = process_seconds() - start;
    result.ok = true;
    return result;
}

// The tool's run on the model text with the options, read back from its output.
// Runs longer than this are stopped and reported as such.
const int TOOL_CPU_LIMIT = 300;

Outcome tool(const std::string& dir, const std::string& name, const std::string& text,
             const std::vector<std::string>& options) {
    Outcome result;
    std::string model = dir + "/" + name + ".smv";
    std::string output = dir + "/" + name + ".out";
    std::ofstream(model) << text;
    std::vector<std::string> command = {BRANNOC_PATH};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(model);
    bench::ProcessRun run = bench::run_into(command, output, TOOL_CPU_LIMIT);
    result.seconds = run.seconds;
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("system diameter: ", 0) == 0) {
            result.diameter = std::atoi(line.c_str() + 17);
        } else if (line.rfind("reachable states: ", 0) == 0) {
            result.states = std::atof(line.c_str() + 18);
        } else if (line.rfind("-- invariant ", 0) == 0 || line.rfind("-- specification ", 0) == 0 ||
                   line.rfind("-- property ", 0) == 0) {
            result.verdicts += line.find(" is true") != std::string::npos ? "T" : "F";
        }
    }
    result.ok = run.status == 0;
    unlink(model.c_str());
    unlink(output.c_str());
    return result;
}

bool same_count(double a, double b) {
    // The tool prints six significant digits.
    return a < 0 || b < 0 || std::fabs(a - b) <= 1e-5 * std::fabs(b);
}

void row(const char* family, int size, const Outcome& ours, const Outcome& peer, double goal,
         const char* goal_text) {
    bool agree = ours.ok && peer.ok && ours.verdicts == peer.verdicts &&
                 (ours.diameter < 0 || ours.diameter == peer.diameter) &&
                 same_count(ours.states, peer.states);
    double ratio = peer.seconds > 0 ? ours.seconds / peer.seconds : 0;
    bool meets = goal_text[0] == 'r' ? ratio <= goal : ours.seconds < goal;
    std::printf("%-6s %4d %10.2f %10.2f %7.2f %6d %-6s %-6s %-6s %s\n", family, size, ours.seconds,
                peer.seconds, ratio, peer.diameter, ours.verdicts.c_str(), agree ? "yes" : "NO",
                meets ? "meets" : "misses", goal_text);
    std::fflush(stdout);
}

// The tool's times at n and 4n, their ratio, and whether both runs gave the expected verdicts.
// A growth row compares two short runs, so each size keeps the least CPU time of three runs, the
// runs of the two sizes taken in turn so that both meet the same load on a shared machine; a run
// that fails or prints other verdicts is the one kept.
// Keeps the faster of the two runs; false, with the new run kept, when it failed or printed other
// verdicts.
bool keep_fastest(Outcome& best, const Outcome& again) {
    if (!again.ok || again.verdicts != best.verdicts) {
        best = again;
        return false;
    }
    if (again.seconds < best.seconds) {
        best = again;
    }
    return true;
}

void growth_row(const std::string& dir, const char* family, int n, std::string (*model)(int),
                const std::vector<std::string>& options, const char* expected) {
    std::string name = std::string(family) + std::to_string(n);
    std::string small_text = model(n);
    std::string large_text = model(4 * n);
    Outcome small = tool(dir, name, small_text, options);
    Outcome large = tool(dir, name + "x4", large_text, options);
    for (int run = 1; run < 3 && small.ok && large.ok; ++run) {
        if (!keep_fastest(small, tool(dir, name, small_text, options)) ||
            !keep_fastest(large, tool(dir, name + "x4", large_text, options))) {
            break;
        }
    }
    bool agree = small.ok && large.ok && small.verdicts == expected && large.verdicts == expected;
    double growth = small.seconds > 0 ? large.seconds / small.seconds : 0;
    bool meets = large.ok && growth <= 5.5;
    std::printf("%-9s %6d %10.2f %10.2f%s %7.2f %-6s %-6s %-6s %s\n", family, n, small.seconds,
                large.seconds, large.ok ? " " : "+", growth, large.verdicts.c_str(),
                agree ? "yes" : "NO", meets ? "meets" : "misses", "cpu(4n) / cpu(n) <= 5.5");
    std::fflush(stdout);
}

bool wanted(const char* chosen, const char* family) {
    return std::strcmp(chosen, "all") == 0 || std::strcmp(chosen, family) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* chosen = argc > 1 ? argv[1] : "all";
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    std::string dir = bench::make_temp_dir("reach_families_bench");
    if (wanted(chosen, "chain") || wanted(chosen, "ctl") || wanted(chosen, "ring")) {
        std::printf("%-6s %4s %10s %10s %7s %6s %-6s %-6s %-6s %s\n", "family", "size", "tool cpu",
                    "peer cpu", "ratio", "diam", "holds", "agree", "goal", "");
    }
    if (wanted(chosen, "chain")) {
        for (int k : sizes.empty() ? std::vector<int>{20, 40, 60, 80} : sizes) {
            std::string name = "chain" + std::to_string(k);
            Outcome ours = tool(dir, name, bench::counter_chain(k), {"-r"});
            row("chain", k, ours, peer_chain(k), 2.0, "ratio <= 2");
        }
    }
    if (wanted(chosen, "ctl")) {
        for (int k : sizes.empty() ? std::vector<int>{20, 40, 60, 80} : sizes) {
            std::string name = "ctl" + std::to_string(k);
            Outcome ours = tool(dir, name, bench::counter_chain_modules(k), {});
            row("ctl", k, ours, peer_ctl_chain(k), 2.0, "ratio <= 2");
        }
    }
    if (wanted(chosen, "ring")) {
        for (int n : sizes.empty() ? std::vector<int>{24, 32, 40, 48} : sizes) {
            std::string name = "ring" + std::to_string(n);
            Outcome ours = tool(dir, name, bench::token_ring_tokens(n, n / 2), {});
            row("ring", n, ours, peer_ring(n, n / 2), 1.2, "ratio <= 1.2");
        }
    }
    struct Growth {
        const char* family;
        std::string (*model)(int);
        std::vector<std::string> options;
        const char* expected;
        std::vector<int> sizes;
    };
    const Growth growths[] = {
        {"trace", bench::wide_counterexample, {}, "F", {500}},
        {"instances", bench::module_instances, {}, "T", {500}},
        {"enum", bench::wide_enumeration, {"-dcx"}, "F", {6250, 25000}},
        {"range", bench::wide_range_counter, {"-dcx"}, "F", {2500, 10000}},
    };
    bool header = false;
    for (const Growth& g : growths) {
        if (!wanted(chosen, g.family)) {
            continue;
        }
        if (!header) {
            std::printf("%-9s %6s %10s %10s  %7s %-6s %-6s %-6s %s\n", "family", "n", "cpu n",
                        "cpu 4n", "growth", "holds", "agree", "goal", "");
            header = true;
        }
        for (int n : sizes.empty() ? g.sizes : sizes) {
            growth_row(dir, g.family, n, g.model, g.options, g.expected);
        }
    }
    rmdir(dir.c_str());
    return 0;
}
