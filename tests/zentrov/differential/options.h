// The theory-solver options that change how a check is searched, each with
// its values other than the default, and a random setting of them: every
// option is left alone or given one of its other values.
#ifndef TESTS_ZENTROV_DIFFERENTIAL_OPTIONS_H
#define TESTS_ZENTROV_DIFFERENTIAL_OPTIONS_H

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace differential {

struct OptionValues {
    const char* name;
    std::vector<const char*> others; // the values other than the default
};

// The switches that turn a theory off are not among them: without its
// theory an atom is a free Boolean.
inline const std::vector<OptionValues>& theory_options() {
    static const std::vector<OptionValues> options = {
        {"preprocessor.toplevel_propagation", {"false"}},
        {"theory.eq_propagation", {"false"}},
        {"theory.interface_eq_policy", {"0", "1", "3"}},
        {"theory.pairwise_interface_eq", {"false"}},
        {"theory.pure_literal_filtering", {"true"}},
        {"theory.la.split_rat_eq", {"false"}},
        {"theory.la.delay_alien", {"true"}},
        {"theory.la.pivoting_greedy_threshold", {"1", "5"}},
        {"theory.la.lazy_expl_threshold", {"0", "1"}},
        {"theory.la.pure_equality_filtering", {"true"}},
        {"theory.la.detect_euf_fragment", {"true"}},
        {"theory.la.deduction_enabled", {"false"}},
        {"theory.la.laz_equality_elimination", {"false"}},
        {"theory.la.laz_internal_branch_and_bound", {"false"}},
        {"theory.la.laz_internal_branch_and_bound_limit", {"0", "3"}},
        {"theory.la.laz_cuts_from_proofs_mode", {"0", "1"}},
        {"theory.euf.dyn_ack", {"1", "2"}},
        {"theory.euf.dyn_ack_threshold", {"0", "5"}},
        {"theory.euf.dyn_ack_limit", {"1", "10"}},
        {"theory.arr.mode", {"1"}},
        {"theory.arr.lazy_lemmas", {"false"}},
        {"theory.arr.check_on_approx", {"true"}},
        {"theory.arr.auto_wr_lemma", {"false"}},
        {"theory.arr.max_wr_lemmas", {"1", "4"}},
        {"theory.arr.max_row_lemmas", {"1", "4"}},
        {"theory.arr.max_ext_lemmas", {"1", "4"}},
        {"theory.arr.enable_ext_polarity", {"false"}},
        {"theory.arr.enable_ext_arg", {"false"}},
        {"theory.arr.enable_witness", {"true"}},
        {"theory.arr.enable_nonlinear", {"false"}},
        {"theory.arr.enable_nonlinear_strat", {"true"}},
        {"theory.arr.enable_foreign", {"true"}},
        {"theory.arr.permanent_lemma_inst", {"true"}},
        {"theory.bv.delay_propagated_eqs", {"false"}},
        {"theory.bv.eager", {"false"}},
        {"theory.bv.bit_blast_mode", {"1", "2"}},
        {"theory.bv.lazydpll.restart_strategy", {"1", "2", "3"}},
        {"theory.bv.lazydpll.branching_random_frequency", {"0.1"}},
        {"theory.bv.lazydpll.branching_initial_phase", {"1", "2"}},
        {"theory.bv.lazydpll.branching_cache_phase", {"0", "1"}},
        {"theory.bv.lazydpll.glucose_var_activity", {"true"}},
        {"theory.bv.lazydpll.glucose_learnt_minimization", {"true"}},
        {"theory.fp.mode", {"0", "2"}},
        {"theory.fp.bv_combination_enabled", {"false"}},
        {"theory.fp.bit_blast_mode", {"0", "1"}},
        {"theory.fp.dpll.restart_strategy", {"0", "1", "2"}},
        {"theory.fp.dpll.branching_random_frequency", {"0", "0.2"}},
        {"theory.fp.dpll.branching_initial_phase", {"1", "2"}},
        {"theory.fp.dpll.branching_cache_phase", {"0", "2"}},
        {"theory.fp.dpll.glucose_var_activity", {"false"}},
        {"theory.fp.dpll.glucose_learnt_minimization", {"false"}},
        {"theory.fp.acdcl_conflict_generalization", {"0", "1", "3"}},
        {"theory.fp.acdcl_single_propagation_limit", {"1", "10"}},
        {"theory.fp.acdcl_single_generalization_limit", {"1", "10"}},
        {"theory.fp.acdcl_generalization_fair", {"false"}},
    };
    return options;
}

// Each option of the table whose name starts with one of the prefixes
// given a value other than its default, with probability one in three.
inline std::vector<std::pair<std::string, std::string>>
random_options(std::mt19937& rng, const std::vector<std::string>& prefixes) {
    std::vector<std::pair<std::string, std::string>> chosen;
    for (const OptionValues& o : theory_options()) {
        bool applies = false;
        for (const std::string& p : prefixes) {
            applies = applies || std::string(o.name).compare(0, p.size(), p) == 0;
        }
        // Every option draws, applying or not: one seed, one setting.
        const unsigned draw = static_cast<unsigned>(rng() % (3 * o.others.size()));
        if (applies && draw < o.others.size()) {
            chosen.emplace_back(o.name, o.others[draw]);
        }
    }
    return chosen;
}

// The options with each forced one set to its value: a forced option
// replaces the drawn value or joins the setting. `forced` lists them as
// name=value,...
inline std::vector<std::pair<std::string, std::string>>
forced_over(std::vector<std::pair<std::string, std::string>> options, const std::string& forced) {
    std::istringstream list(forced);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string name = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        auto same = std::find_if(
            options.begin(), options.end(),
            [&](const std::pair<std::string, std::string>& o) { return o.first == name; });
        if (same != options.end()) {
            same->second = value;
        } else {
            options.emplace_back(name, value);
        }
    }
    return options;
}

// The options that ZENTROV_DIFFERENTIAL_FORCE asks the deep scripts to take
// over their drawn ones, as name=value,...; empty when it is not set.
inline std::string forced_options() {
    const char* forced = std::getenv("ZENTROV_DIFFERENTIAL_FORCE");
    return forced ? forced : "";
}

} // namespace differential

#endif
