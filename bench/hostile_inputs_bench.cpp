// Inputs made to blow up the readers and the model building, each at a size n and at k times n
// (k is 2, or 4 for the long tokens, deep sorts and wide models): CPU seconds and peak memory of
// the program on each, and the ratio of the times (about k where the cost grows linearly).
//
//   hostile_inputs_bench [--families=NAME,...] [--scale=K] [--runs=R]
//
// BIP models run through orvanth4bip with --time_limit=120 (the wide models through tarnwick2
// too), SMT-LIB 2 scripts through zentrov_smt2, SMV texts through the test tree's hrc_dump and
// SMV models through brannoc, which also builds their encoding. --scale multiplies every size
// (default 1); --runs takes the least time of R runs of each input (default 1), steadier on a
// loaded machine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_process.h"

namespace {

std::string repeated(const std::string& text, long times) {
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(times));
    for (long i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// One component whose only transition runs `action` under `guard`, and `connectors` more
// connectors on its port, all named "same" or each of its own name.
std::string bip_model(const std::string& guard, const std::string& action, long connectors = 0,
                      bool same_name = false) {
    std::ostringstream m;
    m << "package Hostile\n  port type P()\n  atom type A()\n    data int x\n"
      << "    export port P p()\n    place s0, goal\n    initial to s0 do { x = 0; }\n"
      << "    on p from s0 to goal provided (" << guard << ")"
      << (action.empty() ? "" : " do { " + action + " }") << "\n  end\n"
      << "  connector type Solo(P p)\n    define p\n  end\n  compound type Top()\n"
      << "    component A a()\n    connector Solo go(a.p)\n";
    for (long i = 0; i < connectors; ++i) {
        m << "    connector Solo " << (same_name ? std::string("same") : "c" + std::to_string(i))
          << "(a.p)\n";
    }
    m << "  end\nend\nBIPTARGET (a.goal)\n";
    return m.str();
}

// n components of one place and one self-loop, each with its own connector, and one more whose
// target place is never reached.
std::string one_place_components(long n) {
    std::ostringstream m;
    m << "package Many\n  port type P()\n  atom type A()\n    export port P p()\n"
      << "    place s0\n    initial to s0\n    on p from s0 to s0\n  end\n"
      << "  atom type B()\n    export port P p()\n    place s0, goal\n    initial to s0\n"
      << "    on p from s0 to s0\n  end\n  connector type Solo(P p)\n    define p\n  end\n"
      << "  compound type Top()\n    component B b()\n";
    for (long i = 0; i < n; ++i) {
        m << "    component A c" << i << "()\n";
    }
    m << "    connector Solo kb(b.p)\n";
    for (long i = 0; i < n; ++i) {
        m << "    connector Solo k" << i << "(c" << i << ".p)\n";
    }
    m << "  end\nend\nBIPTARGET (b.goal)\n";
    return m.str();
}

// (assert (= a(i+1) (store a(i) i i))) for i below n, and one select of the last array.
std::string store_chain(long n) {
    std::ostringstream s;
    s << "(set-logic QF_ALIA)(declare-fun a0 () (Array Int Int))\n";
    for (long i = 0; i < n; ++i) {
        s << "(declare-fun a" << i + 1 << " () (Array Int Int))(assert (= a" << i + 1 << " (store a"
          << i << " " << i << " " << i << ")))\n";
    }
    s << "(assert (= (select a" << n << " 0) 5))(check-sat)\n";
    return s.str();
}

// A PSL property replicated over the values 3 to n.
std::string psl_replicator(long n) {
    return "MODULE main VAR x : boolean; r : 0..3; ASSIGN init(x) := TRUE; next(x) := !x; "
           "PSLSPEC forall i in {3:" +
           std::to_string(n) + "} : always (r = i -> eventually! x);\n";
}

// BIP_SECOND: a BIP model through tarnwick2.
enum Reader { BIP, SMT, SMV, SMV_MODEL, BIP_SECOND };

struct Family {
    std::string name;
    Reader reader;
    long size;
    long factor;
    std::function<std::string(long)> make;
    long larger = 0; // the larger size when it is no multiple of the size (then factor is 0)
};

const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {"statements", BIP, 400, 2,
         [](long n) { return bip_model("x == 0", repeated("x = x + 1; ", n)); }},
        {"conditional_updates", BIP, 120, 2,
         [](long n) { return bip_model("x == 0", repeated("if (x > 0) then x = x + 1; fi ", n)); }},
        {"hex_literal", BIP, 50000, 2,
         [](long n) { return bip_model("x < 0x" + std::string(n, 'F'), ""); }},
        {"connectors", BIP, 500, 2, [](long n) { return bip_model("x == 0", "", n); }},
        {"connectors_one_name", BIP, 500, 2,
         [](long n) { return bip_model("x == 0", "", n, true); }},
        {"nested_applications", SMT, 20000, 2,
         [](long n) {
             return "(set-logic QF_UF)(declare-sort U 0)(declare-fun a () U)"
                    "(declare-fun f (U) U)(assert (= a " +
                    repeated("(f ", n) + "a" + std::string(n, ')') + "))(check-sat)\n";
         }},
        {"push_pop", SMT, 10000, 2,
         [](long n) {
             return "(set-logic QF_LIA)(push " + std::to_string(n) + ")(check-sat)(pop " +
                    std::to_string(n) + ")\n";
         }},
        {"sort_chain", SMT, 12, 2,
         [](long n) {
             std::string s = "(set-logic QF_AX)(define-sort S0 () Int)\n";
             for (long i = 0; i < n; ++i) {
                 s += "(define-sort S" + std::to_string(i + 1) + " () (Array S" +
                      std::to_string(i) + " S" + std::to_string(i) + "))\n";
             }
             return s + "(declare-fun x () S" + std::to_string(n) + ")(assert (= x x))\n";
         }},
        {"comment", SMT, 1000000, 2,
         [](long n) { return ";" + std::string(n, 'c') + "\n(set-logic QF_LIA)(check-sat)\n"; }},
        {"string", SMT, 1000000, 2,
         [](long n) { return "(set-info :source \"" + std::string(n, 's') + "\")(check-sat)\n"; }},
        {"quoted_symbol", SMT, 1000000, 2,
         [](long n) {
             return "(set-logic QF_LIA)(declare-fun |" + std::string(n, 'q') +
                    "| () Int)(check-sat)\n";
         }},
        {"smv_comment", SMV, 2000000, 2,
         [](long n) { return "--" + std::string(n, 'c') + "\nMODULE main\nVAR b : boolean;\n"; }},
        {"plain_symbol", SMT, 1000000, 4,
         [](long n) {
             return "(set-logic QF_LIA)(declare-fun " + std::string(n, 'p') +
                    " () Int)(check-sat)\n";
         }},
        {"keyword", SMT, 1000000, 4,
         [](long n) { return "(set-info :" + std::string(n, 'k') + " 1)(check-sat)\n"; }},
        {"numeral", SMT, 1000000, 4,
         [](long n) {
             return "(set-logic QF_LIA)(declare-fun x () Int)(assert (< x " + std::string(n, '1') +
                    "))(check-sat)\n";
         }},
        {"nested_array_sort", SMT, 25000, 4,
         [](long n) {
             return "(set-logic QF_AX)(declare-fun a () " + repeated("(Array Int ", n) + "Int" +
                    std::string(n, ')') + ")(check-sat)\n";
         }},
        {"store_chain", SMT, 500, 4, store_chain},
        {"smv_variables", SMV_MODEL, 500, 4,
         [](long n) {
             std::string m = "MODULE main\nVAR\n";
             for (long i = 0; i < n; ++i) {
                 m += "  v" + std::to_string(i) + " : boolean;\n";
             }
             return m;
         }},
        {"smv_modules", SMV_MODEL, 500, 4,
         [](long n) {
             std::string m;
             for (long i = 0; i < n; ++i) {
                 m += "MODULE m" + std::to_string(i) + "\nVAR b : boolean;\n";
             }
             m += "MODULE main\nVAR\n";
             for (long i = 0; i < n; ++i) {
                 m += "  i" + std::to_string(i) + " : m" + std::to_string(i) + ";\n";
             }
             return m;
         }},
        {"smv_identifier", SMV_MODEL, 1000000, 4,
         [](long n) { return "MODULE main\nVAR " + std::string(n, 'v') + " : boolean;\n"; }},
        // The replicator over {3:4444} once took seconds; two rows show its growth.
        {"psl_replicator", SMV_MODEL, 1111, 2, psl_replicator},
        {"psl_replicator_wide", SMV_MODEL, 2222, 2, psl_replicator},
        // The fuzz input itself, {3:4444}, beside {3:1003}.
        {"psl_replicator_4444", SMV_MODEL, 1003, 0, psl_replicator, 4444},
        {"components", BIP, 100, 4, one_place_components},
        {"components_tarnwick2", BIP_SECOND, 100, 4, one_place_components},
    };
    return all;
}

bool wanted(const std::string& list, const std::string& name) {
    if (list.empty()) {
        return true;
    }
    std::stringstream names(list);
    for (std::string item; std::getline(names, item, ',');) {
        if (item == name) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string only;
    long scale = 1;
    int repeats = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--families=", 0) == 0) {
            only = arg.substr(11);
        } else if (arg.rfind("--scale=", 0) == 0) {
            scale = std::atol(arg.c_str() + 8);
        } else if (arg.rfind("--runs=", 0) == 0 && std::atoi(arg.c_str() + 7) > 0) {
            repeats = std::atoi(arg.c_str() + 7);
        } else {
            std::cerr << "usage: hostile_inputs_bench [--families=NAME,...] [--scale=K] "
                         "[--runs=R]\n";
            return 2;
        }
    }
    const std::string dir = bench::make_temp_dir("hostile_inputs_bench");
    std::printf("%-20s %9s %9s %9s %9s %9s %9s %6s %6s\n", "family", "size", "seconds", "peak MB",
                "larger", "seconds", "peak MB", "ratio", "linear");
    for (const Family& family : families()) {
        if (!wanted(only, family.name)) {
            continue;
        }
        bench::ProcessRun runs[2];
        const long larger = family.larger != 0 ? family.larger : family.factor * family.size;
        long sizes[2] = {family.size * scale, larger * scale};
        for (int k = 0; k < 2; ++k) {
            const char* const suffixes[] = {".bip", ".smt2", ".smv", ".smv", ".bip"};
            const std::string path = dir + "/" + family.name + suffixes[family.reader];
            std::ofstream(path) << family.make(sizes[k]);
            for (int r = 0; r < repeats; ++r) {
                bench::ProcessRun run;
                switch (family.reader) {
                case BIP:
                    run = bench::run_quietly(
                        {ORVANTH4BIP_PATH, "--time_limit=120", "--verbosity_level=-2", path});
                    break;
                case SMT:
                    run = bench::run_quietly({ZENTROV_SMT2_PATH, path});
                    break;
                case SMV:
                    run = bench::run_quietly({HRC_DUMP_PATH, "smv", "0", "0", path});
                    break;
                case SMV_MODEL:
                    run = bench::run_quietly({BRANNOC_PATH, path});
                    break;
                case BIP_SECOND:
                    run = bench::run_quietly(
                        {TARNWICK2_PATH, "--time_limit=120", "--verbosity_level=-2", path});
                    break;
                }
                if (r == 0 || run.seconds < runs[k].seconds) {
                    runs[k] = run;
                }
            }
            std::remove(path.c_str());
        }
        std::printf("%-20s %9ld %9.3f %9.1f %9ld %9.3f %9.1f %6.2f %6.2f\n", family.name.c_str(),
                    sizes[0], runs[0].seconds, runs[0].peak_kb / 1024.0, sizes[1], runs[1].seconds,
                    runs[1].peak_kb / 1024.0,
                    runs[0].seconds > 0 ? runs[1].seconds / runs[0].seconds : 0.0,
                    static_cast<double>(sizes[1]) / static_cast<double>(sizes[0]));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
