// Array problems decided end to end: random scripts over reads, writes,
// constant arrays, array equalities, nested arrays and functions of arrays,
// with push and pop, decided with the array options in several settings.
// Every sat is checked by the tests' own evaluator on the model's values,
// and the answers agree across settings and with z3 and cvc5 where they are
// installed. Fixtures of faults follow.
#include "tests/support/run_program.h"
#include "tests/support/test_scale.h"
#include "zentrov/api/capi.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace arr_differential {

using zent::Term;

// ---- The tests' own evaluator --------------------------------------------------

struct Val;
using Array = std::shared_ptr<std::pair<std::map<long, Val>, std::shared_ptr<Val>>>;

struct Val {
    enum Kind { BOOL, NUM, ARRAY } kind = BOOL;
    long n = 0;
    Array a;

    static Val boolean(bool b) {
        Val v;
        v.n = b ? 1 : 0;
        return v;
    }
    static Val num(long k) {
        Val v;
        v.kind = NUM;
        v.n = k;
        return v;
    }
    const Val& read(long i) const {
        auto found = a->first.find(i);
        return found == a->first.end() ? *a->second : found->second;
    }
};

// Equality of values; arrays over the integers differ outside their maps
// when their defaults do.
bool same(const Val& x, const Val& y) {
    if (x.kind != Val::ARRAY) {
        return x.n == y.n;
    }
    if (!same(*x.a->second, *y.a->second)) {
        return false;
    }
    for (const auto& e : x.a->first) {
        if (!same(e.second, y.read(e.first))) {
            return false;
        }
    }
    for (const auto& e : y.a->first) {
        if (!same(e.second, x.read(e.first))) {
            return false;
        }
    }
    return true;
}

// A text equal for equal values: array entries equal to the default are
// left out.
std::string canonical(const Val& v) {
    if (v.kind != Val::ARRAY) {
        return std::to_string(v.n);
    }
    const std::string base = canonical(*v.a->second);
    std::string out = "[" + base;
    for (const auto& e : v.a->first) {
        const std::string element = canonical(e.second);
        if (element != base) {
            out += " " + std::to_string(e.first) + ":" + element;
        }
    }
    return out + "]";
}

struct Unevaluable {
    std::string what;
};

// Evaluates terms under the values of a model: free constants and
// applications of uninterpreted functions take the value the solver gives
// them, and two applications of one function to equal arguments must have
// equal values.
class ModelEvaluator {
public:
    ModelEvaluator(zent_env env, zent::TermManager& tm) : env_(env), tm_(tm) {}

    Val eval(const Term* t) {
        auto found = memo_.find(t);
        if (found != memo_.end()) {
            return found->second;
        }
        Val v = compute(t);
        memo_[t] = v;
        return v;
    }
    // Set when two applications of one function broke congruence.
    std::string incongruent;

private:
    Val model_value(const Term* t) {
        zent_term value = zent_get_model_value(env_, zent::capi::mk(t));
        if (!value.repr) {
            throw Unevaluable{"no model value for " + t->to_str()};
        }
        const Term* v = zent::capi::term(value);
        if (v == t) {
            throw Unevaluable{"the model value of " + t->to_str() + " is itself"};
        }
        return eval_value(v);
    }
    // A value term: a numeral, true, false, a constant array or a write.
    Val eval_value(const Term* v) {
        const zent::Symbol* s = v->get_symbol();
        if (s == tm_.get_true_symbol() || s == tm_.get_false_symbol() ||
            tm_.is_number(s, nullptr) || tm_.is_array_const(s, nullptr, nullptr) ||
            tm_.is_array_write(s, nullptr, nullptr)) {
            return eval(v);
        }
        throw Unevaluable{"the model value " + v->to_str() + " is not a value"};
    }
    Val compute(const Term* t) {
        const zent::Symbol* s = t->get_symbol();
        zent::QNumber q;
        if (s == tm_.get_true_symbol()) {
            return Val::boolean(true);
        }
        if (s == tm_.get_false_symbol()) {
            return Val::boolean(false);
        }
        if (tm_.is_number(s, &q)) {
            return Val::num(std::stol(q.to_str()));
        }
        if (tm_.is_constant(s)) {
            return model_value(t);
        }
        if (tm_.is_uninterpreted_function(s)) {
            std::string key;
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                key += canonical(eval(t->get_child(i))) + ",";
            }
            const Val v = model_value(t);
            auto entry = apps_.find({s, key});
            if (entry == apps_.end()) {
                apps_.insert({{s, key}, v});
            } else if (!same(entry->second, v)) {
                incongruent = t->to_str();
            }
            return v;
        }
        switch (tm_.get_tag(s)) {
        case zent::SymbolTag::AND: {
            bool b = true;
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                b = eval(t->get_child(i)).n != 0 && b;
            }
            return Val::boolean(b);
        }
        case zent::SymbolTag::OR: {
            bool b = false;
            for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
                b = eval(t->get_child(i)).n != 0 || b;
            }
            return Val::boolean(b);
        }
        case zent::SymbolTag::NOT:
            return Val::boolean(eval(t->get_child(0)).n == 0);
        case zent::SymbolTag::IFF:
        case zent::SymbolTag::EQ:
            return Val::boolean(same(eval(t->get_child(0)), eval(t->get_child(1))));
        case zent::SymbolTag::LEQ:
            return Val::boolean(eval(t->get_child(0)).n <= eval(t->get_child(1)).n);
        case zent::SymbolTag::PLUS:
            return Val::num(eval(t->get_child(0)).n + eval(t->get_child(1)).n);
        case zent::SymbolTag::TIMES:
            return Val::num(eval(t->get_child(0)).n * eval(t->get_child(1)).n);
        case zent::SymbolTag::ITE:
            return eval(t->get_child(0)).n != 0 ? eval(t->get_child(1)) : eval(t->get_child(2));
        case zent::SymbolTag::ARRAY_READ:
            return eval(t->get_child(0)).read(eval(t->get_child(1)).n);
        case zent::SymbolTag::ARRAY_WRITE: {
            Val v = eval(t->get_child(0));
            auto copy = std::make_shared<std::pair<std::map<long, Val>, std::shared_ptr<Val>>>(*v.a);
            copy->first[eval(t->get_child(1)).n] = eval(t->get_child(2));
            v.a = copy;
            return v;
        }
        case zent::SymbolTag::ARRAY_CONST: {
            Val v;
            v.kind = Val::ARRAY;
            v.a = std::make_shared<std::pair<std::map<long, Val>, std::shared_ptr<Val>>>();
            v.a->second = std::make_shared<Val>(eval(t->get_child(0)));
            return v;
        }
        default:
            throw Unevaluable{"no evaluation of " + t->to_str()};
        }
    }

    zent_env env_;
    zent::TermManager& tm_;
    std::map<const Term*, Val> memo_;
    std::map<std::pair<const zent::Symbol*, std::string>, Val> apps_;
};

// ---- Random scripts -----------------------------------------------------------------

const char* const declarations =
    "(declare-fun a () (Array Int Int))\n"
    "(declare-fun b () (Array Int Int))\n"
    "(declare-fun c () (Array Int Int))\n"
    "(declare-fun n () (Array Int (Array Int Int)))\n"
    "(declare-fun i () Int)\n"
    "(declare-fun j () Int)\n"
    "(declare-fun k () Int)\n"
    "(declare-fun x () Int)\n"
    "(declare-fun y () Int)\n"
    "(declare-fun f ((Array Int Int)) Int)\n"
    "(declare-fun g (Int) Int)\n";

class ScriptMaker {
public:
    explicit ScriptMaker(unsigned seed) : rng_(seed) {}

    // One frame: a few assertions.
    std::vector<std::string> frame() {
        std::vector<std::string> out;
        const int n = 1 + pick(4);
        for (int m = 0; m < n; ++m) {
            out.push_back(clause());
        }
        return out;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::string index() {
        switch (pick(7)) {
        case 0:
            return "i";
        case 1:
            return "j";
        case 2:
            return "k";
        case 3:
            return std::to_string(pick(3));
        case 4:
            return "(+ i 1)";
        case 5:
            return "(g j)";
        default:
            return pick(2) ? "x" : "i";
        }
    }
    std::string element(int depth) {
        switch (depth > 0 ? pick(6) : pick(3)) {
        case 0:
            return std::to_string(pick(3));
        case 1:
            return "x";
        case 2:
            return "y";
        case 3:
        case 4:
            return "(select " + array(depth - 1) + " " + index() + ")";
        default:
            return "(f " + array(depth - 1) + ")";
        }
    }
    std::string array(int depth) {
        switch (depth > 0 ? pick(7) : pick(4)) {
        case 0:
            return "a";
        case 1:
            return "b";
        case 2:
            return "c";
        case 3:
            return "((as const (Array Int Int)) " + std::to_string(pick(2)) + ")";
        case 4:
        case 5:
            return "(store " + array(depth - 1) + " " + index() + " " + element(depth - 1) + ")";
        default:
            return pick(2) ? "(select n " + index() + ")"
                           : "(select (store n " + index() + " " + array(depth - 1) + ") " +
                                 index() + ")";
        }
    }
    std::string atom() {
        switch (pick(4)) {
        case 0:
        case 1:
            return "(= " + array(2) + " " + array(2) + ")";
        case 2:
            return "(= " + element(2) + " " + element(2) + ")";
        default:
            return "(<= " + element(2) + " " + element(1) + ")";
        }
    }
    std::string literal() {
        const std::string a = atom();
        return pick(3) == 0 ? "(not " + a + ")" : a;
    }
    std::string clause() {
        if (pick(3) != 0) {
            return literal();
        }
        return "(or " + literal() + " " + literal() + ")";
    }

    std::mt19937 rng_;
};

// The answers of a peer program to the script's checks, one per check;
// empty when the program failed.
std::vector<std::string> peer_answers(const std::string& program, const std::string& name,
                                      const std::vector<std::string>& args,
                                      const std::vector<std::vector<std::string>>& frames) {
    std::ostringstream script;
    script << "(set-logic ALL)\n" << declarations;
    for (const auto& frame : frames) {
        script << "(push 1)\n";
        for (const std::string& a : frame) {
            script << "(assert " << a << ")\n";
        }
        script << "(check-sat)\n";
    }
    char path[] = "/tmp/zent_arr_diff_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return {};
    }
    close(fd);
    {
        std::ofstream out(path);
        out << script.str();
    }
    std::vector<std::string> all = args;
    all.push_back(path);
    const test_support::ProgramOutcome run = test_support::run_program(program, name, all);
    unlink(path);
    std::vector<std::string> answers;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "sat" || line == "unsat" || line == "unknown") {
            answers.push_back(line);
        }
    }
    if (answers.size() != frames.size()) {
        return {};
    }
    return answers;
}

// Ends a solve that runs longer than its budget: it answers unknown then.
struct Budget {
    std::chrono::steady_clock::time_point end;
    static int test(void* data) {
        return std::chrono::steady_clock::now() > static_cast<Budget*>(data)->end ? 1 : 0;
    }
};

struct Setting {
    int mode;
    bool lazy;
    bool substitute;
};

// Runs the frames in one environment, each frame pushed on the last, and
// checks every model; returns the answers ("sat", "unsat" or "unknown").
std::vector<std::string> decide(const Setting& setting,
                                const std::vector<std::vector<std::string>>& frames,
                                const std::string& context) {
    zent_config cfg = zent_create_config();
    zent_set_option(cfg, "model_generation", "true");
    zent_set_option(cfg, "theory.arr.mode", std::to_string(setting.mode).c_str());
    zent_set_option(cfg, "theory.arr.lazy_lemmas", setting.lazy ? "true" : "false");
    zent_set_option(cfg, "preprocessor.toplevel_propagation",
                    setting.substitute ? "true" : "false");
    zent_env env = zent_create_env(cfg);
    Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(3)};
    zent_set_termination_test(env, &Budget::test, &budget);
    zent::TermManager& tm = *zent::capi::env_of(env)->get_term_manager();
    std::vector<std::string> answers;
    std::vector<const Term*> asserted;
    bool first = true;
    for (const auto& frame : frames) {
        zent_push_backtrack_point(env);
        std::string text = first ? declarations : "";
        first = false;
        for (const std::string& a : frame) {
            text += "(assert " + a + ")\n";
        }
        zent_term formula = zent_from_smtlib2(env, text.c_str());
        EXPECT_NE(formula.repr, nullptr) << context << ": " << zent_last_error_message(env);
        if (!formula.repr) {
            break;
        }
        zent_assert_formula(env, formula);
        asserted.push_back(zent::capi::term(formula));
        const zent_result r = zent_solve(env);
        if (r == ZENT_SAT) {
            answers.push_back("sat");
            ModelEvaluator eval(env, tm);
            try {
                for (const Term* t : asserted) {
                    EXPECT_EQ(eval.eval(t).n, 1)
                        << context << ": the model falsifies " << t->to_str();
                }
                EXPECT_EQ(eval.incongruent, "") << context << ": incongruent application";
            } catch (const Unevaluable& u) {
                // No model is not a wrong model: the value query failed
                // with an error.
                EXPECT_NE(zent_last_error_message(env), nullptr) << context << ": " << u.what;
            }
        } else if (r == ZENT_UNSAT) {
            answers.push_back("unsat");
        } else {
            answers.push_back("unknown");
        }
    }
    zent_destroy_env(env);
    zent_destroy_config(cfg);
    return answers;
}

std::string describe(const std::vector<std::vector<std::string>>& frames) {
    std::string out;
    for (const auto& frame : frames) {
        out += "(push 1)\n";
        for (const std::string& a : frame) {
            out += "(assert " + a + ")\n";
        }
        out += "(check-sat)\n";
    }
    return out;
}

TEST(ArrDifferential, RandomScriptsAgreeAndTheirModelsHold) {
    const std::string z3 = test_support::find_on_path("z3");
    const std::string cvc5 = test_support::find_on_path("cvc5");
    const Setting settings[] = {{0, true, false}, {0, false, true}, {1, true, false},
                                {1, false, true}};
    int decided = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        ScriptMaker maker(seed);
        std::vector<std::vector<std::string>> frames;
        const int depth = 1 + static_cast<int>(seed % 3);
        for (int d = 0; d < depth; ++d) {
            frames.push_back(maker.frame());
        }
        const std::string context = "seed " + std::to_string(seed) + "\n" + describe(frames);
        std::vector<std::vector<std::string>> results;
        for (std::size_t s = 0; s < 4; ++s) {
            results.push_back(decide(settings[s], frames, context + "setting " + std::to_string(s) + "\n"));
        }
        std::vector<std::string> reference;
        if (!z3.empty()) {
            reference = peer_answers(z3, "z3", {"-smt2"}, frames);
        }
        if (reference.empty() && !cvc5.empty()) {
            reference = peer_answers(cvc5, "cvc5", {"--incremental", "--lang=smt2"}, frames);
        }
        for (std::size_t s = 0; s < results.size(); ++s) {
            ASSERT_EQ(results[s].size(), frames.size()) << context;
            for (std::size_t f = 0; f < frames.size(); ++f) {
                const std::string& mine = results[s][f];
                if (mine == "unknown") {
                    continue;
                }
                ++decided;
                if (!reference.empty() && reference[f] != "unknown") {
                    EXPECT_EQ(mine, reference[f]) << context << "setting " << s << ", check " << f;
                }
                for (std::size_t o = 0; o < s; ++o) {
                    if (results[o][f] != "unknown") {
                        EXPECT_EQ(mine, results[o][f]) << context << "settings " << o << ", " << s;
                    }
                }
            }
        }
    }
    EXPECT_GT(decided, 0);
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
        const Setting& setting = settings[s];
        zent_config cfg = zent_create_config();
        zent_set_option(cfg, "model_generation", "true");
        zent_set_option(cfg, "theory.arr.lazy_lemmas", setting.lazy ? "true" : "false");
        zent_set_option(cfg, "preprocessor.toplevel_propagation",
                        setting.substitute ? "true" : "false");
        zent_env env = zent_create_env(cfg);
        Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(20)};
        zent_set_termination_test(env, &Budget::test, &budget);
        zent::TermManager& tm = *zent::capi::env_of(env)->get_term_manager();
        std::string chain = "(declare-fun a0 () (Array Int Int))\n";
        for (int k = 0; k < n; ++k) {
            const std::string next = "a" + std::to_string(k + 1);
            chain += "(declare-fun " + next + " () (Array Int Int))(assert (= " + next +
                     " (store a" + std::to_string(k) + " " + std::to_string(k) + " " +
                     std::to_string(k) + ")))\n";
        }
        const zent_term base = zent_from_smtlib2(env, chain.c_str());
        ASSERT_NE(base.repr, nullptr) << zent_last_error_message(env);
        zent_assert_formula(env, base);
        std::mt19937 rng(static_cast<unsigned>(s) + 1);
        for (int round = 0; round < rounds; ++round) {
            zent_push_backtrack_point(env);
            std::string text;
            std::string context =
                "setting " + std::to_string(s) + " round " + std::to_string(round) + ":";
            bool expected = true;
            std::map<int, int> base_values;
            const int reads = 1 + static_cast<int>(rng() % 3);
            for (int r = 0; r < reads; ++r) {
                const int m = 1 + static_cast<int>(rng() % n);
                const int q = static_cast<int>(rng() % (n + 3));
                const int v = static_cast<int>(rng() % (n + 3));
                const std::string read = "(= (select a" + std::to_string(m) + " " +
                                         std::to_string(q) + ") " + std::to_string(v) + ")";
                text += "(assert " + read + ")";
                context += " " + read;
                if (q < m) {
                    expected = expected && v == q;
                } else if (!base_values.insert({q, v}).second) {
                    expected = expected && base_values[q] == v;
                }
            }
            const zent_term formula = zent_from_smtlib2(env, text.c_str());
            ASSERT_NE(formula.repr, nullptr) << context << ": " << zent_last_error_message(env);
            zent_assert_formula(env, formula);
            const zent_result r = zent_solve(env);
            ASSERT_NE(r, ZENT_UNKNOWN) << context;
            EXPECT_EQ(r == ZENT_SAT, expected) << context;
            if (r == ZENT_SAT) {
                ModelEvaluator eval(env, tm);
                try {
                    EXPECT_EQ(eval.eval(zent::capi::term(base)).n, 1) << context;
                    EXPECT_EQ(eval.eval(zent::capi::term(formula)).n, 1) << context;
                } catch (const Unevaluable& u) {
                    EXPECT_NE(zent_last_error_message(env), nullptr) << context << ": " << u.what;
                }
            }
            zent_pop_backtrack_point(env);
        }
        zent_destroy_env(env);
        zent_destroy_config(cfg);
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
            ScriptMaker maker(seed + 1000);
            const std::vector<std::string> frame = maker.frame();
            zent_config cfg = zent_create_config();
            zent_set_option(cfg, "theory.arr.mode", std::to_string(mode).c_str());
            zent_set_option(cfg, "preprocessor.toplevel_propagation", "false");
            zent_set_option(cfg, "dpll.store_tlemmas", "true");
            zent_env env = zent_create_env(cfg);
            Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(3)};
            zent_set_termination_test(env, &Budget::test, &budget);
            std::string text = declarations;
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
                char* printed = zent_to_smtlib2_ext(env, zent_make_not(env, lemmas[k]), "QF_AUFLIA", 0);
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
