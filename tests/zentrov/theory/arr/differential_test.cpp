// Array problems decided end to end: random scripts over reads, writes,
// constant arrays, array equalities, nested arrays and functions of arrays,
// in five logics, some incremental with push, pop and assumptions, decided
// in every array engine mode with lazy and eager lemmas. After every sat the
// model is read through the flat model API and each active assertion
// evaluated by the tests' own evaluator; the answers agree across settings
// and with z3 or cvc5 where installed. Fixtures of faults follow.
#include "tests/support/run_program.h"
#include "tests/support/test_scale.h"
#include "tests/zentrov/differential/options.h"
#include "tests/zentrov/theory/arr/script_oracle.h"
#include "zentrov/api/zentrov.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace arr_differential {

using arr_oracle::Outcome;
using arr_oracle::Script;
using arr_oracle::Setting;

// ---- Random scripts -----------------------------------------------------------------

enum class Logic { QF_AX, QF_ALIA, QF_AUFLIA, QF_ABV, QF_AUFBV };

const char* logic_name(Logic l) {
    switch (l) {
    case Logic::QF_AX:
        return "QF_AX";
    case Logic::QF_ALIA:
        return "QF_ALIA";
    case Logic::QF_AUFLIA:
        return "QF_AUFLIA";
    case Logic::QF_ABV:
        return "QF_ABV";
    default:
        return "QF_AUFBV";
    }
}

const Logic all_logics[] = {Logic::QF_AX, Logic::QF_ALIA, Logic::QF_AUFLIA, Logic::QF_ABV,
                            Logic::QF_AUFBV};

// Every choice is made in a statement of its own, so the scripts do not
// depend on the order in which arguments are evaluated.
class ScriptMaker {
public:
    // Terms nest up to `depth` (2 to 4) levels.
    ScriptMaker(Logic logic, unsigned seed, int depth) : logic_(logic), rng_(seed), depth_(depth) {}

    std::string declarations() const {
        std::string out;
        switch (logic_) {
        case Logic::QF_AX:
            out = "(declare-sort I 0)\n(declare-sort E 0)\n";
            break;
        case Logic::QF_ABV:
        case Logic::QF_AUFBV:
            break;
        default:
            out = "(declare-fun n () (Array Int (Array Int Int)))\n";
            break;
        }
        for (const char* a : {"a", "b", "c"}) {
            out += std::string("(declare-fun ") + a + " () " + array_sort() + ")\n";
        }
        for (const char* i : {"i", "j", "k"}) {
            out += std::string("(declare-fun ") + i + " () " + index_sort() + ")\n";
        }
        for (const char* e : {"x", "y", "z"}) {
            out += std::string("(declare-fun ") + e + " () " + element_sort() + ")\n";
        }
        if (functions()) {
            out += "(declare-fun f (" + array_sort() + ") " + element_sort() + ")\n";
            out += "(declare-fun g (" + index_sort() + ") " + index_sort() + ")\n";
            out += "(declare-fun h (" + element_sort() + ") " + array_sort() + ")\n";
        }
        out += "(declare-fun p () Bool)\n(declare-fun q () Bool)\n";
        return out;
    }

    // Most scripts assert and check once; some push, pop and check under
    // assumptions several times.
    Script script() {
        std::string text = std::string("(set-logic ") + logic_name(logic_) + ")\n" + declarations();
        if (pick(10) < 6) {
            const int n = 1 + pick(5);
            for (int k = 0; k < n; ++k) {
                text += "(assert " + formula() + ")\n";
            }
            text += "(check-sat)\n";
            return arr_oracle::script_of(text);
        }
        int open = 0;
        const int rounds = 2 + pick(3);
        for (int r = 0; r < rounds; ++r) {
            if (open > 0 && pick(3) == 0) {
                text += "(pop 1)\n";
                --open;
            }
            if (pick(3) != 0) {
                text += "(push 1)\n";
                ++open;
            }
            const int n = 1 + pick(3);
            for (int k = 0; k < n; ++k) {
                std::string f = formula();
                if (pick(3) == 0) {
                    const char* guard = pick(2) ? "p" : "q";
                    f = std::string("(=> ") + guard + " " + f + ")";
                }
                text += "(assert " + f + ")\n";
            }
            if (pick(2) == 0) {
                const std::string first = pick(2) ? "p" : "(not p)";
                const std::string second = pick(2) ? " q" : "";
                text += "(check-sat-assuming (" + first + second + "))\n";
            } else {
                text += "(check-sat)\n";
            }
        }
        return arr_oracle::script_of(text);
    }

    // 10 to 40 assertions of depth 5 to 8 with shared terms,
    // three scripts in five incremental with up to three scopes.
    Script deep_script() {
        shared_ = true;
        std::string text = std::string("(set-logic ") + logic_name(logic_) + ")\n" + declarations();
        const int assertions = 10 + pick(31);
        const bool incremental = pick(5) < 3;
        int asserted = 0;
        int open = 0;
        while (asserted < assertions) {
            const int c = incremental ? pick(10) : 0;
            if (c < 6) {
                ++asserted;
                depth_ = 5 + pick(4);
                text += "(assert " + formula() + ")\n";
            } else if (c < 7 && open < 3) {
                ++open;
                text += "(push 1)\n";
            } else if (c < 8 && open > 0) {
                --open;
                text += "(pop 1)\n";
            } else if (c < 9) {
                const std::string first = pick(2) ? "p" : "(not p)";
                const std::string second = pick(2) ? " q" : "";
                text += "(check-sat-assuming (" + first + second + "))\n";
            } else {
                text += "(check-sat)\n";
            }
        }
        text += "(check-sat)\n";
        return arr_oracle::script_of(text);
    }

    // A few assertions without push or pop.
    std::vector<std::string> assertions() {
        std::vector<std::string> out;
        const int n = 1 + pick(4);
        for (int k = 0; k < n; ++k) {
            out.push_back(formula());
        }
        return out;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    bool bv() const { return logic_ == Logic::QF_ABV || logic_ == Logic::QF_AUFBV; }
    bool functions() const { return logic_ == Logic::QF_AUFLIA || logic_ == Logic::QF_AUFBV; }
    bool arithmetic() const { return logic_ == Logic::QF_ALIA || logic_ == Logic::QF_AUFLIA; }

    std::string index_sort() const {
        return logic_ == Logic::QF_AX ? "I" : bv() ? "(_ BitVec 2)" : "Int";
    }
    std::string element_sort() const {
        return logic_ == Logic::QF_AX ? "E" : bv() ? "(_ BitVec 3)" : "Int";
    }
    std::string array_sort() const { return "(Array " + index_sort() + " " + element_sort() + ")"; }

    std::string numeral(bool index) {
        const int v = pick(bv() && index ? 4 : 3);
        if (bv()) {
            std::string bits;
            for (int w = index ? 1 : 2; w >= 0; --w) {
                bits += ((v >> w) & 1) ? "1" : "0";
            }
            return "#b" + bits;
        }
        return std::to_string(v);
    }

    std::string index(int depth) {
        const int choice = pick(depth > 0 && logic_ != Logic::QF_AX ? 8 : 5);
        switch (choice) {
        case 0:
        case 1:
            return "i";
        case 2:
            return "j";
        case 3:
            return logic_ == Logic::QF_AX ? "k" : numeral(true);
        case 4:
            return "k";
        case 5:
            if (functions()) {
                const std::string arg = index(depth - 1);
                return "(g " + arg + ")";
            }
            return "i";
        default: {
            const std::string left = index(depth - 1);
            const std::string right = numeral(true);
            return bv() ? "(bvadd " + left + " " + right + ")" : "(+ " + left + " " + right + ")";
        }
        }
    }

    // An earlier term of the kind again (one in three, in deep scripts), or
    // a new one kept for later.
    template <class Make> std::string shared(std::vector<std::string>& pool, int depth, Make make) {
        if (!shared_) {
            return make();
        }
        if (depth > 0 && !pool.empty() && pick(3) == 0) {
            return pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))];
        }
        // No lets: the oracle asks the model for subterms by their texts.
        std::string made = make();
        if (depth > 0 && made.size() < 3000) {
            if (pool.size() < 24) {
                pool.push_back(made);
            } else {
                pool[static_cast<std::size_t>(pick(24))] = made;
            }
        }
        return made;
    }

    std::string element(int depth) {
        return shared(elements_, depth, [&] { return new_element(depth); });
    }
    std::string array(int depth) {
        return shared(arrays_, depth, [&] { return new_array(depth); });
    }

    std::string new_element(int depth) {
        const int choice = pick(depth > 0 ? 9 : 4);
        switch (choice) {
        case 0:
            return logic_ == Logic::QF_AX ? "z" : numeral(false);
        case 1:
            return "x";
        case 2:
            return "y";
        case 3:
            return "z";
        case 4:
        case 5:
        case 6: {
            const std::string a = array(depth - 1);
            const std::string i = index(depth - 1);
            return "(select " + a + " " + i + ")";
        }
        case 7:
            if (functions()) {
                const std::string a = array(depth - 1);
                return "(f " + a + ")";
            }
            if (arithmetic()) {
                const std::string e = element(depth - 1);
                return "(+ " + e + " 1)";
            }
            return "x";
        default: {
            const std::string c = literal(depth - 1);
            const std::string t = element(depth - 1);
            const std::string e = element(depth - 1);
            return "(ite " + c + " " + t + " " + e + ")";
        }
        }
    }

    std::string new_array(int depth) {
        const int choice = pick(depth > 0 ? 9 : 4);
        switch (choice) {
        case 0:
            return "a";
        case 1:
            return "b";
        case 2:
            return "c";
        case 3: {
            const std::string e = element(0);
            return "((as const " + array_sort() + ") " + e + ")";
        }
        case 4:
        case 5:
        case 6: {
            const std::string a = array(depth - 1);
            const std::string i = index(depth - 1);
            const std::string e = element(depth - 1);
            return "(store " + a + " " + i + " " + e + ")";
        }
        case 7:
            if (functions()) {
                const std::string e = element(depth - 1);
                return "(h " + e + ")";
            }
            if (arithmetic()) {
                // Arrays read from and written to a nested array.
                const std::string i = index(depth - 1);
                if (pick(2) == 0) {
                    return "(select n " + i + ")";
                }
                const std::string inner = array(depth - 1);
                const std::string j = index(depth - 1);
                return "(select (store n " + i + " " + inner + ") " + j + ")";
            }
            return "a";
        default: {
            const std::string c = literal(depth - 1);
            const std::string t = array(depth - 1);
            const std::string e = array(depth - 1);
            return "(ite " + c + " " + t + " " + e + ")";
        }
        }
    }

    std::string atom(int depth) {
        const int choice = pick(10);
        if (choice < 4) {
            const std::string l = array(depth);
            const std::string r = array(depth);
            return "(= " + l + " " + r + ")";
        }
        if (choice < 6 || logic_ == Logic::QF_AX) {
            const std::string l = element(depth);
            const std::string r = element(depth);
            if (choice == 9) {
                const std::string t = element(depth);
                return "(distinct " + l + " " + r + " " + t + ")";
            }
            return "(= " + l + " " + r + ")";
        }
        if (choice < 8) {
            const std::string l = index(depth);
            const std::string r = index(depth);
            return (choice == 6 ? "(= " : "(distinct ") + l + " " + r + ")";
        }
        const std::string l = element(depth);
        const std::string r = element(depth - 1);
        if (bv()) {
            return (choice == 8 ? "(bvule " : "(bvult ") + l + " " + r + ")";
        }
        return (choice == 8 ? "(<= " : "(< ") + l + " " + r + ")";
    }

    std::string literal(int depth) {
        if (depth <= 0) {
            return pick(2) ? "p" : "(not q)";
        }
        const std::string a = atom(depth);
        return pick(3) == 0 ? "(not " + a + ")" : a;
    }

    std::string formula() {
        const int choice = pick(6);
        const std::string l = literal(depth_);
        if (choice < 3) {
            return l;
        }
        const std::string r = literal(depth_ - 1);
        if (choice == 3) {
            return "(or " + l + " " + r + ")";
        }
        if (choice == 4) {
            return "(and " + l + " (not " + r + "))";
        }
        return "(=> " + l + " " + r + ")";
    }

    Logic logic_;
    std::mt19937 rng_;
    int depth_;
    bool shared_ = false;
    std::vector<std::string> elements_;
    std::vector<std::string> arrays_;
};

// The settings every script runs in: both engines, lazy and eager lemmas,
// and both engines without models.
std::vector<Setting> settings_for(unsigned seed) {
    const bool substitute = seed % 2 == 0;
    return {{0, true, substitute},  {0, false, substitute},       {1, true, substitute},
            {1, false, substitute}, {0, true, substitute, false}, {1, true, substitute, false}};
}

// The count requested in the environment variable, or `fallback`.
int requested(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct Tally {
    int scripts = 0;
    int sat = 0;
    int unsat = 0;
    int unknown = 0;
    int wrong_answers = 0;
    int wrong_models = 0;
    int refereed = 0;
};

// Random scripts of each logic, in every setting: every sat answer's model
// holds every active assertion and is readable through the flat model API,
// the answers agree across the settings and with a peer. The sample is
// small by default; TARNWICK_FULL_TESTS runs more, TARNWICK_ARR_SCRIPTS
// sets the number of scripts per logic, TARNWICK_ARR_FIRST_SEED the first
// seed and TARNWICK_ARR_LOGIC restricts the run to one logic.
TEST(ArrDifferential, RandomScriptsAgreeAndTheirModelsHold) {
    const int count = requested("TARNWICK_ARR_SCRIPTS", test_support::sample_size(3, 300));
    const unsigned first = static_cast<unsigned>(requested("TARNWICK_ARR_FIRST_SEED", 1));
    const char* only = std::getenv("TARNWICK_ARR_LOGIC");
    const bool referee = arr_oracle::peers_installed();
    std::map<std::string, Tally> tallies;
    // Why checks answered unknown, by the start of the solver's message.
    std::map<std::string, int> unknowns;
    int reported = 0;
    int decided = 0;
    for (const Logic logic : all_logics) {
        if (only && *only && std::string(only) != logic_name(logic)) {
            continue;
        }
        for (unsigned seed = first; seed < first + static_cast<unsigned>(count); ++seed) {
            ScriptMaker maker(logic, seed, 2 + static_cast<int>(seed % 3));
            const Script script = maker.script();
            const std::string context = std::string(logic_name(logic)) + ", seed " +
                                        std::to_string(seed) + "\n" + script.text();
            const std::vector<Setting> settings = settings_for(seed);
            std::vector<Outcome> outcomes;
            for (const Setting& s : settings) {
                outcomes.push_back(arr_oracle::run(script, s));
            }
            // z3 referees; cvc5 where z3 is missing or fails, and again where
            // z3 disagrees, which then settles the check when it answers.
            std::vector<std::string> reference;
            if (referee) {
                reference = arr_oracle::peer_answers(script, arr_oracle::Peer::Z3);
                if (reference.empty()) {
                    reference = arr_oracle::peer_answers(script, arr_oracle::Peer::CVC5);
                }
            }
            std::vector<std::string> second;
            bool second_asked = false;
            auto refuted = [&](std::size_t c, const std::string& mine) {
                if (reference.empty() || reference[c] == "unknown" || reference[c] == mine) {
                    return false;
                }
                if (!second_asked) {
                    second = arr_oracle::peer_answers(script, arr_oracle::Peer::CVC5);
                    second_asked = true;
                }
                return second.empty() || second[c] != mine;
            };
            for (std::size_t s = 0; s < settings.size(); ++s) {
                const Outcome& o = outcomes[s];
                const std::string where = context + settings[s].text() + "\n";
                Tally& t = tallies[std::string(logic_name(logic)) + " " + settings[s].text()];
                ++t.scripts;
                t.refereed += !reference.empty();
                bool wrong = o.answers.size() != script.checks();
                for (std::size_t c = 0; c < o.answers.size(); ++c) {
                    const std::string& mine = o.answers[c];
                    if (mine == "unknown") {
                        ++t.unknown;
                        continue;
                    }
                    ++decided;
                    ++(mine == "sat" ? t.sat : t.unsat);
                    if (refuted(c, mine)) {
                        wrong = true;
                    }
                    for (std::size_t o2 = 0; o2 < s; ++o2) {
                        if (c < outcomes[o2].answers.size() &&
                            outcomes[o2].answers[c] != "unknown" &&
                            outcomes[o2].answers[c] != mine) {
                            wrong = true;
                        }
                    }
                }
                for (const std::string& why : o.unknown_reasons) {
                    ++unknowns[why.substr(0, 60)];
                }
                t.wrong_answers += wrong;
                t.wrong_models += !o.faults.empty();
                if ((wrong || !o.faults.empty()) && reported++ < 10) {
                    std::string answers;
                    for (const std::string& a : o.answers) {
                        answers += " " + a;
                    }
                    std::string peer;
                    for (const std::string& a : reference) {
                        peer += " " + a;
                    }
                    std::string faults;
                    for (const std::string& f : o.faults) {
                        faults += "  " + f + "\n";
                    }
                    ADD_FAILURE() << where << (wrong ? "wrong answers:" : "answers:") << answers
                                  << "\npeer:" << peer << "\n"
                                  << faults;
                }
            }
        }
    }
    for (const auto& entry : tallies) {
        const Tally& t = entry.second;
        EXPECT_EQ(t.wrong_answers, 0) << entry.first;
        EXPECT_EQ(t.wrong_models, 0) << entry.first;
        if (count > 3) {
            std::cout << entry.first << ": " << t.scripts << " scripts (" << t.refereed
                      << " refereed), " << t.sat << " sat, " << t.unsat << " unsat, " << t.unknown
                      << " unknown, " << t.wrong_answers << " wrong answers, " << t.wrong_models
                      << " wrong models\n";
        }
    }
    if (count > 3) {
        for (const auto& entry : unknowns) {
            std::cout << entry.second << " unknown: " << entry.first << "\n";
        }
    }
    EXPECT_GT(decided, 0);
}

// The setting a deep script of this seed runs under; `forced`
// (name=value,...) takes over the drawn options.
Setting deep_setting(unsigned seed, const std::string& forced = "") {
    std::mt19937 rng(seed);
    Setting drawn{0, true, true};
    for (const auto& o : differential::forced_over(
             differential::random_options(
                 rng, {"preprocessor.", "theory.eq_propagation", "theory.interface_eq_policy",
                       "theory.pairwise_interface_eq", "theory.pure_literal_filtering",
                       "theory.la.", "theory.euf.", "theory.bv.", "theory.arr."}),
             forced)) {
        if (o.first == "theory.arr.mode") {
            drawn.mode = std::stoi(o.second);
        } else if (o.first == "theory.arr.lazy_lemmas") {
            drawn.lazy = o.second == "true";
        } else if (o.first == "preprocessor.toplevel_propagation") {
            drawn.substitute = o.second == "true";
        } else {
            drawn.extra.push_back(o);
        }
    }
    return drawn;
}

// Deep scripts, each in one engine mode under a random setting of the
// options of arrays, arithmetic, words and functions, against the default
// setting: decided answers agree with each other and the peers, every model
// holds. TARNWICK_ARR_DEEP_SCRIPTS sets the number per logic,
// TARNWICK_ARR_FIRST_SEED the first seed, TARNWICK_ARR_LOGIC one logic,
// ZENTROV_DIFFERENTIAL_FORCE (name=value,...) options over the drawn ones.
TEST(ArrDifferential, DeepScriptsUnderRandomOptions) {
    const int count = requested("TARNWICK_ARR_DEEP_SCRIPTS", test_support::sample_size(2, 30));
    const unsigned first = static_cast<unsigned>(requested("TARNWICK_ARR_FIRST_SEED", 1));
    const char* only = std::getenv("TARNWICK_ARR_LOGIC");
    const bool referee = arr_oracle::peers_installed();
    for (const Logic logic : all_logics) {
        if (only && *only && std::string(only) != logic_name(logic)) {
            continue;
        }
        Tally t;
        int checks = 0;
        int failures = 0;
        // Why checks answered unknown, by the start of the solver's message,
        // with the first seed of each.
        std::map<std::string, std::pair<int, unsigned>> unknowns;
        for (unsigned seed = first; seed < first + static_cast<unsigned>(count); ++seed) {
            ScriptMaker maker(logic, seed, 5);
            const Script script = maker.deep_script();
            const Setting drawn = deep_setting(seed, differential::forced_options());
            const Outcome mine = arr_oracle::run(script, drawn, 10000);
            const Outcome usual = arr_oracle::run(script, Setting{0, true, true}, 10000);
            if (count == 1) {
                // One seed: show what it ran and why its checks stayed open.
                std::cout << "deep seed " << seed << ", " << drawn.text() << "\n" << script.text();
                for (const Outcome* o : {&mine, &usual}) {
                    for (const std::string& why : o->unknown_reasons) {
                        std::cout << (o == &usual ? "(default setting) " : "") << "unknown: " << why
                                  << "\n";
                    }
                }
            }
            for (const Outcome* o : {&mine, &usual}) {
                for (const std::string& why : o->unknown_reasons) {
                    auto& u =
                        unknowns[(o == &usual ? "(default setting) " : "") + why.substr(0, 60)];
                    if (u.first++ == 0) {
                        u.second = seed;
                    }
                }
            }
            std::vector<std::string> reference;
            if (referee) {
                reference = arr_oracle::peer_answers(script, arr_oracle::Peer::Z3);
                if (reference.empty()) {
                    reference = arr_oracle::peer_answers(script, arr_oracle::Peer::CVC5);
                }
            }
            ++t.scripts;
            t.refereed += !reference.empty();
            bool wrong = mine.answers.size() != script.checks();
            for (std::size_t c = 0; c < mine.answers.size(); ++c) {
                const std::string& a = mine.answers[c];
                ++checks;
                if (a == "unknown") {
                    ++t.unknown;
                    continue;
                }
                ++(a == "sat" ? t.sat : t.unsat);
                const bool against_usual = c < usual.answers.size() &&
                                           usual.answers[c] != "unknown" && usual.answers[c] != a;
                bool against_peer =
                    c < reference.size() && reference[c] != "unknown" && reference[c] != a;
                if (against_peer) {
                    // cvc5 settles a disagreement with z3.
                    const std::vector<std::string> second =
                        arr_oracle::peer_answers(script, arr_oracle::Peer::CVC5);
                    against_peer = second.empty() || second[c] != a;
                }
                wrong = wrong || against_usual || against_peer;
            }
            t.wrong_answers += wrong;
            t.wrong_models += !mine.faults.empty() || !usual.faults.empty();
            if ((wrong || !mine.faults.empty() || !usual.faults.empty()) && failures++ < 5) {
                std::string answers;
                for (const std::string& a : mine.answers) {
                    answers += " " + a;
                }
                std::string faults;
                for (const std::string& f : mine.faults) {
                    faults += "  " + f + "\n";
                }
                for (const std::string& f : usual.faults) {
                    faults += "  (default setting) " + f + "\n";
                }
                ADD_FAILURE() << logic_name(logic) << ", deep seed " << seed << ", " << drawn.text()
                              << "\n"
                              << script.text() << (wrong ? "wrong answers:" : "answers:") << answers
                              << "\n"
                              << faults;
            }
        }
        std::cout << logic_name(logic) << " (deep, random options): " << t.scripts << " scripts ("
                  << t.refereed << " refereed), " << checks << " checks, " << t.sat << " sat, "
                  << t.unsat << " unsat, " << t.unknown << " unknown, " << t.wrong_answers
                  << " with wrong answers, " << t.wrong_models << " with faults of models\n";
        for (const auto& u : unknowns) {
            std::cout << "  " << u.second.first << " unknown (first at seed " << u.second.second
                      << "): " << u.first << "\n";
        }
    }
}

// The deep script of the seed under its drawn setting: no fault, an answer
// for every check, and decided answers equal to the default setting's.
// Returns the drawn setting's outcome.
Outcome expect_drawn_setting_agrees_with_default(Logic logic, unsigned seed) {
    ScriptMaker maker(logic, seed, 5);
    const Script script = maker.deep_script();
    const Setting drawn = deep_setting(seed);
    const Outcome mine = arr_oracle::run(script, drawn, 10000);
    const Outcome usual = arr_oracle::run(script, Setting{0, true, true}, 10000);
    const std::string context =
        std::string(logic_name(logic)) + ", seed " + std::to_string(seed) + ", " + drawn.text();
    EXPECT_TRUE(mine.faults.empty()) << context << ": " << mine.faults.front();
    EXPECT_EQ(mine.answers.size(), script.checks()) << context;
    for (std::size_t k = 0; k < mine.answers.size() && k < usual.answers.size(); ++k) {
        if (mine.answers[k] != "unknown" && usual.answers[k] != "unknown") {
            EXPECT_EQ(mine.answers[k], usual.answers[k]) << context << ", check " << k;
        }
    }
    return mine;
}

// Deep scripts whose settings skip the interface equalities between
// arrays and arithmetic: every model given holds, and decided answers agree
// with the default setting.
TEST(ArrDifferential, DeepScriptsWithoutInterfaceEqualitiesGiveNoFalseModels) {
    for (const unsigned seed : {32000206u, 32000247u, 32000279u, 32000284u}) {
        expect_drawn_setting_agrees_with_default(Logic::QF_AUFLIA, seed);
    }
}

// A deep script under eager lemmas, pure-literal filtering and delayed alien
// equalities whose model could once not be read ("no model iterator:
// Invalid model"): every check answers as under the default setting and
// every model holds.
TEST(ArrDifferential, DeepScriptsUnderDelayedAlienEqualitiesGiveModels) {
    expect_drawn_setting_agrees_with_default(Logic::QF_ALIA, 5054);
}

// Deep scripts whose arithmetic solver kept, past a pop, a constraint the
// search had assumed at a level below the popped point after a backjump: a
// conflict then held a literal the search had undone, which the conflict
// analysis once followed out of its tables (a crash) or looped on. The first
// under its drawn setting (eager lemmas, no substitution), whose decided
// answers agree with the default setting's, the second under the default
// setting: every check is decided, or stopped by its budget, and every model
// holds.
TEST(ArrDifferential, DeepScriptsPoppingAfterABackjumpBelowThePointGiveNoStaleConflict) {
    struct Case {
        Logic logic;
        unsigned seed;
        bool drawn;
    };
    for (const Case& c :
         {Case{Logic::QF_ALIA, 50101993u, true}, Case{Logic::QF_AUFLIA, 52000158u, false}}) {
        ScriptMaker maker(c.logic, c.seed, 5);
        const Script script = maker.deep_script();
        const Outcome o = c.drawn ? expect_drawn_setting_agrees_with_default(c.logic, c.seed)
                                  : arr_oracle::run(script, Setting{0, true, true}, 10000);
        const std::string context =
            std::string(logic_name(c.logic)) + ", seed " + std::to_string(c.seed);
        EXPECT_EQ(o.answers.size(), script.checks()) << context;
        for (const std::string& f : o.faults) {
            ADD_FAILURE() << context << ": " << f;
        }
        // A slow build may stop a check at its budget; no other unknown.
        for (const std::string& why : o.unknown_reasons) {
            EXPECT_EQ("user-requested termination", why) << context;
        }
    }
}

// A deep script under lazy arrays and delayed alien equalities whose
// integer model kept apart expressions read before a later check moved
// their values ("build_model: too many iterations"): every check is
// decided, as under the default setting, and every model holds.
TEST(ArrDifferential, DeepScriptsWhoseChecksMoveValuesKeptApartGiveModels) {
    const Outcome o = expect_drawn_setting_agrees_with_default(Logic::QF_ALIA, 48000260);
    for (std::size_t k = 0; k < o.answers.size(); ++k) {
        EXPECT_NE("unknown", o.answers[k]) << "check " << k;
    }
}

// Interface equalities made atoms one by one under interface_eq_policy=1:
// making one told the arrays new terms, whose pairs were appended to the
// list being walked (a read of freed memory under the address sanitizer).
// The script is sat in the lemmas-on-demand engine, lazy and eager, and its
// model holds.
TEST(ArrDifferential, InterfaceAtomsThatAddPairsWhileTheyAreMade) {
    const Script script = arr_oracle::script_of(
        "(set-logic QF_AUFLIA)\n"
        "(declare-fun b () (Array Int Int))\n"
        "(declare-fun i () Int)\n"
        "(declare-fun x () Int)\n"
        "(declare-fun y () Int)\n"
        "(declare-fun z () Int)\n"
        "(assert (<= z (select b (+ i 1))))\n"
        "(assert (<= x (select (store ((as const (Array Int Int)) y) 2 x) 2)))\n"
        "(check-sat)\n");
    for (const bool lazy : {true, false}) {
        const Setting setting{1, lazy, true, true, {{"theory.interface_eq_policy", "1"}}};
        const Outcome o = arr_oracle::run(script, setting, 10000);
        EXPECT_EQ(std::vector<std::string>{"sat"}, o.answers) << setting.text();
        for (const std::string& f : o.faults) {
            ADD_FAILURE() << setting.text() << ": " << f;
        }
    }
}

// Under interface_eq_policy=1 every pair of shared terms becomes an atom:
// with 2000 reads in arithmetic, two million of them. The pass made them
// without hearing the check's budget and grew by gigabytes ("malloc()
// failed" under a 3 GB limit). Each engine answers sat, or unknown because
// the budget ran out.
TEST(ArrDifferential, EagerInterfaceEqualitiesOverManyReadsHearTheBudget) {
    std::string text = "(set-logic QF_ALIA)\n(declare-fun a () (Array Int Int))\n";
    for (int k = 1; k < 2000; ++k) {
        text += "(assert (<= (select a " + std::to_string(k) + ") (select a " +
                std::to_string(k + 1) + ")))\n";
    }
    text += "(check-sat)\n";
    const Script script = arr_oracle::script_of(text);
    for (const int mode : {0, 1}) {
        const Setting setting{mode, true, true, true, {{"theory.interface_eq_policy", "1"}}};
        const Outcome o = arr_oracle::run(script, setting, 500);
        ASSERT_EQ(1u, o.answers.size()) << setting.text();
        EXPECT_NE("unsat", o.answers[0]) << setting.text();
        for (const std::string& why : o.unknown_reasons) {
            EXPECT_EQ("user-requested termination", why) << setting.text();
        }
        for (const std::string& f : o.faults) {
            ADD_FAILURE() << setting.text() << ": " << f;
        }
    }
}

// b is 2 outside i and z outside i and j, so z is 2: the base of a write
// equal to a constant array and of a write equal to a chain over another
// constant array meets both (the model once broke the write (store b i 2)).
// Decided by the axiom engine in each setting, and every model holds; the
// lemmas-on-demand engine may leave it unknown, never wrong.
TEST(ArrDifferential, BaseWrittenToAConstantArrayAndToAChainOverAnother) {
    const Script script = arr_oracle::script_of(
        "(set-logic QF_ALIA)\n"
        "(declare-fun b () (Array Int Int))\n"
        "(declare-fun i () Int)\n"
        "(declare-fun j () Int)\n"
        "(declare-fun x () Int)\n"
        "(declare-fun y () Int)\n"
        "(declare-fun z () Int)\n"
        "(assert (= (store b j y) (store ((as const (Array Int Int)) z) i x)))\n"
        "(assert (= (store b i 2) ((as const (Array Int Int)) 2)))\n"
        "(check-sat)\n"
        "(assert (distinct z 2))\n"
        "(check-sat)\n");
    const std::vector<std::string> expected{"sat", "unsat"};
    for (const int mode : {0, 1}) {
        for (const bool lazy : {true, false}) {
            for (const bool substitute : {true, false}) {
                const Setting setting{mode, lazy, substitute};
                const Outcome o = arr_oracle::run(script, setting, 10000);
                ASSERT_EQ(expected.size(), o.answers.size()) << setting.text();
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    if (mode == 0 || o.answers[k] != "unknown") {
                        EXPECT_EQ(expected[k], o.answers[k]) << setting.text() << ", check " << k;
                    }
                }
                for (const std::string& f : o.faults) {
                    ADD_FAILURE() << setting.text() << ": " << f;
                }
            }
        }
    }
}

// Deep scripts with pure-literal filtering whose array lemmas gave a literal
// filtered out on the trail its other polarity: the lemma's atom reaches the
// solvers, so answers agree with the default setting and models hold.
TEST(ArrDifferential, DeepScriptsWhoseLemmasRepolariseAFilteredLiteral) {
    expect_drawn_setting_agrees_with_default(Logic::QF_AX, 34003297);
}

// A read-over-write lemma whose new atoms, as the engine makes their
// proxies, propagate and ask the solvers for explanations: the lemma's own
// literals stay as they were (the explanations once overwrote the store
// they were read from). The script is sat and its model holds.
TEST(ArrDifferential, LemmaLiteralsOutliveTheExplanationsTheirProxiesAskFor) {
    const Script script =
        arr_oracle::script_of("(set-logic QF_AUFBV)\n"
                              "(declare-fun b () (Array (_ BitVec 2) (_ BitVec 3)))\n"
                              "(declare-fun i () (_ BitVec 2))\n"
                              "(declare-fun k () (_ BitVec 2))\n"
                              "(declare-fun y () (_ BitVec 3))\n"
                              "(declare-fun h ((_ BitVec 3)) (Array (_ BitVec 2) (_ BitVec 3)))\n"
                              "(assert (bvule y (select b #b11)))\n"
                              "(assert (= i #b01))\n"
                              "(assert (= (store b i (select (h y) #b00)) (h (select b k))))\n"
                              "(check-sat)\n");
    const Setting setting{0,
                          true,
                          false,
                          true,
                          {{"theory.arr.check_on_approx", "true"},
                           {"theory.arr.enable_nonlinear", "false"},
                           {"theory.bv.delay_propagated_eqs", "false"}}};
    const Outcome o = arr_oracle::run(script, setting, 10000);
    EXPECT_EQ(std::vector<std::string>{"sat"}, o.answers) << setting.text();
    for (const std::string& f : o.faults) {
        ADD_FAILURE() << setting.text() << ": " << f;
    }
}

// The lemmas-on-demand engine reads the other solvers' models in its
// complete check; with delayed alien equalities the integer layer can still
// have a branch to hand over then and no model of its own ("unexpected call
// to laz::Solver::build_model()"). The engine waits for a later check: the
// script is sat in every engine mode and its model holds.
TEST(ArrDifferential, ArrayModelsWaitForTheLemmasOfTheIntegerLayer) {
    const Script script =
        arr_oracle::script_of("(set-logic QF_AUFLIA)\n"
                              "(declare-fun a () (Array Int Int))\n"
                              "(declare-fun i () Int)\n"
                              "(declare-fun k () Int)\n"
                              "(declare-fun z () Int)\n"
                              "(declare-fun g (Int) Int)\n"
                              "(declare-fun h (Int) (Array Int Int))\n"
                              "(assert (distinct k i))\n"
                              "(assert (=> (= a (h 2)) (< z (select (store a i k) (g i)))))\n"
                              "(check-sat)\n");
    for (const int mode : {0, 1}) {
        for (const bool lazy : {true, false}) {
            const Setting setting{mode, lazy, false, true, {{"theory.la.delay_alien", "true"}}};
            const Outcome o = arr_oracle::run(script, setting, 10000);
            EXPECT_EQ(std::vector<std::string>{"sat"}, o.answers)
                << setting.text()
                << (o.unknown_reasons.empty() ? "" : ": " + o.unknown_reasons.front());
            for (const std::string& f : o.faults) {
                ADD_FAILURE() << setting.text() << ": " << f;
            }
        }
    }
}

// Deep scripts whose theory array values hold reads of arrays valued in
// the same model (an element of c at k is a read of (store (K y) k (select c
// k)) at k): each such read is the element of its array's value, so every
// model value agrees with reading the arrays' values, under the default
// setting and the drawn one. In the last three, elements read that way
// contradict an equality of two writes or a read of another class.
TEST(ArrDifferential, DeepScriptsWhoseArrayValuesReadArrayValuesGiveConsistentModels) {
    struct Case {
        Logic logic;
        unsigned seed;
    };
    const Case cases[] = {{Logic::QF_AX, 34001716}, {Logic::QF_AX, 35000025},
                          {Logic::QF_AX, 35000136}, {Logic::QF_AX, 39300060},
                          {Logic::QF_AX, 39301055}, {Logic::QF_AX, 39301278}};
    for (const Case& c : cases) {
        ScriptMaker maker(c.logic, c.seed, 5);
        const Script script = maker.deep_script();
        const Setting drawn = deep_setting(c.seed);
        const std::string context =
            std::string(logic_name(c.logic)) + ", seed " + std::to_string(c.seed);
        for (const Setting& setting : {Setting{0, true, true}, drawn}) {
            const Outcome o = arr_oracle::run(script, setting, 10000);
            ASSERT_EQ(o.answers.size(), script.checks()) << context << ", " << setting.text();
            for (const std::string& f : o.faults) {
                ADD_FAILURE() << context << ", " << setting.text() << ": " << f;
            }
        }
    }
}

// With the random branching taking the saved polarity, the theory gives c
// at k the value of a read made in a popped scope over (select c k), which
// has no theory value: (select c k) takes the element of c's value at k.
TEST(ArrDifferential, ReadsWithoutTheoryValuesTakeTheElementsOfTheirArraysValues) {
    const unsigned seed = 34001716;
    ScriptMaker maker(Logic::QF_AX, seed, 5);
    const Script script = maker.deep_script();
    Setting setting{0, true, true};
    setting.extra.emplace_back("dpll.branching_random_ignore_polarity", "false");
    const Outcome o = arr_oracle::run(script, setting, 10000);
    ASSERT_EQ(o.answers.size(), script.checks()) << setting.text();
    for (const std::string& f : o.faults) {
        ADD_FAILURE() << "QF_AX, seed " << seed << ", " << setting.text() << ": " << f;
    }
}

// A chain a(k+1) = store(a(k), k, k) asserted once, then rounds of reads of
// the chain equated to values, each round pushed and popped: every answer
// is the one the chain's values give (a(m)[q] is q below m and a0[q] from
// m on), and every model holds.
TEST(ArrDifferential, StoreChainRoundsPushedAndPoppedGetTheChainsAnswers) {
    const int n = 16;
    const int rounds = test_support::sample_size(8, 40);
    const Setting settings[] = {{0, true, true}, {0, true, false}, {0, false, true}};
    for (std::size_t s = 0; s < 3; ++s) {
        std::string text = "(declare-fun a0 () (Array Int Int))\n";
        for (int k = 0; k < n; ++k) {
            const std::string next = "a" + std::to_string(k + 1);
            text += "(declare-fun " + next + " () (Array Int Int))(assert (= " + next +
                    " (store a" + std::to_string(k) + " " + std::to_string(k) + " " +
                    std::to_string(k) + ")))\n";
        }
        std::vector<std::string> expected;
        std::mt19937 rng(static_cast<unsigned>(s) + 1);
        for (int round = 0; round < rounds; ++round) {
            text += "(push 1)";
            bool sat = true;
            std::map<int, int> base_values;
            const int reads = 1 + static_cast<int>(rng() % 3);
            for (int r = 0; r < reads; ++r) {
                const int m = 1 + static_cast<int>(rng() % n);
                const int q = static_cast<int>(rng() % (n + 3));
                const int v = static_cast<int>(rng() % (n + 3));
                text += "(assert (= (select a" + std::to_string(m) + " " + std::to_string(q) +
                        ") " + std::to_string(v) + "))";
                if (q < m) {
                    sat = sat && v == q;
                } else if (!base_values.insert({q, v}).second) {
                    sat = sat && base_values[q] == v;
                }
            }
            text += "(check-sat)(pop 1)\n";
            expected.push_back(sat ? "sat" : "unsat");
        }
        const Outcome o = arr_oracle::run(arr_oracle::script_of(text), settings[s], 20000);
        EXPECT_EQ(o.answers, expected) << settings[s].text() << "\n" << text;
        for (const std::string& f : o.faults) {
            ADD_FAILURE() << settings[s].text() << ": " << f;
        }
    }
}

// ---- Fixtures -------------------------------------------------------------------------

// "(K e)" stands for the constant array of the logic's array sort over e.
std::string expand_constants(const std::string& body, const std::string& array_sort) {
    std::string out;
    for (std::size_t k = 0; k < body.size(); ++k) {
        if (body.compare(k, 3, "(K ") == 0) {
            out += "((as const " + array_sort + ") ";
            k += 2;
        } else {
            out += body[k];
        }
    }
    return out;
}

// A fixture's script: the logic, the random scripts' declarations and the body.
Script case_script(Logic logic, const char* body, const char* array_sort) {
    return arr_oracle::script_of(std::string("(set-logic ") + logic_name(logic) + ")\n" +
                                 ScriptMaker(logic, 0, 2).declarations() +
                                 expand_constants(body, array_sort));
}

// The blank-separated words of `text`.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        out.push_back(w);
    }
    return out;
}

// A script of a table of decided cases, with the answers of its checks.
struct DecidedCase {
    const char* name;
    Logic logic;
    const char* array_sort;
    const char* body;
    const char* expected;
};

// Scripts that once got a wrong model, a failed model query or a wrong
// answer, over the vocabularies of the random scripts, each decided in
// every setting, with substitution on and off in turn (both with
// TARNWICK_FULL_TESTS): the answers are the expected ones, every model
// holds. An answer "unsat|unknown" admits both.
TEST(ArrDifferential, ScriptsOfFoundFaultsHoldInEverySetting) {
    const char* const int_arrays = "(Array Int Int)";
    const char* const bv_arrays = "(Array (_ BitVec 2) (_ BitVec 3))";
    const char* const sorted_arrays = "(Array I E)";
    const DecidedCase cases[] = {
        {"a function of arrays equal in value", Logic::QF_AUFLIA, int_arrays,
         "(push 1)(assert (or (not (= c (store a x y))) (= x (f (store b j x)))))(check-sat)"
         "(push 1)(assert (or (= a b) (<= 1 0)))(assert (= y (f b)))"
         "(assert (<= (f (K 0)) (select c j)))(check-sat)"
         "(push 1)(assert (= y 2))(assert (= (select n 0) c))(check-sat)",
         "sat sat sat"},
        // No solver values the sum, which is rebuilt over its arguments'
        // values; rebuilt in another order it was no longer the index of the
        // array value's entry, and the read failed the model's check.
        {"a read at a sum that no solver values", Logic::QF_AUFLIA, int_arrays,
         "(assert (<= (ite (= b (K 2)) 1 (f b)) 1))(assert (<= (select (h x) (+ k 2)) (f b)))"
         "(check-sat)",
         "sat"},
        {"a read equal to a free constant", Logic::QF_ALIA, int_arrays,
         "(assert (= x (select a 1)))(check-sat)", "sat"},
        {"a read of an array over declared sorts", Logic::QF_AX, sorted_arrays,
         "(assert (distinct x y))(assert (= (select a i) x))(check-sat)", "sat"},
        {"a write beside unused constants", Logic::QF_ALIA, int_arrays,
         "(assert (= c (store b i y)))(check-sat)", "sat"},
        // c is met only in parts that simplify away.
        {"an array the model never met", Logic::QF_AX, sorted_arrays,
         "(assert (= (ite (not (= b c)) x x) z))"
         "(assert (= (select (store (store (store b k z) j z) k x) i) z))"
         "(assert (= (select (ite (= x z) (store (store b i x) k y) (store a k (select a i))) j)"
         " (ite (= (ite (distinct (ite (= y (ite (not q) x z)) (ite p x z) (select a j)) x x) x"
         " (select (ite p (K z) (K y)) k)) (select a k)) (select a j) x)))"
         "(assert (= (select c i) (select c i)))(assert (= b a))(check-sat)",
         "sat"},
        {"an extensionality pair across write groups", Logic::QF_AX, sorted_arrays,
         "(assert (distinct (select b k) z x))(assert (=> (= c (store a k z)) (= (store b i x) b)))"
         "(assert (= (store b j x) (store (store a k z) i (ite (distinct z x (select c j)) x y))))"
         "(check-sat-assuming ((not p) q))",
         "sat"},
        {"an array over declared sorts in an incremental check", Logic::QF_AX, sorted_arrays,
         "(assert (distinct x (select (ite (= (K z) b) c (K y)) k) z))"
         "(check-sat-assuming ((not p)))",
         "sat"},
        {"an equality of reads made by congruence reaches arithmetic", Logic::QF_ALIA, int_arrays,
         "(assert (< (select (K x) j) 1))(assert (= (store b i x) (store a i 1)))(check-sat)",
         "unsat"},
        {"arguments of a function that only the equality solver sets apart", Logic::QF_AUFBV,
         bv_arrays, "(assert (= #b010 (f c)))(assert (= (h (f b)) (h y)))(check-sat)", "sat"},
        {"a class whose member is a function argument", Logic::QF_AUFLIA, int_arrays,
         "(assert (= a b))(assert (= (store c j y) (store (h 0) i x)))(assert (= (h x) c))"
         "(check-sat)",
         "sat"},
        {"an array if-then-else kept apart from its branch by a function", Logic::QF_AUFLIA,
         int_arrays,
         "(assert (= (ite (= j i) (select (ite (not (= c b)) (h 1) (K 0)) (+ (g j) 2)) k) (g 0)))"
         "(check-sat-assuming (p q))"
         "(assert (=> (= z (select (store c k (select (store b 2 y) (g j))) j))"
         " (< (f (ite (= c (K y)) c (store b i y))) (f b))))"
         "(check-sat-assuming ((not p)))",
         "sat sat"},
        {"a write over an array a function is applied to", Logic::QF_AUFLIA, int_arrays,
         "(assert (<= y (f b)))(assert (= c (store b i (f c))))(check-sat)", "sat"},
        {"invented values of a small sort", Logic::QF_AUFBV, bv_arrays,
         "(assert (and (distinct (bvadd i #b10) #b01)"
         " (bvult (ite (= (K #b000) (ite (= (K x) a) b c)) x #b001) (select (h y) j))))"
         "(assert (bvule x (select b i)))(assert (= b a))(check-sat)",
         "sat"},
        {"the index of an extensionality lemma", Logic::QF_ABV, bv_arrays,
         "(assert (or (= (select a #b11) (select a #b01)) (not (= (bvadd i #b11) i))))"
         "(assert (=> (= a (K x)) (= j i)))(check-sat)",
         "sat"},
        {"a function applied to an array value outside the problem", Logic::QF_AUFBV, bv_arrays,
         "(assert (= a (store (store c k (select c j)) i (select c i))))"
         "(assert (= y (f (ite (not (bvult (select a (g i)) y)) (store (ite p (K z) c) j x)"
         " (store a j #b000)))))"
         "(assert (= b (store b i (select (store (ite p b (K x)) i z) #b01))))"
         "(assert (=> (bvult (f (store a (bvadd j #b10) (select a k))) (select (K #b000) i))"
         " (= a (K x))))(check-sat)",
         "sat"},
        {"defaults of many groups over a small sort", Logic::QF_AUFBV, bv_arrays,
         "(push 1)(assert (=> p (not (= (bvadd k #b11) (bvadd (g j) #b01)))))"
         "(assert (=> (bvult (select (store b j (select b k)) #b10) x)"
         " (bvult #b000 (ite (= (ite p #b000 y) x) x z))))"
         "(assert (and (= (ite (= (h (f (store b #b11 #b000))) (store b i (select (h y) k))) (K x)"
         " (store (ite (= (K x) (h y)) (store a k y) (K y)) i (select c k))) a)"
         " (not (= (h (select (ite (not q) b (K #b000)) #b10))"
         " (store (store (h #b010) i (select (K y) j)) j (ite (= y z) #b010 y))))))"
         "(check-sat-assuming (p q))",
         "sat"},
        // z3 answers the second check sat with a model that falsifies the
        // last assertion: two writes cannot cover four indices.
        {"constant bases over a small index sort", Logic::QF_ABV, bv_arrays,
         "(push 1)(assert (= y #b001))(assert (= (store a #b01 #b010) a))"
         "(assert (not (= (ite (distinct #b10 k) (K z) a) (store b i (select a k)))))"
         "(assert (and (= c (store b i x)) (not (bvule (ite (= c (K #b000)) #b010 #b000) y))))"
         "(check-sat)(assert (= (K y) (store b (bvadd k #b10) (select a #b00))))(check-sat)",
         "sat unsat|unknown"},
        // Once read a clause freed by the pop.
        {"a backtrack point popped over a lemma waiting for level 0", Logic::QF_AUFBV, bv_arrays,
         "(push 1)(assert (or (not (= (select (ite (not (= (ite p c a) (store (K #b010) i z)))"
         " (store a j x) (store c k #b000)) i) (ite (not (= (store c (g i) (select c #b10))"
         " (store (h z) j y))) (select c (bvadd i #b10)) (select (store b i z) (g i)))))"
         " (not (distinct k j))))"
         "(assert (= (store (h #b010) i x) (store (store (store c k y) (bvadd k #b01)"
         " (select (K x) i)) (bvadd i #b00) (f (ite (not q) (K y) c)))))"
         "(assert (and (= b (store (store (K x) #b00 (select (K y) i)) i #b000))"
         " (not (= #b01 k))))(check-sat-assuming (p q))(pop 1)"
         "(assert (=> q (=> (not (= b (ite (not (bvule (select a k) z))"
         " (h (select (K #b010) i)) a))) (= c (store a (g i) (ite p z x))))))"
         "(assert (=> p (and (not (= (store (K x) (bvadd k #b00) z) c))"
         " (not (= a (store (store c i x) (g i) y))))))(check-sat)"
         "(push 1)(assert (=> (bvule (select b j) x) (not (bvult (select (h x) i) (ite (not q) z "
         "z)))))"
         "(assert (or (= (ite (= (g k) (g j)) (select (K #b010) #b00) (select a i)) z)"
         " (bvult (f b) z)))(check-sat)(pop 1)"
         "(assert (=> p (bvule (ite (= c (store (h y) j #b000)) (select a i) y)"
         " (ite (= (store b i #b000) b) y y))))(check-sat)",
         "sat sat sat sat"},
        // The pop took the witness index of (= a b) from the bit-vector
        // solver but left it marked as shared there: it got no value, then
        // one equal to i in the model; with every index read equal, sat.
        {"a witness index shared again after a pop", Logic::QF_AUFBV, bv_arrays,
         "(push 1)(assert (not (= a b)))(check-sat)(pop 1)"
         "(assert (= i (g i)))(assert (or (= x (select b i)) (= (K x) (store c j y))))"
         "(assert (not (= b a)))(check-sat)",
         "sat sat"},
        // The read of a at 2 must reach the write over the if-then-else,
        // then the constant array: lifted only where the base array is in
        // the nonlinear set.
        {"an if-then-else base array under a constant array", Logic::QF_ALIA, int_arrays,
         "(assert (= (K x) (store (ite q a b) i (select a i))))(assert q)"
         "(assert (distinct i 2))(assert (distinct x (select a 2)))(check-sat)",
         "unsat"},
        {"a base array equal to a write further down", Logic::QF_ALIA, int_arrays,
         "(assert (= (store (K x) j y) (store c j z)))"
         "(assert (= c (store (ite q a b) i (select a i))))(assert (distinct j 2))(assert q)"
         "(assert (distinct i 2))(assert (distinct x (select a 2)))(check-sat)",
         "unsat"},
        {"a model over a base array equal to a write", Logic::QF_ALIA, int_arrays,
         "(assert (= (store (store (K x) j y) i (+ y 1)) (store c j (ite p x z))))"
         "(assert (= (ite (not (= (store b j x) a)) (store (K x) i 0) c)"
         " (store (ite (not q) (K y) a) i (select a i))))"
         "(assert (and (< (select (store b k 0) i) (+ y 1)) (not (= (select a 2) z))))"
         "(check-sat-assuming ((not p)))",
         "sat"},
        // The axiom engine leaves a lemma out; without models it answered
        // sat, with them its model check answers unknown.
        {"an axiom left out, seen by the model check alone", Logic::QF_AX, sorted_arrays,
         "(assert (distinct z y x))"
         "(assert (= (store (ite (= a (store (store c i z) k z)) (store (store c k x) k (ite p y "
         "z))"
         " (ite (not (= (select c i) x)) (store b k z) b)) i x) (ite (not (= (store (ite (not (="
         " (select b k) (select c i))) a (store c i y)) i (select (store (K x) i y) k)) b))"
         " (store (K z) i x) (store (store (store c i y) j (select c i)) k z))))"
         "(assert (=> (= (store a i (ite (not (= x z)) (select a j) (select (K z) i))) (store (K z)"
         " k (ite (not (distinct x x x)) (ite (distinct (select b j) y (select a j)) y z)"
         " (select a i)))) (= y x)))"
         "(assert (and (= (select (K y) j) y) (not (not (= (K y) b)))))(check-sat)",
         "unsat|unknown"},
        // The witness read of (= c (K e)) over the constant array is e
        // itself: taken for a witness read, e went unchecked.
        {"a constant array over a read", Logic::QF_AX, sorted_arrays,
         "(assert (= c (K (select b k))))"
         "(assert (not (= (select c i) (select (store b i (select b k)) k))))(check-sat)",
         "unsat"},
        // The read made (g j) an index the arithmetic solver shares; the pop
        // took away its older standing as an interface term too, and (g j)
        // got a value of its own.
        {"an interface term used as an index inside a push", Logic::QF_AUFLIA, int_arrays,
         "(assert (= (+ j 1) (+ (g j) 2)))(push 1)(assert (not (= (select a (g j)) 0)))"
         "(check-sat)(pop 1)(check-sat)",
         "sat sat"},
        {"a witness index after a pop over a small index sort", Logic::QF_ABV, bv_arrays,
         "(push 1)(assert (not (= a b)))(check-sat)(pop 1)"
         "(assert (= (select a #b00) (select b #b00)))(assert (= (select a #b01) (select b #b01)))"
         "(assert (= (select a #b10) (select b #b10)))(assert (= (select a #b11) (select b #b11)))"
         "(assert (not (= b a)))(check-sat)",
         "sat unsat"},
        // The read equality asserted inside the push is also the atom of a
        // write lemma made later: the pop must take its reads and writes
        // from the axiom engine, else a read the last check no longer has
        // gets a value apart from its array's. The lemmas-on-demand engine
        // must make the write lemmas that the pop dropped again.
        {"an atom equal to a write lemma asserted inside a push", Logic::QF_AX, sorted_arrays,
         "(assert (=> q (= a (store (store b i z) j"
         " (ite (= (store c i y) (store c i z)) x (select (K z) i))))))"
         "(push 1)(assert (=> q (= (select a i) (select (store c i (select a i)) i))))"
         "(check-sat-assuming (p q))(pop 1)"
         "(assert (=> p (or (= b b) (not (= (select (store b i x) i) (select a i))))))"
         "(assert (=> p (= (ite (= x (ite (= c (ite p c (K z))) (select b k) z)) (store b k x)"
         " (K z)) (ite (not (= (select c i) x)) b a))))(check-sat)",
         "sat sat"},
        // A read over a write of (select c k), made inside the push, names
        // the class of c's element at k; (select c k) has no theory value and
        // took a fresh one while its element was valued, apart from c's
        // value at k.
        {"a read without a theory value whose element is over the read itself", Logic::QF_AX,
         sorted_arrays,
         "(assert (and (= (select (store (store c j x) i y) k) z) (not (= c (store c i x)))))"
         "(check-sat)(assert (not (= y z)))"
         "(push 1)(assert (= a c))(assert (= (select (store (K y) k (select c k)) i) (select c k)))"
         "(assert (= a b))(assert (= (store b k z) b))(check-sat)(pop 1)"
         "(assert (= (store a j x) c))(push 1)(assert (= (select c k) (select c k)))(check-sat)",
         "sat unsat sat"},
        // k took a value while an array value was settled, (+ k 2) not yet
        // the sum over it; j then took that sum for a fresh value, and
        // (g j) met (g (+ k 2)).
        {"a fresh value equal to a sum over a value settled before", Logic::QF_AUFLIA, int_arrays,
         "(assert (= (g j) 2))(assert (not (= (K z) (h (select c (g (+ k 2)))))))(check-sat)",
         "sat"},
        // (select a k) = (select a #b11) came from the equality solver while
        // the engine backjumped; the bit-vector engine kept it for the level
        // left, dropped it at the next backjump, and the equality solver,
        // whose classes kept it, never sent it again.
        {"an equality of reads sent while the engine backjumps", Logic::QF_AUFBV, bv_arrays,
         "(assert (and (not (bvult (select b i) (select a k))) (not (bvule (select a j) #b010))))"
         "(assert (=> p (bvule (select (store a #b11 #b000) j) (select b #b01))))(check-sat)"
         "(assert (=> p (and (bvule (select a i) x) (bvult (ite (not q) y z) z))))"
         "(assert (= #b11 k))(check-sat-assuming ((not p)))"
         "(assert (and (not (= y (select (store a j z) i))) (not (bvult x #b010))))"
         "(check-sat-assuming ((not p) q))"
         "(assert (= (ite (= (K #b001) b) (f (K #b000)) y) #b000))(check-sat)",
         "sat sat sat sat"},
        // A backjump of the equality solver went through a state above its
        // target and sent the congruences of that state; the arithmetic
        // solver kept one the target lacks, and its explanation had no atom.
        {"congruences of a state a backjump passes through", Logic::QF_AUFLIA, int_arrays,
         "(push 1)(assert (and (not (<= (select (store c j z) 2) (f a)))"
         " (not (not (= (ite (= k i) x y) (select (K y) (+ i 0)))))))"
         "(check-sat-assuming ((not p)))"
         "(push 1)(assert (=> p (= a (store (K x) (+ i 0) (select a 0)))))"
         "(assert (or (= (ite (not (= (store c i y) (store (store b i y) j z))) (store b j z) c) a)"
         " (not (distinct (+ (+ 0 0) 2) i))))"
         "(assert (or (not (<= (select c j) (select (h 2) (+ i 1)))) (not (= 0 z))))"
         "(check-sat-assuming ((not p) q))"
         "(push 1)(assert (= (ite (= (store a (g i) (select a k)) (store c 0 (ite (not q) x x)))"
         " (store (h 2) j (f b)) b) (store a j (select (ite p b (K x)) (+ 2 0)))))"
         "(check-sat-assuming (p q))"
         "(assert (=> q (not (= (store c k x) (ite (= x (f b)) a c)))))(assert (< y x))"
         "(assert (and (= b (store c j (select (K x) 1))) (not (= y z))))"
         "(check-sat-assuming ((not p)))",
         "sat sat sat sat"},
        // The write under the outer one is equal to (K y), the chain's
        // bottom to no constant array: the outer write's constant base is
        // found through the class of the inner one.
        {"a chain over a write equal to a constant array", Logic::QF_ALIA, int_arrays,
         "(assert (= (store (store a k y) i x) (K x)))(assert (= (store a k y) (K y)))"
         "(check-sat)(assert (distinct x y))(check-sat)",
         "sat unsat"},
        // a is (store (store b 0 1) x 0) and (store (h ..) 0 j): the reads
        // of b lifted up to a's class at indices no lemma reads there must
        // also reach (h ..), else its value breaks the second write.
        {"reads lifted into a class reach the bases of its other writes", Logic::QF_AUFLIA,
         int_arrays,
         "(assert (=> q (= 2 k)))(check-sat)(assert (=> (= a b) (= a (ite p a b))))"
         "(assert (=> (= (ite (not (= c a)) a b) a) false))(assert (not (distinct k 0)))"
         "(push 1)(assert (= (store (store b 0 1) x 0) a))(assert (=> p p))"
         "(assert (or false (distinct i 0)))"
         "(assert (= (ite (= a (store (h (select a (+ i 1))) 0 j)) (ite (not (= b (store b 0 y)))"
         " (store a 0 0) (store (ite (= a (store a 0 (select a 1))) a b) z 1)) a) b))"
         "(check-sat-assuming (p p))",
         "sat sat"},
        // b is x outside 2 and (g i), and 0 or z outside i and (+ i 1): the
        // chains over b meet the constant arrays of each other's classes.
        {"two chains over one base beside constant arrays of their classes", Logic::QF_AUFLIA,
         int_arrays,
         "(assert (= (store (store b 2 x) (g i) (select b 2))"
         " (store (K x) (g i) (ite (not q) y x))))(assert (not (= 2 (select a k))))"
         "(assert (= (store b (+ i 1) y) (store (ite (not q) (K 0) (K z)) i y)))"
         "(assert (=> (distinct j i) (= (store b i z) a)))(check-sat)",
         "sat"},
        // With p, a is y at #b00 and otherwise outside k, and the chain over
        // it is x outside i.
        {"a chain over a base that another chain makes a constant array", Logic::QF_AUFBV,
         bv_arrays,
         "(assert (= c (K y)))(check-sat-assuming (p p))"
         "(assert (=> p (= (store (store a k (ite (not (= c (store a #b00 y))) x y)) i x) (K x))))"
         "(check-sat)",
         "sat sat"},
    };
    std::size_t index = 0;
    for (const DecidedCase& c : cases) {
        ++index;
        const Script script = case_script(c.logic, c.body, c.array_sort);
        const std::vector<std::string> expected = words_of(c.expected);
        for (const bool substitute : {false, true}) {
            if (!test_support::sampled(index + (substitute ? 1 : 0), 2)) {
                continue;
            }
            for (Setting setting : settings_for(substitute ? 0 : 1)) {
                const Outcome o = arr_oracle::run(script, setting);
                const std::string where = std::string(c.name) + ", " + setting.text();
                ASSERT_EQ(o.answers.size(), expected.size()) << where;
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    EXPECT_NE(("|" + expected[k] + "|").find("|" + o.answers[k] + "|"),
                              std::string::npos)
                        << where << ", check " << k << ": " << o.answers[k];
                }
                for (const std::string& f : o.faults) {
                    ADD_FAILURE() << where << ": " << f;
                }
            }
        }
    }
}

// Scripts whose models once broke an array axiom in the setting they ran
// in, each run there by both engines, lazy and eager, with substitution on
// and off: the answers are the expected ones and every model holds.
TEST(ArrDifferential, ModelFaultsOfOneSettingHoldThere) {
    struct Case {
        const char* name;
        Logic logic;
        const char* array_sort;
        const char* body;
        std::vector<std::pair<std::string, std::string>> options;
        const char* expected;
    };
    const Case cases[] = {
        // a is a chain over (K x), the write over a a chain over (K y): both
        // constant values agree outside the three indices written, which the
        // axiom engine saw only once the write over a was rebased onto a's
        // chain.
        {"a write over a base equal to a chain over another constant array",
         Logic::QF_AUFBV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (not (= (store (store (store (store (ite (= (h #b010) (K x)) a"
         " (store (K x) k #b010)) (bvadd (bvadd #b10 #b01) #b10) #b010) j (select a (g i)))"
         " (g (bvadd (g i) #b01)) x) i x) (h #b010))))"
         "(assert (and (= (store a (g (bvadd (g i) #b01)) x) (store (K y) (g k) #b001))"
         " (not (not (= (ite (= (h #b010) (K x)) a (store (K x) k #b010)) a)))))"
         "(assert (bvule (select (store a #b01 z) j) (select a i)))"
         "(check-sat-assuming ((not p) q))",
         {},
         "sat"},
        // (= j i) occurs only in a read-over-write lemma, positively: the
        // arithmetic solver withheld its split and set j = i while the
        // arrays read different elements of (store c i x) at i and j.
        {"an index equality of a lemma kept from the arithmetic alone",
         Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (not (<= (ite (not (= (K z) (select n 1))) 2 x) z)))"
         "(assert (= (store c j y) (store c 1 z)))"
         "(assert (=> (= (select n i) (store (K x) k z)) (< (select (K z) i)"
         " (select (store (select (store n i (select (store n j (store c i x)) (+ i 3))) i) i y)"
         " j))))(check-sat)",
         {{"theory.la.pivoting_greedy_threshold", "1"},
          {"theory.la.pure_equality_filtering", "true"}},
         "sat"},
        // (= (select c j) ite) occurs only positively and is false: the
        // equality solver keeps (select c j) apart from (select a j), the
        // arithmetic, filtering, does not. Taken for a witness of a != c,
        // it left a and c = (K y) without an extensionality lemma, and the
        // arithmetic's model made both (K 0).
        {"a witness read apart only by an equality that occurs only positively",
         Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (not (= a (K y))))(assert (= (ite (= c (select n i)) (select c j)"
         " (select a j)) k))(assert (= (K y) c))(check-sat)",
         {{"theory.la.pure_equality_filtering", "true"}, {"theory.arr.enable_witness", "true"}},
         "sat"},
        // Without auto_wr_lemma the write's read at its own index was no
        // read the engine held: the write's value lacked the element
        // written, and in the second script a write of the same class over
        // another base got no read-over-write lemma for it.
        {"a write whose own read the engine does not hold",
         Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (and (bvult y (select (store a #b01 z) j)) (bvult y z)))(check-sat)",
         {{"theory.arr.auto_wr_lemma", "false"}},
         "sat"},
        {"a write's own read under another write of its class",
         Logic::QF_AUFBV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (= (store (store c k (select a #b00)) j (select c i)) (store a k x)))"
         "(assert (or (= (store a #b01 y) c)"
         " (bvule (select (store (store b k (select (ite p b c) i)) k y) i) x)))(check-sat)",
         {{"theory.arr.auto_wr_lemma", "false"},
          {"theory.bv.eager", "false"},
          {"theory.bv.lazydpll.branching_random_frequency", "0.1"}},
         "sat"},
        // a is (K #b001) written at #b11, the write over a the constant
        // array (K x): outside the two indices written both hold, so x is
        // #b001 and #b000. The lemmas-on-demand engine compared the write
        // with (K x) only once a's class lent it its chain over (K #b001).
        {"a write over a base equal to a chain over a constant array, decided by both engines",
         Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (= (K x) (store a i #b000)))(assert (= (store (K #b001) #b11 y) a))"
         "(check-sat-assuming ((not p)))",
         {},
         "unsat"},
        // The write's base is an ite equal to (store b #b00 #b000), whose
        // base b is (K z): the write reaches its constant array through two
        // classes, and z and y must agree outside the indices written.
        {"a write reaching its constant array through two classes",
         Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (= (store (ite (= z x) b (store b #b00 #b000)) i z) c))(assert (= (K z) b))"
         "(assert (= c (store (K y) i #b001)))(check-sat)(assert (distinct y z))(check-sat)",
         {},
         "sat unsat"},
        // (store b i (f (K z))) is (K x), b a write over c, and the write
        // (store c 1 i) is (K y): the two constant arrays meet in c's class
        // only through b's, and x and y must agree outside the indices
        // written.
        {"two constant arrays over one base through a write of another class",
         Logic::QF_AUFLIA,
         "(Array Int Int)",
         "(assert (= (store c 1 i) (K y)))"
         "(assert (and (= (h j) (store (h j) k j)) (not (not (= (K x) (h j))))))"
         "(assert (= (store b i (f (K z))) (h i)))(assert (= b (store c j (f (h z)))))"
         "(assert (= (h j) (h i)))(check-sat-assuming ((not p)))",
         {},
         "sat"},
        // The write lemma of (store a i (select a j)) reads the element
        // written on its left: given out in the pushed check, it was not
        // given again after the pop, and the lemmas-on-demand engine's model
        // had the write without its element.
        {"a write lemma whose element is a read, given again after a pop",
         Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (=> (= (K z) c) (= (store a i (select a j)) (store a #b00 x))))(push 1)"
         "(assert (= (store c i (select a k)) (K #b000)))(check-sat-assuming (p q))(pop 1)"
         "(check-sat)",
         {},
         "sat sat"},
        // The last pass over the interface equalities found (= (g i) 0),
        // an atom of a lemma, needed and unassigned: the model was built,
        // with (g i) = 0 in the arithmetic and (select c (g i)) apart from
        // (select c 0), before the search decided it.
        {"an interface equality still to decide when the model is built",
         Logic::QF_AUFLIA,
         "(Array Int Int)",
         "(assert (distinct i (g i)))(assert (not (not (= b (store b i (select a (+ j 2)))))))"
         "(check-sat)(assert (= (store b i (select b 0)) c))(check-sat-assuming ((not p)))"
         "(assert (= b a))(assert (< z (select a (g i))))(assert (= a (store c 1 j)))"
         "(check-sat)",
         {},
         "sat sat sat"},
        // The lemmas-on-demand engine checked its reads with j = k; the
        // arithmetic's model, built again for the interface equalities, then
        // kept j and k apart, and the read at j was no longer one at k.
        {"reads checked against models that were built again",
         Logic::QF_ALIA,
         "(Array Int Int)",
         "(check-sat)(assert (<= (select (store a k x) j) x))(check-sat-assuming (p))",
         {},
         "sat sat"},
        // The write lemma of a sum element is rearranged by the simplifier,
        // its read no side of its own: at the pop it was taken for a lemma
        // of a write no longer registered and dropped, and not given again.
        {"a write lemma of a sum element, given again after a pop",
         Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (<= k (select (store b j (+ y 1)) k)))(push 1)(check-sat-assuming (p))(pop 1)"
         "(check-sat-assuming (p))",
         {},
         "sat sat"},
        // (store (K z) j x), a chain over a constant array, is in the class
        // of (store a k x), whose base's reads the nonlinear set did not lift
        // to the write: a read of a at a fresh index kept a value apart from
        // z, and the model of the write broke the axiom.
        {"a write equal to a write chain over a constant array lifts its base's reads",
         Logic::QF_AX,
         "(Array I E)",
         "(push 1)(assert (= y (select (K x) i)))(assert (= z (select c k)))"
         "(assert (distinct (select a j) z (select a j)))(assert (= a c))(pop 1)"
         "(assert (not (= x z)))"
         "(assert (or (= c (store c k (select (K x) i))) (= a (ite (not (= (ite (= b (store b k"
         " (select c i))) b (K x)) c)) (store b i x) (store c k x)))))(push 1)(check-sat)"
         "(assert (= c (store a j (select b k))))(assert (not (= x (select a k))))(check-sat)"
         "(assert (= (store b j (select c i)) (K z)))"
         "(assert (= (select c i) (select (ite (= (select (store c j x) i) (select b j))"
         " (store a k x) (store a i (ite (= z (select (ite (= z (select c k)) a"
         " (store a i z)) k)) (select b j) (select a i)))) k)))(check-sat)",
         {},
         "sat sat sat"},
        // (store c i x) is (K x) and (store c i y) is a, which is (K #b010):
        // c agrees with both constant arrays outside i, so x is #b010. Over
        // a base that reaches no constant array, the lemmas-on-demand engine
        // compared neither write with the other's constant array, and its
        // model of c broke one of the writes.
        {"a base under two writes equal to constant arrays of two values",
         Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (= (ite (not (= (store c i x) (K x))) (K x) a) (store c i y)))"
         "(assert (= (K #b010) a))(check-sat)(assert (distinct x #b010))(check-sat)",
         {},
         "sat unsat"},
        // The same with the second write equal to a write over a, an array
        // equal to a constant array in its class only.
        {"a base under writes equal to a constant array and to a write over one",
         Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (= (ite (not (= (store c k x) (K x))) a (store a i x)) (store c i x)))"
         "(assert (= (K #b010) a))(check-sat)(assert (distinct x #b010))(check-sat)",
         {},
         "sat unsat"},
        {"a base under two chains equal to constant arrays, with functions",
         Logic::QF_AUFBV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(push 1)(assert (=> p (=> (bvule (select (store a (bvadd (g j) #b11) (select (K z) i))"
         " #b10) x) (not (= a (ite (not (= (bvadd (bvadd i #b01) #b01) (g i)))"
         " (h (select (K #b001) i)) b))))))"
         "(assert (=> (distinct j (g #b01)) (distinct k #b11)))"
         "(assert (or (= c (ite (= (store (store b k (f (K #b001))) (bvadd i #b01) z) (K x))"
         " (store (h (f a)) i z) b)) (not (= c a))))(check-sat)"
         "(push 1)(assert (=> (not (= x (f a))) (bvule x (f (store b i y)))))"
         "(check-sat-assuming (p q))",
         {},
         "sat sat"},
    };
    for (const Case& c : cases) {
        const Script script = case_script(c.logic, c.body, c.array_sort);
        const std::vector<std::string> expected = words_of(c.expected);
        for (const int mode : {0, 1}) {
            for (const bool lazy : {true, false}) {
                for (const bool substitute : {true, false}) {
                    const Setting setting{mode, lazy, substitute, true, c.options};
                    const Outcome o = arr_oracle::run(script, setting, 10000);
                    const std::string where = std::string(c.name) + ", " + setting.text();
                    EXPECT_EQ(expected, o.answers)
                        << where
                        << (o.unknown_reasons.empty() ? "" : ": " + o.unknown_reasons.front());
                    for (const std::string& f : o.faults) {
                        ADD_FAILURE() << where << ": " << f;
                    }
                }
            }
        }
    }
}

// Without interface equalities the words' values of the indices never meet
// the arrays' classes, and a sat answer is unknown: the model the arrays
// build then is not checked, and no check ends on an error of it.
TEST(ArrDifferential, UnreconciledModelsEndNoCheckOnAnError) {
    const Script script =
        case_script(Logic::QF_ABV,
                    "(assert (= (store c i (select a i)) (K x)))(assert (not (= b (store a j y))))"
                    "(check-sat-assuming ((not p) q))",
                    "(Array (_ BitVec 2) (_ BitVec 3))");
    for (const int mode : {0, 1}) {
        for (const bool lazy : {true, false}) {
            for (const bool substitute : {true, false}) {
                const Setting setting{
                    mode,
                    lazy,
                    substitute,
                    true,
                    {{"theory.interface_eq_policy", "3"}, {"theory.bv.eager", "false"}}};
                const Outcome o = arr_oracle::run(script, setting, 10000);
                EXPECT_EQ(std::vector<std::string>{"unknown"}, o.answers) << setting.text();
                for (const std::string& why : o.unknown_reasons) {
                    EXPECT_EQ(std::string::npos, why.find("array model"))
                        << setting.text() << ": " << why;
                }
                for (const std::string& f : o.faults) {
                    ADD_FAILURE() << setting.text() << ": " << f;
                }
            }
        }
    }
}

// The axiom engine (mode 0) gives the expected answers, the lemmas-on-demand
// engine the same or unknown; models hold and no unknown is an error of the
// array model. With stops, the axiom engine too may stop at the budget.
void expect_decided(const DecidedCase& c, const Setting& setting, int budget_ms = 3000,
                    bool stops = false) {
    const Script script = case_script(c.logic, c.body, c.array_sort);
    const std::vector<std::string> expected = words_of(c.expected);
    const Outcome o = arr_oracle::run(script, setting, budget_ms);
    const std::string where = std::string(c.name) + ", " + setting.text();
    ASSERT_EQ(o.answers.size(), expected.size()) << where;
    std::size_t unknowns = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const bool unknown = o.answers[k] == "unknown";
        const bool stopped = unknown && unknowns < o.unknown_reasons.size() &&
                             o.unknown_reasons[unknowns] == "user-requested termination";
        unknowns += unknown ? 1 : 0;
        if ((setting.mode == 0 && !(stops && stopped)) || !unknown) {
            EXPECT_EQ(o.answers[k], expected[k]) << where << ", check " << k;
        }
    }
    for (const std::string& why : o.unknown_reasons) {
        EXPECT_EQ(std::string::npos, why.find("array model")) << where << ": " << why;
    }
    for (const std::string& f : o.faults) {
        ADD_FAILURE() << where << ": " << f;
    }
}

// Write chains over a base array that only the search makes equal to a
// constant array, beside another constant array in the chain's class, two
// chains over one base equal to constant arrays of two values, and two
// chains of one class over bases equal to such arrays: the axiom engine
// decides each (its model checked), the lemmas-on-demand engine answers the
// same or unknown. Over a declared index sort the two constant values are
// made equal unless the fresh index meets the write's; two constant arrays
// without writes are equal only with their values.
TEST(ArrDifferential, WritesOverBasesEqualToConstantArraysAreDecided) {
    const DecidedCase cases[] = {
        {"a disjunct makes the base a constant array", Logic::QF_AX, "(Array I E)",
         "(assert (or (distinct (ite (= (select (K z) k) (select c j)) (select b i) z) (select c k)"
         " z) (= (K z) a)))(assert (= (store a k x) (K x)))(check-sat)",
         "sat"},
        {"the other disjunct needs the write to cover its own index", Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (or (= a (K z)) (= a (store c 0 1))))(assert (= (store a k x) (K x)))"
         "(assert (distinct x z))(assert (distinct (select c 0) 1))(assert (= (select c k) 5))"
         "(assert (= x 3))(check-sat)",
         "sat"},
        {"neither disjunct can hold", Logic::QF_ALIA, "(Array Int Int)",
         "(assert (or (= a (K z)) (= a (store c 0 1))))(assert (= (store a k x) (K x)))"
         "(assert (distinct x z))(assert (distinct (select c 0) 1))(assert (= (select c k) 5))"
         "(assert (= x 3))(assert (distinct k 0))(check-sat)",
         "unsat"},
        {"two writes over one base equal to constant arrays of two values", Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (= (store c k z) (K z)))(assert (= (store c i y) (K x)))(assert (distinct x z))"
         "(check-sat)",
         "unsat"},
        {"two writes over one base with a declared index sort", Logic::QF_AX, "(Array I E)",
         "(assert (= (store c k z) (K z)))(assert (= (store c i y) (K x)))(check-sat)", "sat"},
        // No writes cover a sort that has one value at least: x is z.
        {"two constant arrays of two values over a declared index sort", Logic::QF_AX,
         "(Array I E)",
         "(assert (= (ite p (K x) a) (K z)))(assert (distinct x z))(assert p)(check-sat)", "unsat"},
        {"a chain of two writes over bit-vector indices", Logic::QF_ABV,
         "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (or p (= a (K #b001))))(assert (not p))"
         "(assert (= (store (store a i x) j y) (K #b010)))(check-sat)",
         "unsat"},
        // The class of the two writes holds no constant array; each base is
        // one in its own class.
        {"two chains of one class over bases equal to constant arrays", Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (= (store b 0 0) (store a 0 0)))(assert (= b (K 0)))"
         "(push 1)(assert (= a (K 1)))(check-sat)(pop 1)(assert (= a (K i)))(check-sat)",
         "unsat sat"},
        // b is 2 outside 0, by the write over it equal to (K 2); the other
        // chain of (store b 0 0)'s class is over (K z).
        {"a chain whose base is a constant array outside another chain over it", Logic::QF_ALIA,
         "(Array Int Int)",
         "(assert (= a (K z)))(assert (= (store b 0 0) (store a 0 0)))"
         "(assert (= (store b 0 2) (K 2)))(check-sat)(assert (distinct z 2))(check-sat)",
         "sat unsat"},
        // c is a chain over a and one over an if-then-else that the search
        // makes (K 0): a is 0 outside 0 and 1, so a[i] = 2 puts i at 0 or 1.
        {"a chain over an if-then-else made a constant array beside a chain over another base",
         Logic::QF_ALIA, "(Array Int Int)",
         "(assert (=> p (= (ite (= (select (store n 0 (store a 2 2)) 1) c) c a) a)))"
         "(assert (= c (store (store a 0 0) 1 0)))(check-sat-assuming (p q))"
         "(assert (= c (store (ite (= (store a i 2) a) (K 0) (K 1)) 0 0)))(check-sat)",
         "sat sat"},
        // a is (K #b010). Either the if-then-else is a, so x is #b010 and c
        // is #b010 outside i; or c is x outside k and #b010 outside i, so x
        // is #b010 at a third index. Either way c[j] is x.
        {"a write over a constant array equal to a write over a base read elsewhere",
         Logic::QF_ABV, "(Array (_ BitVec 2) (_ BitVec 3))",
         "(assert (= (ite (not (= (store c k x) (K x))) a (store a i x)) (store c i x)))"
         "(assert (= (K #b010) a))(assert (distinct (select c j) x))(assert (distinct i j))"
         "(check-sat)",
         "unsat"},
        // The second assertion puts the chain over (select (store n i ...) j),
        // which the search makes (K 1), in the class of a chain over a write
        // of a: a's reads go up that chain to meet the constant array.
        {"a chain over a read of an array of arrays made a constant array beside a chain over "
         "another base",
         Logic::QF_ALIA, "(Array Int Int)",
         "(assert (= a (store (ite (= a (store (store (select (store n i (store a j z)) j) i z)"
         " 0 1)) a c) i (ite (not (= (K 1) (select n j))) z 1))))(check-sat)"
         "(assert (= (store (select (store n i (store a j z)) j) i z)"
         " (store (store a k (+ y 1)) 1 (select (store c i x) i))))(check-sat)",
         "sat sat"},
    };
    for (const DecidedCase& c : cases) {
        for (const bool substitute : {false, true}) {
            for (const Setting& setting : settings_for(substitute ? 0 : 1)) {
                expect_decided(c, setting);
            }
        }
    }
}

// Under eager interface equalities, delayed alien equalities and no
// deductions of the arithmetic, the search made false an eager interface
// equality of an extensionality lemma's fresh index and 0: the sides of its
// split, which become decisions with it only, were left unassigned, and the
// arithmetic put the index on 0 while the equality solver kept it apart from
// 0 ("array model does not satisfy a read"). The axiom engine decides
// the script (its models checked), the lemmas-on-demand engine answers the
// same or unknown, and no check ends on an error of the array model; all
// with substitution, without which the eager interface equalities outgrow
// the budget. The axiom engine's sixth check takes about a second on an
// idle machine and has run past a minute in a full test run: it may
// stop at the budget, but it answers no other unknown. The lemmas-on-demand
// engine stops at its budget on the last check: a short one.
TEST(ArrDifferential, EagerInterfaceEqualitiesMadeFalseAreDecidedWithTheirSplits) {
    const DecidedCase cases[] = {
        {"an interface equality over an extensionality index made false", Logic::QF_ALIA,
         "(Array Int Int)",
         "(check-sat-assuming (p q))(assert (not (<= y z)))(assert (not (= a (ite (not (="
         " (ite (distinct 2 k) b (store c j (ite (distinct j (+ i 2)) (+ y 1) x))) (store c"
         " j (ite (distinct j (+ i 2)) (+ y 1) x)))) b (store b (+ j 1) z)))))(assert"
         " (distinct (+ i 2) 0))(assert (distinct (+ (+ i 1) 2) 2))(check-sat-assuming ((not"
         " p) q))(check-sat-assuming (p q))(assert (not (= b a)))(assert (or (<= (ite"
         " (distinct j (+ i 2)) (+ y 1) x) 1) (= (select (store n 0 (ite (distinct 2 k) b"
         " (store c j (ite (distinct j (+ i 2)) (+ y 1) x)))) 0) c)))(assert (not (distinct"
         " i 0)))(check-sat)(check-sat-assuming (p))(check-sat)(assert (= (ite (= z (select"
         " (store b (+ (+ j 1) 0) z) i)) b (ite (not (= a (store b j (select (select (store"
         " n 0 (store a 0 1)) 0) k)))) a b)) (store (store (ite (not (= j i)) (ite (<= z 2)"
         " (ite (not q) a c) (ite (not q) (K y) b)) b) i (select (ite (distinct j (+ i 2))"
         " (select (store n 0 (store a 0 1)) 0) (store c j z)) (+ j 2))) i z)))(assert (<="
         " (select c i) (select (store (store (ite (< 1 (ite (not q) x z)) a b) j (select (K"
         " x) 0)) 2 (select (ite (distinct j (+ i 2)) (select (store n 0 (store a 0 1)) 0)"
         " (store c j z)) (+ j 2))) 0)))(assert (and (= 2 y) (not (not (= (store (select n"
         " 1) i (select (ite (distinct j (+ i 2)) (select (store n 0 (store a 0 1)) 0)"
         " (store c j z)) (+ j 2))) (select (store n i (K 0)) j))))))(push 1)(assert (or (="
         " 0 (+ i 1)) (= a (store (ite true (ite (<= z 2) (ite (not q) a c) (ite (not q) (K"
         " y) b)) b) 0 1))))(pop 1)(assert (or (not (= z z)) (= a (store a j (+ z 1)))))"
         "(check-sat-assuming ((not p)))",
         "sat sat sat sat sat sat sat"},
    };
    const std::vector<std::pair<std::string, std::string>> options = {
        {"theory.interface_eq_policy", "1"},
        {"theory.la.delay_alien", "true"},
        {"theory.la.deduction_enabled", "false"}};
    for (const DecidedCase& c : cases) {
        for (Setting setting : settings_for(0)) {
            setting.extra = options;
            expect_decided(c, setting, setting.mode == 0 ? 3000 : 300, true);
        }
    }
}

// Under eager interface equalities, the lemmas-on-demand engine's lemma
// i = j or a[j] = (store a i x)[j] is over two of them, neither a decision
// of the search: it stayed open, came back at each final check, and the
// check never ended. Both engines decide the script, models checked.
TEST(ArrDifferential, LemmasOverEagerInterfaceEqualitiesAreDecided) {
    const DecidedCase c{"a read over a write beside an order of two reads", Logic::QF_ALIA,
                        "(Array Int Int)",
                        "(assert (<= (select a i) (select a j)))(check-sat)"
                        "(assert (distinct (select (store a i x) j) x))(check-sat)",
                        "sat sat"};
    const Script script = case_script(c.logic, c.body, c.array_sort);
    for (const bool substitute : {false, true}) {
        for (Setting setting : settings_for(substitute ? 0 : 1)) {
            setting.extra = {{"theory.interface_eq_policy", "1"}};
            const Outcome o = arr_oracle::run(script, setting, 10000);
            EXPECT_EQ(words_of(c.expected), o.answers) << setting.text();
            for (const std::string& f : o.faults) {
                ADD_FAILURE() << setting.text() << ": " << f;
            }
        }
    }
}

// Kept scripts, read as they stand, and variants with assertions added
// before their check, each decided in every setting with its models checked.
// A write equal to a constant array of arrays constrains its base array at
// every index but its own; an answer "unsat|unknown" admits both.
TEST(ArrDifferential, KeptScriptsAndTheirVariantsHoldInEverySetting) {
    struct Case {
        const char* file;
        const char* added;
        const char* expected;
    };
    const Case cases[] = {
        {"auflia_arr_mode1_hang.smt2", "", "sat"},
        {"auflia_arr_mode1_hang.smt2", "(assert (not (= v5 633)))", "sat"},
        {"auflia_arr_mode1_hang.smt2", "(assert (= v5 633))(assert (= v6 0))", "sat"},
        {"auflia_arr_mode1_hang.smt2", "(assert (not (= v5 633)))(assert (not (= v6 612)))",
         "unsat"},
        {"auflia_arr_mode1_hang.smt2", "(assert (not b1))", "unsat"},
        {"auflia_arr_mode1_hang.smt2", "(assert (= v5 0))(assert (not (= (select v8 5) 612)))",
         "unsat"},
        {"auflia_arr_mode1_hang.smt2", "(assert (not (= (select (select v12 (+ v2 1)) v5) 612)))",
         "unsat"},
        {"abv_model_value_8bit_index_slow.smt2", "", "sat"},
        {"abv_model_value_8bit_index_slow.smt2", "(assert (= (select a (bvadd x #x01)) #x07))",
         "sat"},
        {"abv_model_value_8bit_index_slow.smt2",
         "(assert (not (= (select (store a #x00 #x07) x) #x07)))", "unsat"},
    };
    for (const Case& c : cases) {
        std::ifstream in(std::string(TARNWICK_TEST_DATA "/zentrov/slow/") + c.file);
        ASSERT_TRUE(in) << c.file;
        std::stringstream text;
        text << in.rdbuf();
        std::string script_text = text.str();
        const std::size_t check = script_text.rfind("(check-sat)");
        ASSERT_NE(check, std::string::npos) << c.file;
        script_text.insert(check, c.added);
        const Script script = arr_oracle::script_of(script_text);
        for (const bool substitute : {false, true}) {
            for (Setting setting : settings_for(substitute ? 0 : 1)) {
                const Outcome o = arr_oracle::run(script, setting);
                const std::string where =
                    std::string(c.file) + " " + c.added + ", " + setting.text();
                ASSERT_EQ(o.answers.size(), 1u) << where;
                EXPECT_NE(("|" + std::string(c.expected) + "|").find("|" + o.answers[0] + "|"),
                          std::string::npos)
                    << where << ": " << o.answers[0]
                    << (o.unknown_reasons.empty() ? "" : " " + o.unknown_reasons[0]);
                for (const std::string& f : o.faults) {
                    ADD_FAILURE() << where << ": " << f;
                }
            }
        }
    }
}

// The top-level commands of a printed script.
std::vector<std::string> commands_of(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (char c : text) {
        if (depth == 0 && c != '(') {
            continue;
        }
        current += c;
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            out.push_back(current);
            current.clear();
        }
    }
    return out;
}

// Ends a solve that runs longer than its budget: it answers unknown then.
using arr_oracle::Budget;

// Every theory lemma of random runs, both modes, is valid: its negation is
// unsatisfiable for z3 (extensionality lemmas, which hold for a witness
// index only, aside).
TEST(ArrDifferential, TheoryLemmasAreValid) {
    const std::string z3 = test_support::find_on_path("z3");
    if (z3.empty()) {
        GTEST_SKIP() << "z3 is not installed";
    }
    int checked = 0;
    for (const int mode : {0, 1}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            ScriptMaker maker(seed % 2 ? Logic::QF_AUFLIA : Logic::QF_AX, seed + 1000, 2);
            const std::vector<std::string> frame = maker.assertions();
            zent_config cfg = zent_create_config();
            zent_set_option(cfg, "theory.arr.mode", std::to_string(mode).c_str());
            zent_set_option(cfg, "preprocessor.toplevel_propagation", "false");
            zent_set_option(cfg, "dpll.store_tlemmas", "true");
            zent_env env = zent_create_env(cfg);
            Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(3)};
            zent_set_termination_test(env, &Budget::test, &budget);
            std::string text = maker.declarations();
            for (const std::string& a : frame) {
                text += "(assert " + a + ")\n";
            }
            const zent_term f = zent_from_smtlib2(env, text.c_str());
            ASSERT_NE(f.repr, nullptr) << zent_last_error_message(env);
            zent_assert_formula(env, f);
            zent_solve(env);
            std::size_t n = 0;
            zent_term* lemmas = zent_get_theory_lemmas(env, &n);
            std::vector<std::string> decls;
            std::vector<std::string> negations;
            for (std::size_t k = 0; k < n && k < 60; ++k) {
                char* printed =
                    zent_to_smtlib2_ext(env, zent_make_not(env, lemmas[k]), "QF_AUFLIA", 0);
                ASSERT_NE(printed, nullptr) << zent_last_error_message(env);
                // An extensionality lemma holds for some value of its fresh
                // witness index, not for every one: its clause is checked
                // from the records in clause_validity_test.
                const std::string whole(printed);
                if (whole.find(".array_witness") != std::string::npos ||
                    whole.find("._fresh_read_idx_") != std::string::npos) {
                    zent_free(printed);
                    continue;
                }
                for (const std::string& c : commands_of(printed)) {
                    if (c.rfind("(declare-", 0) == 0) {
                        if (std::find(decls.begin(), decls.end(), c) == decls.end()) {
                            decls.push_back(c);
                        }
                    } else if (c.rfind("(assert", 0) == 0) {
                        negations.push_back(c);
                    }
                }
                zent_free(printed);
            }
            zent_free(lemmas);
            zent_destroy_env(env);
            zent_destroy_config(cfg);
            if (negations.empty()) {
                continue;
            }
            std::string script = "(set-logic ALL)\n";
            for (const std::string& d : decls) {
                script += d + "\n";
            }
            for (const std::string& a : negations) {
                script += "(push 1)\n" + a + "\n(check-sat)\n(pop 1)\n";
            }
            char path[] = "/tmp/zent_arr_lemmas_XXXXXX";
            const int fd = mkstemp(path);
            ASSERT_GE(fd, 0);
            close(fd);
            std::ofstream(path) << script;
            const test_support::ProgramOutcome run =
                test_support::run_program(z3, "z3", {"-smt2", path});
            unlink(path);
            std::istringstream lines(run.out);
            std::size_t k = 0;
            for (std::string line; std::getline(lines, line);) {
                if (line == "sat" || line == "unsat" || line == "unknown") {
                    EXPECT_EQ(line, "unsat") << "mode " << mode << ", seed " << seed
                                             << ": the lemma is not valid: " << negations[k];
                    ++k;
                    ++checked;
                }
            }
            EXPECT_EQ(k, negations.size()) << run.out << run.err;
        }
    }
    EXPECT_GT(checked, 0);
}
} // namespace arr_differential
