// Random SMT-LIB 2 scripts that once ran far slower than the peers, each
// run by zentrov and by z3 and cvc5 beside it, with a wall-clock cap per
// run (process start included):
//   smt_slow_bench [--cap=SECONDS] [--only=TEXT] [--data=DIR] [--zentrov=PROGRAM]
//   smt_slow_bench [--only=TEXT] [--data=DIR] --write=DIR   (writes each row's files and their
//                                                             list rows.tsv, runs nothing)
// A row without settings runs the SMT-LIB 2 driver (which reads the
// standard check-sat-assuming as its check-sat-assumptions); a row with settings
// runs the script through the flat API under them (this program started
// again as `smt_slow_bench --flat FILE NAME=VALUE...`), reading the whole
// model after every sat (with SMT_SLOW_STATS set, the search statistics
// after the last check on stderr). The peers read ((_ divisible n) t) as
// (= (mod t n) 0). Prints per row our seconds, the slower peer's and
// their ratio; answers that differ from a peer's are marked and make the
// exit status 1. A missing peer is reported and left out.
#include "bench/bench_peer.h"
#include "bench/bench_process.h"
#include "bench/smt_bench_args.h"
#include "zentrov/api/zentrov.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZENTROV_SMT2_PATH
#define ZENTROV_SMT2_PATH "zentrov_smt2"
#endif
#ifndef SMT_SLOW_DATA
#define SMT_SLOW_DATA "tests/data/zentrov/slow"
#endif

namespace {

struct Row {
    const char* file;
    // NAME=VALUE settings of the flat API; none: the driver.
    std::vector<std::string> settings;
    // The peers read the script in the logic ALL (constant arrays), also
    // where its first line does not say so.
    bool peers_all = false;
    // Above 0: the script's bit-vectors of width 8 made this wide.
    unsigned width = 0;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> all = {
        {"qf_abv_1030_v2.smt2", {}},
        {"qf_abv_1038_v2.smt2", {}},
        {"qf_abv_16_v1.smt2", {}},
        {"qf_abv_5004_v2.smt2", {}},
        {"qf_alia_1011_v2.smt2", {}},
        {"qf_alia_1013_v2.smt2", {}},
        {"qf_alia_5023_v2.smt2", {}},
        {"qf_aufbv_1031_v2.smt2", {}},
        {"qf_aufbv_17_v1.smt2", {}},
        {"qf_aufbv_5014_v2.smt2", {}},
        {"qf_auflia_1005_v2.smt2", {}},
        {"qf_auflia_1021_v2.smt2", {}},
        {"qf_auflia_165_v1.smt2", {}},
        {"qf_lia_1012_v2.smt2", {}},
        {"qf_lia_127_v1.smt2", {}},
        {"qf_lia_174_v1.smt2", {}},
        {"qf_lia_deep_50000358.smt2", {}},
        {"qf_lia_deep_50000358.smt2", {"model_generation=true"}},
        // Plain branching creeps on its fourth check; cuts from the first
        // internal search decide it.
        {"qf_lia_deep_59001134.smt2", {}},
        {"qf_lia_deep_59001134.smt2", {"theory.la.laz_cuts_from_proofs_mode=1"}},
        {"qf_uflia_132_v1.smt2", {}},
        {"qf_lia_132_inner_v1.smt2", {}},
        // Random comparisons over integers in a box, a third of them in
        // disjunctions.
        {"lia_20_40_6.smt2", {}},
        {"lia_20_40_7.smt2", {}},
        {"lia_30_60_7.smt2", {}},
        {"qf_uflia_5006_v2.smt2", {}},
        {"uflia_132_v1_timeout.smt2", {}},
        {"abv_models_hang.smt2", {}, true},
        {"abv_models_hang.smt2", {"model_generation=true"}, true},
        {"abv_model_value_8bit_index_slow.smt2", {"model_generation=true"}},
        {"abv_model_value_8bit_index_slow.smt2", {"model_generation=true"}, false, 6},
        {"abv_model_value_8bit_index_slow.smt2", {"model_generation=true"}, false, 7},
        {"abv_model_value_8bit_index_slow.smt2", {"model_generation=true"}, false, 9},
        {"auflia_arr_mode1_hang.smt2", {}, true},
        {"auflia_arr_mode1_hang.smt2", {"model_generation=true"}, true},
        {"auflia_arr_mode1_hang.smt2", {"model_generation=true", "theory.arr.mode=1"}, true},
        // The integer scripts under other seeds: one lucky seed is no cure.
        {"qf_lia_1012_v2.smt2", {"random_seed=1"}},
        {"qf_lia_1012_v2.smt2", {"random_seed=2"}},
        {"qf_uflia_132_v1.smt2", {"random_seed=1"}},
        {"qf_uflia_132_v1.smt2", {"random_seed=2"}},
        {"qf_lia_127_v1.smt2", {"random_seed=1"}},
        {"qf_lia_127_v1.smt2", {"random_seed=2"}},
        // The array and array/bit-vector scripts with random decisions taking
        // the saved phase instead of a random polarity.
        {"qf_alia_5023_v2.smt2", {"dpll.branching_random_ignore_polarity=false"}},
        {"qf_aufbv_17_v1.smt2", {"dpll.branching_random_ignore_polarity=false"}},
        {"qf_abv_1038_v2.smt2", {"dpll.branching_random_ignore_polarity=false"}},
        {"qf_abv_1030_v2.smt2", {"dpll.branching_random_ignore_polarity=false"}},
        {"qf_aufbv_1031_v2.smt2", {"dpll.branching_random_ignore_polarity=false"}},
        {"qf_aufbv_5014_v2.smt2", {"dpll.branching_random_ignore_polarity=false"}},
    };
    return all;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The top-level commands of a script, comments left out.
std::vector<std::string> commands_of(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == ';' && depth == 0) {
            while (k < text.size() && text[k] != '\n') {
                ++k;
            }
            continue;
        }
        if (depth == 0 && c != '(') {
            continue;
        }
        current += c;
        if (c == '|' || c == '"') {
            const std::size_t end = text.find(c, k + 1);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
            current.append(text, k + 1, stop - k - 1);
            k = stop - 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            out.push_back(current);
            current.clear();
        }
    }
    return out;
}

bool is_command(const std::string& command, const char* name) {
    const std::size_t n = std::strlen(name);
    return command.compare(1, n, name) == 0 && (command.size() == n + 1 || command[n + 1] == ' ' ||
                                                command[n + 1] == '(' || command[n + 1] == ')');
}

// The levels of (push N) or (pop N); 1 without N.
long levels_of(const std::string& command) {
    const std::size_t space = command.find(' ');
    return space == std::string::npos ? 1 : std::strtol(command.c_str() + space + 1, nullptr, 10);
}

// The literals between the outer parentheses of the assumption list.
std::vector<std::string> assumptions_of(const std::string& command) {
    const std::size_t open = command.find('(', 1);
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (std::size_t k = open + 1; k < command.size(); ++k) {
        const char c = command[k];
        if (depth == 0 && (c == ' ' || c == ')')) {
            if (!current.empty()) {
                out.push_back(current);
                current.clear();
            }
            if (c == ')') {
                break;
            }
            continue;
        }
        current += c;
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    return out;
}

// Runs the script through the flat API, one answer line per check; the
// whole model is read after a sat when models are generated.
int run_flat(const std::string& file, const std::vector<std::string>& settings) {
    zent_config cfg = zent_create_config();
    bool models = false;
    for (const std::string& s : settings) {
        const std::size_t eq = s.find('=');
        if (eq == std::string::npos ||
            zent_set_option(cfg, s.substr(0, eq).c_str(), s.substr(eq + 1).c_str()) != 0) {
            std::fprintf(stderr, "bad setting %s\n", s.c_str());
            return 2;
        }
        models = models || s == "model_generation=true";
    }
    zent_env env = zent_create_env(cfg);
    std::string declarations;
    for (const std::string& c : commands_of(read_file(file))) {
        if (is_command(c, "declare-fun") || is_command(c, "declare-const") ||
            is_command(c, "declare-sort") || is_command(c, "define-fun")) {
            declarations += c + "\n";
            continue;
        }
        if (!declarations.empty()) {
            if (!zent_from_smtlib2(env, declarations.c_str()).repr) {
                std::printf("(error \"%s\")\n", zent_last_error_message(env));
                return 1;
            }
            declarations.clear();
        }
        zent_result r = ZENT_UNKNOWN;
        if (is_command(c, "assert")) {
            const zent_term f = zent_from_smtlib2(env, c.c_str());
            if (!f.repr || zent_assert_formula(env, f) != 0) {
                std::printf("(error \"%s\")\n", zent_last_error_message(env));
                return 1;
            }
            continue;
        } else if (is_command(c, "push")) {
            for (long k = levels_of(c); k > 0; --k) {
                zent_push_backtrack_point(env);
            }
            continue;
        } else if (is_command(c, "pop")) {
            for (long k = levels_of(c); k > 0; --k) {
                zent_pop_backtrack_point(env);
            }
            continue;
        } else if (is_command(c, "check-sat")) {
            r = zent_solve(env);
        } else if (is_command(c, "check-sat-assuming")) {
            std::vector<zent_term> lits;
            for (const std::string& a : assumptions_of(c)) {
                lits.push_back(zent_from_smtlib2(env, ("(assert " + a + ")").c_str()));
            }
            r = zent_solve_with_assumptions(env, lits.data(), lits.size());
        } else {
            continue;
        }
        if (r == ZENT_SAT && models) {
            zent_model_iterator it = zent_create_model_iterator(env);
            while (it.repr && zent_model_iterator_has_next(it)) {
                zent_term t;
                zent_term v;
                zent_model_iterator_next(it, &t, &v);
            }
            if (it.repr) {
                zent_destroy_model_iterator(it);
            }
        }
        std::printf("%s\n", r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown");
        std::fflush(stdout);
    }
    if (std::getenv("SMT_SLOW_STATS")) {
        char* stats = zent_get_search_stats(env);
        std::fprintf(stderr, "%s", stats ? stats : "");
        zent_free(stats);
    }
    zent_destroy_env(env);
    zent_destroy_config(cfg);
    return 0;
}

// The end of the term that starts at k: an atom, a |quoted| symbol or a
// list.
std::size_t term_end(const std::string& text, std::size_t k) {
    int depth = 0;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '|') {
            k = std::min(text.find('|', k + 1), text.size() - 1);
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                return k;
            }
            if (--depth == 0) {
                return k + 1;
            }
        } else if (depth == 0 && (c == ' ' || c == '\n')) {
            return k;
        }
    }
    return k;
}

// ((_ divisible n) t) as (= (mod t n) 0): not every peer knows the
// indexed one.
std::string without_divisible(const std::string& text) {
    const std::string head = "((_ divisible ";
    std::string out;
    std::size_t k = 0;
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, k)) {
        const std::size_t n_end = text.find(')', at + head.size());
        const std::size_t t = n_end + 2;
        const std::size_t t_end = n_end == std::string::npos ? t : term_end(text, t);
        if (t >= text.size() || t_end >= text.size() || text[t_end] != ')') {
            break;
        }
        out.append(text, k, at - k);
        out += "(= (mod " + text.substr(t, t_end - t) + " " +
               text.substr(at + head.size(), n_end - at - head.size()) + ") 0)";
        k = t_end + 1;
    }
    return out + text.substr(k);
}

// The script as the peers read it: the logic ALL where its first line or
// the row asks.
std::string peer_text(const std::string& given, bool all) {
    const std::string text = without_divisible(given);
    if (!all && text.rfind("; peers: ALL", 0) != 0) {
        return text;
    }
    std::string out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        out += (line.rfind("(set-logic ", 0) == 0 ? "(set-logic ALL)" : line) + "\n";
    }
    return out;
}

// The script with its bit-vectors of width 8, sorts and hexadecimal
// literals, made `width` wide.
std::string widened(const std::string& text, unsigned width) {
    std::string out;
    const std::string sort = "(_ BitVec 8)";
    for (std::size_t k = 0; k < text.size();) {
        if (text.compare(k, sort.size(), sort) == 0) {
            out += "(_ BitVec " + std::to_string(width) + ")";
            k += sort.size();
        } else if (text.compare(k, 2, "#x") == 0 && k + 4 <= text.size()) {
            out += "(_ bv" + std::to_string(std::stoul(text.substr(k + 2, 2), nullptr, 16)) + " " +
                   std::to_string(width) + ")";
            k += 4;
        } else {
            out += text[k++];
        }
    }
    return out;
}

// The script as the driver reads it: check-sat-assuming is its
// check-sat-assumptions.
std::string driver_text(const std::string& text) {
    std::string out = text;
    const std::string standard = "(check-sat-assuming ";
    for (std::size_t at = out.find(standard); at != std::string::npos;
         at = out.find(standard, at)) {
        out.replace(at, standard.size(), "(check-sat-assumptions ");
    }
    return out;
}

bool decided(const std::string& answer) {
    return answer == "sat" || answer == "unsat";
}

struct Run {
    std::vector<std::string> answers;
    double seconds;
    bool stopped;
};

Run run(const std::vector<std::string>& args, double cap) {
    const bench::ProgramOutput r = bench::run_program_output(args, cap);
    Run out{{}, r.seconds, r.stopped};
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        out.answers.push_back(line);
    }
    return out;
}

// "sat,unsat,..." for a few answers, or a count of answered checks.
std::string answers_text(const Run& r, std::size_t checks) {
    std::size_t decided_count = 0;
    bool error = false;
    for (const std::string& a : r.answers) {
        decided_count += decided(a);
        error = error || a.rfind("(error", 0) == 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s%zu/%zu", error ? "error " : "", decided_count, checks);
    return text;
}

// The settings of a row as the table shows them.
std::string settings_text(const Row& row) {
    std::string settings;
    for (const std::string& s : row.settings) {
        settings += (settings.empty() ? "" : " ") + s;
    }
    if (row.width > 0) {
        settings += " (index width " + std::to_string(row.width) + ")";
    }
    return settings;
}

// Whether the row is run: its file and settings hold `only`, or `only` is empty.
bool selected(const Row& row, const std::string& only) {
    return only.empty() ||
           (std::string(row.file) + " " + settings_text(row)).find(only) != std::string::npos;
}

// Writes, for every row whose label holds `only`, the file our side runs and the file the peers
// read into DIR, and their list rows.tsv.
int write_rows(const std::string& data, const std::string& only, const std::string& dir) {
    if (!bench::start_rows(dir)) {
        std::perror(dir.c_str());
        return 2;
    }
    int index = 0;
    for (const Row& row : rows()) {
        if (!selected(row, only)) {
            continue;
        }
        const std::string settings = settings_text(row);
        const std::string given = read_file(data + "/" + row.file);
        const std::string text = row.width > 0 ? widened(given, row.width) : given;
        char stem[32];
        std::snprintf(stem, sizeof stem, "/row%02d", index++);
        const std::string ours = dir + stem + ".smt2";
        const std::string peers = dir + stem + ".peer.smt2";
        std::string words;
        for (const std::string& w : row.settings) {
            words += (words.empty() ? "" : " ") + w;
        }
        if (given.empty() ||
            !bench::write_script(ours, row.settings.empty() ? driver_text(text) : text) ||
            !bench::write_script(peers, peer_text(text, row.peers_all)) ||
            !bench::append_row(
                dir, {std::string(row.file) + " " + (settings.empty() ? "driver" : settings),
                      row.settings.empty() ? "smt2" : "flat", ours, words, peers, "smt", 0})) {
            std::fprintf(stderr, "cannot write the row of %s into %s\n", row.file, dir.c_str());
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--flat") {
        return run_flat(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    double cap = 60;
    std::string only;
    std::string data = SMT_SLOW_DATA;
    std::string zentrov = ZENTROV_SMT2_PATH;
    std::string write_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--cap=", 0) == 0) {
            cap = std::atof(a.c_str() + 6);
        } else if (a.rfind("--only=", 0) == 0) {
            only = a.substr(7);
        } else if (a.rfind("--data=", 0) == 0) {
            data = a.substr(7);
        } else if (a.rfind("--zentrov=", 0) == 0) {
            zentrov = a.substr(10);
        } else if (a.rfind("--write=", 0) == 0) {
            write_dir = a.substr(8);
        } else {
            std::fprintf(stderr, "usage: smt_slow_bench [--cap=SECONDS] [--only=TEXT] "
                                 "[--data=DIR] [--zentrov=PROGRAM] [--write=DIR]\n");
            return 2;
        }
    }
    if (!write_dir.empty()) {
        return write_rows(data, only, write_dir);
    }
    char self_path[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self_path, sizeof self_path - 1) < 0) {
        std::perror("readlink");
        return 2;
    }
    const std::string self = self_path;
    const std::string z3 = bench::find_program("z3");
    const std::string cvc5 = bench::find_program("cvc5");
    for (const auto& [name, path] : {std::pair{"z3", z3}, std::pair{"cvc5", cvc5}}) {
        if (path.empty()) {
            std::printf("%s not found (install the Debian package %s): left out\n", name, name);
        }
    }
    const std::string dir = bench::make_temp_dir("smt_slow");
    std::printf("cap %.0f s per run, wall seconds with process start; > marks a run stopped at "
                "the cap; answers: decided checks / checks\n",
                cap);
    std::printf("%-38s %-34s %-18s %-14s %-14s %s\n", "script", "settings", "zentrov", "z3", "cvc5",
                "ratio");
    int differ = 0;
    for (const Row& row : rows()) {
        if (!selected(row, only)) {
            continue;
        }
        const std::string settings = settings_text(row);
        std::string file = data + "/" + row.file;
        const std::string text =
            row.width > 0 ? widened(read_file(file), row.width) : read_file(file);
        if (row.width > 0) {
            file = dir + "/widened.smt2";
            std::ofstream(file, std::ios::binary) << text;
        }
        std::size_t checks = 0;
        for (const std::string& c : commands_of(text)) {
            checks += is_command(c, "check-sat") || is_command(c, "check-sat-assuming");
        }
        std::vector<std::string> ours_args;
        const std::string driver_file = dir + "/driver.smt2";
        if (row.settings.empty()) {
            std::ofstream(driver_file, std::ios::binary) << driver_text(text);
            ours_args = {zentrov, driver_file};
        } else {
            ours_args = {self, "--flat", file};
            ours_args.insert(ours_args.end(), row.settings.begin(), row.settings.end());
        }
        const Run ours = run(ours_args, cap);
        std::remove(driver_file.c_str());
        const std::string peer_file = dir + "/peer.smt2";
        std::ofstream(peer_file, std::ios::binary) << peer_text(text, row.peers_all);
        Run peers[2] = {{{}, 0, false}, {{}, 0, false}};
        const bool ran[2] = {!z3.empty(), !cvc5.empty()};
        if (ran[0]) {
            peers[0] = run({z3, "-smt2", peer_file}, cap);
        }
        if (ran[1]) {
            peers[1] = run({cvc5, "--incremental", "--lang=smt2", peer_file}, cap);
        }
        std::remove(peer_file.c_str());
        if (row.width > 0) {
            std::remove(file.c_str());
        }
        bool differs = false;
        double slower = 0;
        for (int p = 0; p < 2; ++p) {
            if (!ran[p]) {
                continue;
            }
            slower = std::max(slower, peers[p].seconds);
            for (std::size_t k = 0; k < ours.answers.size() && k < peers[p].answers.size(); ++k) {
                differs = differs || (decided(ours.answers[k]) && decided(peers[p].answers[k]) &&
                                      ours.answers[k] != peers[p].answers[k]);
            }
        }
        differ += differs;
        auto cell = [checks](const Run& r, bool present) {
            if (!present) {
                return std::string("-");
            }
            char c[64];
            std::snprintf(c, sizeof c, "%s %s%.2f", answers_text(r, checks).c_str(),
                          r.stopped ? ">" : "", r.seconds);
            return std::string(c);
        };
        char ratio[32] = "-";
        if (slower > 0) {
            std::snprintf(ratio, sizeof ratio, "%s%.1f", ours.stopped ? ">" : "",
                          ours.seconds / slower);
        }
        std::printf("%-38s %-34s %-18s %-14s %-14s %s%s\n", row.file,
                    settings.empty() ? "driver" : settings.c_str(), cell(ours, true).c_str(),
                    cell(peers[0], ran[0]).c_str(), cell(peers[1], ran[1]).c_str(), ratio,
                    differs ? "  ANSWERS DIFFER" : "");
        std::fflush(stdout);
    }
    rmdir(dir.c_str());
    std::printf("answers differing: %d\n", differ);
    return differ == 0 ? 0 : 1;
}
