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

#include <functional>
#include <map>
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
        : tolerate_errors_(tolerate_errors) {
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
        std::vector<std::string> verdicts;
        for (const Command& c : script.commands) {
            switch (c.kind) {
            case Command::ASSERT: {
                const std::string text = print(c.formula);
                zent_term t = zent_from_string(env_, text.c_str());
                EXPECT_FALSE(ZENT_ERROR_TERM(t)) << text << zent_last_error_message(env_);
                EXPECT_EQ(0, zent_assert_formula(env_, t)) << zent_last_error_message(env_);
                frames.back().push_back(c.formula);
                break;
            }
            case Command::PUSH:
                zent_push_backtrack_point(env_);
                frames.emplace_back();
                break;
            case Command::POP:
                zent_pop_backtrack_point(env_);
                frames.pop_back();
                break;
            case Command::CHECK: {
                const zent_result r = zent_solve(env_);
                if (!tolerate_errors_) {
                    EXPECT_NE(ZENT_UNKNOWN, r) << what_ << ": " << zent_last_error_message(env_);
                }
                verdicts.push_back(r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown");
                settled_ = false;
                if (r == ZENT_SAT) {
                    check_model(script, vars, frames);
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
    void check_model(const Script& script, const std::map<std::string, zent_term>& vars,
                     const std::vector<std::vector<ExprP>>& frames) {
        zent::TermManager* tm = zent::capi::env_of(env_)->get_term_manager();
        Model model;
        bool has_uf = false;
        for (const Declaration& d : script.declarations) {
            if (d.kind == "uf") {
                has_uf = true;
                continue;
            }
            const zent_term v = zent_get_model_value(env_, vars.at(d.name));
            if (ZENT_ERROR_TERM(v)) {
                continue; // no value: the variable is not in the active assertions
            }
            const zent::Term* t = static_cast<const zent::Term*>(v.repr);
            Value value;
            zent::QNumber q;
            if (d.kind == "bool") {
                value.b = t == tm->make_true();
            } else if (d.kind == "rm") {
                value.kind = Value::RM;
                const zent::Term* modes[] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                                             tm->make_fprounding_plus_inf(),
                                             tm->make_fprounding_minus_inf()};
                for (unsigned i = 0; i < 4; ++i) {
                    if (t == modes[i]) {
                        value.bits = i;
                    }
                }
            } else {
                ASSERT_TRUE(tm->is_number(t->get_symbol(), &q)) << d.name << " = " << t->to_str();
                value.kind = d.kind == "fp" ? Value::FLOAT : Value::BV;
                value.format = d.format;
                value.width = d.width;
                value.bits = std::stoull(q.to_str());
            }
            model[d.name] = value;
        }
        if (has_uf) {
            return; // the oracle has no value of the function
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
};

} // namespace fpscripts

#endif
