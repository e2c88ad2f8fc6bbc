// One environment running a random floating-point script through the flat
// interface, with every sat model checked under the tests' own evaluator.
#ifndef TESTS_ZENTROV_THEORY_FP_FP_FLATRUN_H
#define TESTS_ZENTROV_THEORY_FP_FP_FLATRUN_H

#include "tests/zentrov/theory/fp/fp_scripts.h"
#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fpscripts {

// One environment running a script through the flat interface.
class FlatRun {
public:
    // extra: further options; with tolerate_errors a check may end in an
    // error ("unknown") without failing the test.
    FlatRun(int mode, int bit_blast_mode,
            const std::vector<std::pair<std::string, std::string>>& extra = {},
            bool tolerate_errors = false)
        : tolerate_errors_(tolerate_errors), assumptions_(0) {
        zent_config cfg = zent_create_config();
        EXPECT_EQ(0, zent_set_option(cfg, "model_generation", "true"));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.mode", std::to_string(mode).c_str()));
        EXPECT_EQ(0, zent_set_option(cfg, "theory.fp.bit_blast_mode",
                                     std::to_string(bit_blast_mode).c_str()));
        for (const auto& option : extra) {
            EXPECT_EQ(0, zent_set_option(cfg, option.first.c_str(), option.second.c_str()));
        }
        env_ = zent_create_env(cfg);
        zent_destroy_config(cfg);
        what_ =
            "mode " + std::to_string(mode) + ", bit-blast mode " + std::to_string(bit_blast_mode);
    }
    ~FlatRun() { zent_destroy_env(env_); }

    // From now on about one assertion in n (none with 0), drawn by seed, is
    // assumed at every check while its backtrack point is open instead of
    // asserted: a literal as itself, another formula through a fresh atom
    // defined as it.
    void assume_some(unsigned n, unsigned seed) {
        assumptions_ = n;
        rng_.seed(seed);
    }
    // Checks answered unknown where the solver has no model naming a
    // rounding mode, so far.
    int unknowns() const { return unknowns_; }
    // From now on each check is stopped after the seconds (none with 0); a
    // stopped check's verdict is "timeout".
    void limit_checks(double seconds) { seconds_ = seconds; }
    // From now on each check is stopped at its calls-th termination test
    // (none with 0), which makes the stop point independent of the clock.
    void limit_checks_by_calls(unsigned long calls) { calls_budget_ = calls; }
    int timeouts() const { return timeouts_; }
    // Checks whose sat model failed the evaluator or read back wrong, so far.
    int model_faults() const { return model_faults_; }
    FlatRun(const FlatRun&) = delete;
    FlatRun& operator=(const FlatRun&) = delete;

    // The verdict of every check; every sat model is checked. after_check,
    // when given, sees each verdict as soon as it is known.
    std::vector<std::string>
    run(const Script& script,
        const std::function<void(const std::string&)>& after_check = nullptr) {
        std::map<std::string, zent_term> vars;
        for (const Declaration& d : script.declarations) {
            zent_type t;
            if (d.kind == "fp") {
                t = zent_get_fp_type(env_, d.format.e, d.format.s);
            } else if (d.kind == "rm") {
                t = zent_get_fp_roundingmode_type(env_);
            } else if (d.kind == "bv") {
                t = zent_get_bv_type(env_, d.width);
            } else if (d.kind == "bool") {
                t = zent_get_bool_type(env_);
            } else {
                zent_type f = zent_get_fp_type(env_, d.format.e, d.format.s);
                t = zent_get_function_type(env_, &f, 1, f);
            }
            zent_decl decl = zent_declare_function(env_, d.name.c_str(), t);
            if (d.kind != "uf") {
                vars[d.name] = zent_make_constant(env_, decl);
            }
        }
        std::vector<std::vector<ExprP>> frames(1);
        std::vector<std::vector<zent_term>> assumed(1);
        std::vector<std::string> verdicts;
        for (const Command& c : script.commands) {
            switch (c.kind) {
            case Command::ASSERT: {
                const std::string text = print(c.formula);
                zent_term t = zent_from_string(env_, text.c_str());
                EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << zent_last_error_message(env_);
                frames.back().push_back(c.formula);
                if (assumptions_ > 0 && rng_() % assumptions_ == 0) {
                    assumed.back().push_back(assumption_of(t));
                    break;
                }
                EXPECT_EQ(0, zent_assert_formula(env_, t)) << zent_last_error_message(env_);
                break;
            }
            case Command::PUSH:
                zent_push_backtrack_point(env_);
                frames.emplace_back();
                assumed.emplace_back();
                break;
            case Command::POP:
                zent_pop_backtrack_point(env_);
                frames.pop_back();
                assumed.pop_back();
                break;
            case Command::CHECK: {
                std::vector<zent_term> lits;
                for (const std::vector<zent_term>& frame : assumed) {
                    lits.insert(lits.end(), frame.begin(), frame.end());
                }
                zent::capi::set_error(env_, "");
                end_ = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds_));
                calls_ = 0;
                if (seconds_ > 0 || calls_budget_ > 0) {
                    zent_set_termination_test(env_, &FlatRun::expired, this);
                }
                const zent_result r =
                    lits.empty() ? zent_solve(env_)
                                 : zent_solve_with_assumptions(env_, lits.data(), lits.size());
                zent_set_termination_test(env_, nullptr, nullptr);
                last_error_ = zent_last_error_message(env_);
                if (r == ZENT_UNKNOWN && stopped()) {
                    ++timeouts_;
                    verdicts.push_back("timeout");
                    if (after_check) {
                        after_check(verdicts.back());
                    }
                    break;
                }
                if (r == ZENT_UNKNOWN && last_error_.empty()) {
                    ++unknowns_; // no model over the four named rounding modes
                } else if (!tolerate_errors_) {
                    EXPECT_NE(ZENT_UNKNOWN, r) << what_ << ": " << last_error_;
                }
                if (r == ZENT_UNSAT && !lits.empty()) {
                    check_unsat_assumptions(lits);
                }
                verdicts.push_back(r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown");
                settled_ = false;
                if (r == ZENT_SAT) {
                    const int before = failures();
                    check_model(script, vars, frames);
                    model_faults_ += failures() > before ? 1 : 0;
                }
                if (after_check) {
                    after_check(verdicts.back());
                }
                break;
            }
            }
        }
        return verdicts;
    }

    static std::string model_text(const Model& model) {
        std::string text;
        for (const auto& entry : model) {
            const Value& v = entry.second;
            text += " " + entry.first + "=" +
                    (v.kind == Value::BOOL ? std::string(v.b ? "true" : "false")
                     : v.kind == Value::RM ? std::string(rm_name(static_cast<unsigned>(v.bits)))
                                           : std::to_string(v.bits));
        }
        return text;
    }

    // Whether the last check answered sat with a model under which the
    // evaluator could tell every active assertion.
    bool settled() const { return settled_; }

private:
    static int failures() {
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    }
    static int expired(void* self) {
        FlatRun* run = static_cast<FlatRun*>(self);
        ++run->calls_;
        return run->stopped() ? 1 : 0;
    }
    bool stopped() const {
        return (seconds_ > 0 && std::chrono::steady_clock::now() > end_) ||
               (calls_budget_ > 0 && calls_ >= calls_budget_);
    }

    // The atom assumed for a formula: itself when it is a literal (every
    // other time), else a fresh atom defined as it where the formula would
    // have been asserted.
    zent_term assumption_of(zent_term t) {
        zent_term atom = zent_term_is_not(env_, t) == 1 ? zent_term_get_arg(t, 0) : t;
        if (zent_term_is_atom(env_, atom) == 1 && rng_() % 2 == 0) {
            return t;
        }
        const std::string name = ".assumed" + std::to_string(next_atom_++);
        zent_term a = zent_make_constant(
            env_, zent_declare_function(env_, name.c_str(), zent_get_bool_type(env_)));
        EXPECT_EQ(0, zent_assert_formula(env_, zent_make_iff(env_, a, t)))
            << zent_last_error_message(env_);
        return a;
    }

    // The unsat assumptions are a subset of the assumptions that is unsat
    // on its own.
    void check_unsat_assumptions(const std::vector<zent_term>& lits) {
        std::size_t n = 0;
        zent_term* core = zent_get_unsat_assumptions(env_, &n);
        ASSERT_NE(core, nullptr) << what_ << ": " << zent_last_error_message(env_);
        std::vector<zent_term> subset(core, core + n);
        zent_free(core);
        for (zent_term c : subset) {
            bool found = false;
            for (zent_term l : lits) {
                found = found || l.repr == c.repr;
            }
            EXPECT_TRUE(found) << what_ << ": an unsat assumption that was not assumed";
        }
        const zent_result again = zent_solve_with_assumptions(env_, subset.data(), subset.size());
        EXPECT_NE(ZENT_SAT, again) << what_ << ": the unsat assumptions are satisfiable";
    }

    // Every subterm whose value the oracle takes from the model: a
    // function application and a conversion to an integer.
    static void opaque_terms(const ExprP& e, std::vector<ExprP>& out) {
        if (e->op == Expr::UF || e->op == Expr::TO_SBV) {
            out.push_back(e);
        }
        for (const ExprP& a : e->args) {
            opaque_terms(a, out);
        }
    }

    void check_model(const Script& script, const std::map<std::string, zent_term>& vars,
                     const std::vector<std::vector<ExprP>>& frames) {
        zent::TermManager* tm = zent::capi::env_of(env_)->get_term_manager();
        Model model;
        auto read = [&](const zent::Term* t, Value& value) {
            zent::QNumber q;
            if (!tm->is_number(t->get_symbol(), &q)) {
                return false;
            }
            value.bits = std::stoull(q.to_str());
            return true;
        };
        for (const Declaration& d : script.declarations) {
            if (d.kind == "uf") {
                continue;
            }
            const zent_term v = zent_get_model_value(env_, vars.at(d.name));
            if (ZENT_ERROR_TERM(v)) {
                continue; // no value: the variable is not in the active assertions
            }
            const zent::Term* t = static_cast<const zent::Term*>(v.repr);
            Value value;
            if (d.kind == "bool") {
                value.b = t == tm->make_true();
            } else if (d.kind == "rm") {
                value.kind = Value::RM;
                const zent::Term* modes[] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                                             tm->make_fprounding_plus_inf(),
                                             tm->make_fprounding_minus_inf()};
                bool named = false;
                for (unsigned i = 0; i < 4; ++i) {
                    if (t == modes[i]) {
                        value.bits = i;
                        named = true;
                    }
                }
                EXPECT_TRUE(named) << what_ << ": " << d.name << " = " << t->to_str();
            } else {
                value.kind = d.kind == "fp" ? Value::FLOAT : Value::BV;
                value.format = d.format;
                value.width = d.width;
                ASSERT_TRUE(read(t, value)) << d.name << " = " << t->to_str();
            }
            model[d.name] = value;
        }
        // The model's values of the terms the oracle can't compute, each
        // point of a function with one value.
        std::vector<ExprP> opaque;
        for (const std::vector<ExprP>& frame : frames) {
            for (const ExprP& f : frame) {
                opaque_terms(f, opaque);
            }
        }
        for (const ExprP& o : opaque) {
            const std::string text = print(o, true);
            const zent_term v = zent_get_model_value(env_, zent_from_string(env_, text.c_str()));
            Value value;
            value.kind = o->op == Expr::UF ? Value::FLOAT : Value::BV;
            value.format = o->format;
            value.width = o->value.width;
            if (!ZENT_ERROR_TERM(v) && read(static_cast<const zent::Term*>(v.repr), value)) {
                model[text] = value;
            }
        }
        std::map<std::string, std::uint64_t> points;
        for (const ExprP& o : opaque) {
            auto found = model.find(print(o, true));
            if (found == model.end()) {
                continue;
            }
            bool ok = true;
            const Value x = eval(o->args.back(), model, ok);
            const Value rm = o->op == Expr::TO_SBV ? eval(o->args[0], model, ok) : Value();
            const Value direct = eval(o, model, ok);
            if (!ok) {
                continue;
            }
            // The oracle's own value where it has one.
            EXPECT_EQ(direct.bits, found->second.bits)
                << what_ << ": the model's value of " << print(o) << " under" << model_text(model);
            const std::string point = (o->op == Expr::UF ? "g " : "to_sbv ") +
                                      std::to_string(rm.bits) + " " +
                                      std::to_string(x.nan() ? std::uint64_t(~0) : x.bits);
            auto known = points.find(point);
            if (known == points.end()) {
                points[point] = found->second.bits;
            } else {
                EXPECT_EQ(known->second, found->second.bits)
                    << what_ << ": two values of one function at one point, " << print(o)
                    << " under" << model_text(model);
            }
        }
        bool all = true;
        for (const std::vector<ExprP>& frame : frames) {
            for (const ExprP& f : frame) {
                bool ok = true;
                const Value v = eval(f, model, ok);
                if (ok) {
                    EXPECT_TRUE(v.b) << what_ << ": the model falsifies " << print(f) << " under"
                                     << model_text(model);
                }
                all = all && ok && v.b;
            }
        }
        settled_ = all;
    }

    zent_env env_;
    std::string what_;
    bool tolerate_errors_;
    bool settled_ = false;
    unsigned assumptions_;
    std::mt19937 rng_;
    int next_atom_ = 0;
    int unknowns_ = 0;
    std::string last_error_;
    double seconds_ = 0;
    int timeouts_ = 0;
    int model_faults_ = 0;
    unsigned long calls_budget_ = 0;
    unsigned long calls_ = 0;
    std::chrono::steady_clock::time_point end_;

public:
    // The error of the last check, empty when it had none.
    const std::string& last_error() const { return last_error_; }
};

} // namespace fpscripts

#endif
