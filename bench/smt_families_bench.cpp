// The generated SMT-LIB 2 families of smt_families.h, each file decided by
// zentrov_smt2, z3 and cvc5 in one run, with a wall-clock cap per run
// (process start included):
//   smt_families_bench [--cap=SECONDS] [--family=NAME] [--zentrov=PROGRAM]
//   smt_families_bench --write=DIR      (writes the files and their list rows.tsv, runs nothing)
// Prints one line per file, the sums of the three programs per size and,
// per family, the sums over all sizes and at the largest size that z3
// decides completely within the cap, with the ratios of zentrov to each
// peer. Answers that differ are marked and make the exit status 1; a missing
// peer is reported and left out.
#include "bench/bench_peer.h"
#include "bench/smt_bench_args.h"
#include "bench/smt_families.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef ZENTROV_SMT2_PATH
// Used when the build doesn't define the macro; --zentrov replaces it at run time.
#define ZENTROV_SMT2_PATH "zentrov_smt2"
#endif

namespace {

using bench::families::LinearShape;

// One script to decide. The name becomes the file name, NAME.smt2, and --write puts the files of
// all families into one directory, so names must be unique across families and not just within
// one.
struct Instance {
    std::string name;
    std::string text;
};

// Instances whose times are added up and reported as one line. The label also goes into most
// instance names.
struct Size {
    std::string label;
    std::vector<Instance> instances;
};

// Sizes must be listed from smallest to largest: main searches them from the back for the largest
// one that z3 decides completely.
struct Family {
    std::string name;
    std::vector<Size> sizes;
};

// f-chains with integer steps, three seeds per size.
void add_function_chains(std::vector<Family>& all) {
    Family f{"uflia-chain", {}};
    for (int n : {40, 50, 80, 120, 160, 320, 640, 1280}) {
        Size s{std::to_string(n), {}};
        for (int seed = 1; seed <= 3; ++seed) {
            // The size label and the seed together make the name, as in chain-40-1.
            s.instances.push_back(Instance{"chain-" + s.label + "-" + std::to_string(seed),
                                           bench::families::function_chain(n, seed)});
        }
        f.sizes.push_back(s);
    }
    all.push_back(f);
}

void add_bounds_on_one(std::vector<Family>& all) {
    Family f{"lia-bounds", {}};
    // This generator takes no seed, so one instance per size is all there is. Size 4000 asserts x
    // > 0 up to x > 3999 and then x < 0.
    for (int n : {4000, 16000}) {
        f.sizes.push_back(
            Size{std::to_string(n),
                 {Instance{"bounds-" + std::to_string(n), bench::families::bounds_on_one(n)}}});
    }
    all.push_back(f);
}

void add_uf_pigeonholes(std::vector<Family>& all) {
    Family f{"uf-pigeonhole", {}};
    // The size is the number of holes, with one pigeon more. At 12 there are 13 pigeons, so 78
    // pairs, each asserted different twice: once for the pigeons and once for their images.
    for (int n = 8; n <= 12; ++n) {
        f.sizes.push_back(
            Size{std::to_string(n),
                 {Instance{"pigeonhole-" + std::to_string(n), bench::families::uf_pigeonhole(n)}}});
    }
    all.push_back(f);
}

// 10 products over 145 periods: 3,045 rows besides the variables' bounds;
// capacities of 130% of the mean demand leave room, 95% do not.
void add_lot_sizing_relaxation(std::vector<Family>& all) {
    // All four scripts share one size, so the family gets no "in all" line, and z3 has to decide
    // all four for the size to count as decided.
    Family f{"lra-lotsizing", {Size{"10x145", {}}}};
    for (int seed = 1; seed <= 2; ++seed) {
        for (int percent : {130, 95}) {
            f.sizes[0].instances.push_back(
                Instance{"lotsizing-" + std::to_string(seed) + "-" + std::to_string(percent),
                         bench::families::lot_sizing_relaxation(10, 145, percent, seed)});
        }
    }
    all.push_back(f);
}

// Comparisons over integers in -20..20, sixteen seeds per size.
void add_box_comparisons(std::vector<Family>& all) {
    Family f{"lia-box", {}};
    // Only the first entry names std::pair: the element type of the list is deduced from it, and
    // the bare braces after it are converted to that type.
    for (const auto& [vars, assertions] : {std::pair{20, 40}, {25, 50}, {30, 60}}) {
        Size s{std::to_string(vars) + "x" + std::to_string(assertions), {}};
        for (int seed = 1; seed <= 16; ++seed) {
            s.instances.push_back(
                Instance{"box-" + s.label + "-" + std::to_string(seed),
                         bench::families::random_box_comparisons(
                             vars, assertions, static_cast<std::uint64_t>(seed))});
        }
        f.sizes.push_back(s);
    }
    all.push_back(f);
}

// The chains through the preprocessor: implications over Booleans, at the top level and inside
// one (push 1), and successors over integers, with and without the first value; sizes doubling, so
// that the sums show the growth.
void add_chains(std::vector<Family>& all) {
    Family implications{"uf-implication-chain", {}};
    Family pushed{"uf-implication-chain-push", {}};
    Family successors{"lia-successor-chain", {}};
    Family unanchored{"lia-successor-chain-unanchored", {}};
    // All four families use the same n at each step, so their sums can be compared size by size.
    // An implication chain of n has n Booleans and n - 1 implications.
    for (int n : {2000, 4000, 8000, 16000}) {
        const std::string size = std::to_string(n);
        implications.sizes.push_back(
            Size{size,
                 {Instance{"implications-" + size, bench::families::implication_chain(n, false)}}});
        // The text of these scripts contains "(push", which is what main looks for when it decides
        // whether cvc5 gets its extra option.
        pushed.sizes.push_back(Size{
            size,
            {Instance{"implications-push-" + size, bench::families::implication_chain(n, true)}}});
        successors.sizes.push_back(
            Size{size, {Instance{"successors-" + size, bench::families::successor_chain(n)}}});
        unanchored.sizes.push_back(
            Size{size,
                 {Instance{"unanchored-" + size, bench::families::unanchored_successor_chain(n)}}});
    }
    all.push_back(implications);
    all.push_back(pushed);
    all.push_back(successors);
    all.push_back(unanchored);
}

// Builds the text of every script up front, before any family filter applies. The order of the
// pushes here is the order of the report and of the written rows.
std::vector<Family> make_families() {
    std::vector<Family> all;
    // The five depths are summed as a single size. Each diamond can be passed on two sides, so
    // depth 30 has 2^30 combinations of sides, about a billion, against 4096 at depth 12.
    Family diamonds{"uf-diamonds", {Size{"12-30", {}}}};
    for (int depth : {12, 16, 20, 24, 30}) {
        diamonds.sizes[0].instances.push_back(
            Instance{"diamonds-" + std::to_string(depth), bench::families::diamonds(depth)});
    }
    all.push_back(diamonds);

    // Integers in [-10, 10]; reals in the same box with a disjunction in one
    // constraint of three.
    const struct {
        const char* family;
        bool integer;
        // A constraint becomes a disjunction when a draw below this number gives 0, so 4 means
        // about one in four.
        int disjunct;
        // Pairs of variable count and constraint count.
        std::vector<std::pair<int, int>> sizes;
        int seeds;
    } linear[] = {
        {"lia-random", true, 4, {{20, 40}, {30, 60}}, 8},
        {"lra-random", false, 3, {{30, 60}, {60, 150}}, 4},
    };
    for (const auto& l : linear) {
        Family f{l.family, {}};
        for (const auto& [vars, constraints] : l.sizes) {
            // Filled by position, so it depends on the field order of LinearShape: 3 terms per
            // inequality, coefficients in -9..9, box -10..10, spread 5. The constant is moved by
            // -5..5 from the sum's value at the hidden point, and 6 of these 11 offsets (0 to 5)
            // leave that point satisfying the inequality.
            const LinearShape shape{l.integer, vars, constraints, 3, 9, 10, 5, l.disjunct};
            Size s{std::to_string(vars) + "x" + std::to_string(constraints), {}};
            for (int seed = 1; seed <= l.seeds; ++seed) {
                s.instances.push_back(
                    Instance{std::string(l.family) + "-" + s.label + "-" + std::to_string(seed),
                             bench::families::random_linear(shape, seed)});
            }
            f.sizes.push_back(s);
        }
        all.push_back(f);
    }

    Family shop{"idl-jobshop", {}};
    Size s{"8x6", {}};
    // Odd seeds get 105 and even ones 110. job_shop divides as integers and so rounds down: a
    // lower bound of 45 gives a makespan of 47 at 105 and 49 at 110.
    for (int seed = 1; seed <= 8; ++seed) {
        // A makespan 5% or 10% over the lower bound: some fit, some not.
        const int slack = seed % 2 ? 105 : 110;
        s.instances.push_back(Instance{"jobshop-8x6-" + std::to_string(seed),
                                       bench::families::job_shop(8, 6, slack, seed)});
    }
    shop.sizes.push_back(s);
    all.push_back(shop);
    add_function_chains(all);
    add_bounds_on_one(all);
    add_uf_pigeonholes(all);
    add_lot_sizing_relaxation(all);
    add_box_comparisons(all);
    add_chains(all);
    return all;
}

// Any other answer, including the empty one of a program that wasn't run, counts as undecided.
bool decided(const bench::ProgramRun& r) {
    return r.answer == "sat" || r.answer == "unsat";
}

// An empty path means the program is absent. Position matters: main and print_sums take index 0 as
// zentrov, and main takes 1 as z3 and 2 as cvc5.
struct Program {
    const char* name;
    std::string path;
};

// Formats one table cell: "unsat 0.42" for a finished run, "? >10.00" for one stopped without an
// answer, "-" for a program that is absent.
std::string cell(const bench::ProgramRun& r, bool ran) {
    if (!ran) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %s%.2f", r.answer.empty() ? "?" : r.answer.c_str(),
                  r.stopped ? ">" : "", r.seconds);
    return text;
}

// The sums of one size and the ratios of zentrov to each peer that ran.
void print_sums(const std::string& what, const std::vector<double>& sum,
                const std::vector<Program>& programs) {
    // The line is left without a newline, because callers may append a remark before ending it.
    std::printf("%s: zentrov %.2f s", what.c_str(), sum[0]);
    for (std::size_t k = 1; k < programs.size(); ++k) {
        if (!programs[k].path.empty()) {
            std::printf(", %s %.2f s", programs[k].name, sum[k]);
        }
    }
    for (std::size_t k = 1; k < programs.size(); ++k) {
        // A sum of 0 is skipped, as it can't be a divisor.
        if (!programs[k].path.empty() && sum[k] > 0) {
            std::printf("%s zentrov/%s %.2f", k == 1 ? ";" : ",", programs[k].name,
                        sum[0] / sum[k]);
        }
    }
    // Here -1 stands for no peer yet. The best peer is the one with the smallest sum, not the
    // fastest on each instance: sums of 3.0 for zentrov, 2.0 for z3 and 4.0 for cvc5 give ratios
    // of 1.50 and 0.75, and 1.50 to the best peer.
    double best = -1;
    for (std::size_t k = 1; k < programs.size(); ++k) {
        if (!programs[k].path.empty() && sum[k] > 0 && (best < 0 || sum[k] < best)) {
            best = sum[k];
        }
    }
    if (best > 0) {
        std::printf(", zentrov/best peer %.2f", sum[0] / best);
    }
}

} // namespace

// Exit status 2 means bad arguments or a failed file operation, 1 means that some answers differ,
// and 0 covers the rest, undecided runs included.
int main(int argc, char** argv) {
    bench::SmtBenchArgs args;
    if (!bench::parse_smt_bench_args(argc, argv, "smt_families_bench", args)) {
        return 2;
    }
    const double cap = args.cap;
    const std::string& only = args.family;
    const std::string& write_dir = args.write_dir;
    std::vector<Program> programs = {{"zentrov", ZENTROV_SMT2_PATH},
                                     {"z3", bench::find_program("z3")},
                                     {"cvc5", bench::find_program("cvc5")}};
    if (!args.zentrov.empty()) {
        programs[0].path = args.zentrov;
    }
    const std::vector<Family> families = make_families();

    // Writing mode returns before any solver is started. It goes through all families without
    // looking at the family filter.
    if (!write_dir.empty()) {
        if (!bench::start_rows(write_dir)) {
            std::perror(write_dir.c_str());
            return 2;
        }
        for (const Family& f : families) {
            for (const Size& s : f.sizes) {
                for (const Instance& in : s.instances) {
                    const std::string path = write_dir + "/" + in.name + ".smt2";
                    // The row is appended only once its script has been written, so the list
                    // doesn't name a script whose writing failed.
                    if (!bench::write_script(path, in.text) ||
                        !bench::append_row(
                            write_dir, {f.name + "/" + in.name, "smt2", path, "", "", "smt", 0})) {
                        std::perror(path.c_str());
                        return 2;
                    }
                }
            }
        }
        return 0;
    }

    for (const Program& p : programs) {
        if (p.path.empty()) {
            std::printf("%s not found (install the Debian package %s): left out\n", p.name, p.name);
        }
    }
    // mkdtemp replaces the X's in place, so this has to be a writable array, and dir points into
    // it.
    char dir_template[] = "/tmp/smt_families_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) {
        std::perror("mkdtemp");
        return 2;
    }
    std::printf("cap %.0f s per run, wall seconds with process start; > marks a run stopped at "
                "the cap\n",
                cap);
    std::printf("%-26s %-16s %-16s %-16s\n", "instance", "zentrov", "z3", "cvc5");
    int differ = 0;
    for (const Family& f : families) {
        if (!only.empty() && f.name != only) {
            continue;
        }
        // Per size: the sums of each program, and whether z3 decided all.
        std::vector<std::vector<double>> sums;
        std::vector<bool> z3_decided_all;
        for (const Size& s : f.sizes) {
            std::vector<double> sum(programs.size(), 0);
            // Starts false without z3, so no size then counts as decided and the closing "at" line
            // is replaced by the message that z3 decides none.
            bool z3_all = !programs[1].path.empty();
            for (const Instance& in : s.instances) {
                const std::string file = std::string(dir) + "/" + in.name + ".smt2";
                if (!bench::write_script(file, in.text)) {
                    std::perror(file.c_str());
                    return 2;
                }
                std::vector<bench::ProgramRun> runs;
                for (std::size_t k = 0; k < programs.size(); ++k) {
                    // An absent program keeps this empty record, so that runs stays aligned with
                    // programs and its sum stays 0.
                    bench::ProgramRun r{"", 0, false};
                    if (!programs[k].path.empty()) {
                        // cvc5 takes push and pop only when told the script is incremental.
                        std::vector<std::string> command = {programs[k].path, file};
                        if (std::string(programs[k].name) == "cvc5" &&
                            in.text.find("(push") != std::string::npos) {
                            command.insert(command.begin() + 1, "--incremental");
                        }
                        r = bench::run_program(command, cap);
                    }
                    // Stopped runs are added too, with the seconds reported for them, so a sum
                    // that includes one understates the time needed to finish.
                    sum[k] += r.seconds;
                    runs.push_back(r);
                }
                // Removed after each instance, since rmdir at the end needs an empty directory.
                std::remove(file.c_str());
                z3_all = z3_all && decided(runs[1]);
                // Each peer is compared with zentrov, and only where both decided. An instance
                // counts once however many peers disagree: unsat against sat and sat adds 1.
                bool differs = false;
                for (std::size_t k = 1; k < runs.size(); ++k) {
                    differs = differs || (decided(runs[0]) && decided(runs[k]) &&
                                          runs[0].answer != runs[k].answer);
                }
                differ += differs ? 1 : 0;
                std::printf("%-26s %-16s %-16s %-16s%s\n", in.name.c_str(),
                            cell(runs[0], true).c_str(),
                            cell(runs[1], !programs[1].path.empty()).c_str(),
                            cell(runs[2], !programs[2].path.empty()).c_str(),
                            differs ? "  ANSWERS DIFFER" : "");
                // Shows each line as soon as its runs end, even when the output goes to a file or
                // a pipe.
                std::fflush(stdout);
            }
            // sums and z3_decided_all grow together, one entry per size, so an index into f.sizes
            // fits both.
            sums.push_back(sum);
            z3_decided_all.push_back(z3_all);
            print_sums("  size " + s.label, sum, programs);
            std::printf("%s\n", z3_all ? "" : " (z3 left some undecided)");
        }
        // With a single size the total would only repeat the line above.
        if (sums.size() > 1) {
            std::vector<double> total(programs.size(), 0);
            for (const std::vector<double>& sum : sums) {
                for (std::size_t k = 0; k < sum.size(); ++k) {
                    total[k] += sum[k];
                }
            }
            print_sums(f.name + " in all", total, programs);
            std::printf("\n");
        }
        // One past the chosen index, so that the unsigned counter can stop at 0 for "none". Flags
        // of true, true, false take it from 3 to 2 and pick the second size; with true, false,
        // true it stays at 3, as smaller sizes aren't checked.
        std::size_t at = f.sizes.size();
        while (at > 0 && !z3_decided_all[at - 1]) {
            --at;
        }
        if (at == 0) {
            std::printf("%s: z3 decides no size completely within the cap\n", f.name.c_str());
            continue;
        }
        print_sums(f.name + " at " + f.sizes[at - 1].label, sums[at - 1], programs);
        std::printf("\n");
    }
    rmdir(dir);
    std::printf("answers differing: %d\n", differ);
    return differ == 0 ? 0 : 1;
}
