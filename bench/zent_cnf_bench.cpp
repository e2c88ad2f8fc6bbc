// Encoding and CNF conversion: a random formula of 10^6 nodes over integer
// atoms with if-then-else, floor, congruences and products, and chains
// nested 10^5 deep, through the constraint encoder, the polarity tracker
// and the Tseitin conversion into the engine, directly and through the
// classifying sink.
#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zent::QNumber;
using zent::Term;
using zent::TermManager;

double seconds_of(const std::function<void()>& f) {
    const Clock::time_point start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each node applies an operator to recent nodes, so that nodes nest and
// are shared.
class RandomFormula {
public:
    RandomFormula(TermManager& tm, unsigned seed) : tm_(tm), rng_(seed) {
        for (int i = 0; i < 16; ++i) {
            ints_.push_back(
                tm.make_constant(tm.make_symbol("i" + std::to_string(i), tm.get_integer_type())));
            depths_.push_back(0);
            bools_.push_back(
                tm.make_constant(tm.make_symbol("p" + std::to_string(i), tm.get_bool_type())));
        }
        bv_ = tm.make_constant(tm.make_symbol("b", tm.get_bv_type(4)));
    }

    // About count new nodes; Boolean nodes take unused Boolean nodes as
    // arguments where they can, and the formula is the conjunction of the
    // Boolean nodes left unused, so that it reaches nearly every node.
    const Term* build(long count) {
        for (long k = 0; k < count; ++k) {
            if (pick(5) < 2) {
                integer();
            } else {
                const Term* b = boolean();
                if (b != tm_.make_true() && b != tm_.make_false()) {
                    bools_.push_back(b);
                    unused_.push_back(b);
                }
            }
        }
        // A conjunct that would fold the conjunction to a constant is left
        // out: constants are removed before conversion.
        const Term* root = unused_.back();
        for (std::size_t k = 0; k + 1 < unused_.size(); ++k) {
            const Term* next = tm_.make_and(root, unused_[k]);
            if (next != tm_.make_true() && next != tm_.make_false()) {
                root = next;
            }
        }
        return root;
    }

private:
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    const Term* from(const std::vector<const Term*>& pool) {
        const std::size_t n = pool.size();
        const std::size_t window = n < 256 ? n : 256;
        return pick(4) ? pool[n - 1 - pick(static_cast<unsigned>(window))]
                       : pool[pick(static_cast<unsigned>(n))];
    }
    const Term* num(long n) { return tm_.make_number(QNumber(n)); }
    // Atoms compare with a variable and no if-then-else has only numerals
    // as leaves: no atom folds to a constant.
    const Term* base() { return ints_[pick(16)]; }
    const Term* condition() { return bools_[pick(16)]; }
    // A recent integer term, or a variable where that would nest too deep.
    const Term* operand(int& depth) {
        const std::size_t n = ints_.size();
        const std::size_t k = n - 1 - pick(static_cast<unsigned>(n < 256 ? n : 256));
        if (depths_[k] >= 4) {
            return base();
        }
        depth = std::max(depth, depths_[k] + 1);
        return ints_[k];
    }

    // Integer terms over the base variables, nested at most four deep.
    void integer() {
        int depth = 1;
        const Term* a = operand(depth);
        const Term* t;
        switch (pick(8)) {
        case 0:
            t = tm_.make_term_ite(condition(), a, operand(depth));
            break;
        case 1:
            t = tm_.make_term_ite(condition(), num(pick(5)), a);
            break;
        case 2:
            t = tm_.make_times(tm_.make_term_ite(condition(), num(2), num(3)), a);
            break;
        case 3:
            t = tm_.make_floor(a);
            break;
        case 4:
            t = tm_.make_int_from_ubv(bv_);
            break;
        default:
            t = tm_.make_plus(a, operand(depth));
            break;
        }
        ints_.push_back(t);
        depths_.push_back(depth);
    }

    const Term* argument() {
        if (unused_.empty() || pick(4) == 0) {
            return from(bools_);
        }
        const std::size_t k = pick(static_cast<unsigned>(unused_.size()));
        const Term* t = unused_[k];
        unused_[k] = unused_.back();
        unused_.pop_back();
        return t;
    }

    const Term* boolean() {
        switch (pick(8)) {
        case 0:
            return tm_.make_leq(from(ints_), base());
        case 1:
            return tm_.make_int_modular_congruence(QNumber(3), from(ints_), base());
        case 2:
            return tm_.make_equal(from(ints_), base());
        case 3:
        case 4:
            return tm_.make_and(argument(), argument());
        case 5:
            return tm_.make_or(argument(), argument());
        case 6:
            return tm_.make_not(argument());
        default:
            return tm_.make_iff(argument(), argument());
        }
    }

    TermManager& tm_;
    std::mt19937 rng_;
    std::vector<const Term*> ints_;
    std::vector<int> depths_;
    std::vector<const Term*> bools_;
    std::vector<const Term*> unused_;
    const Term* bv_;
};

// The distinct subterms of a formula.
std::size_t dag_size(const Term* root) {
    std::vector<bool> seen(root->get_id() + 1, false);
    std::vector<const Term*> stack{root};
    std::size_t n = 0;
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (seen[t->get_id()]) {
            continue;
        }
        seen[t->get_id()] = true;
        ++n;
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            stack.push_back(t->get_child(i));
        }
    }
    return n;
}

// Encodes, records and converts one formula into a fresh engine.
void run(const char* what, const std::function<const Term*(TermManager&)>& make,
         zent::ConstraintEncoder::config cfg, bool classified) {
    zent::Configuration config;
    TermManager tm;
    zent::StdTermSimplifier simplifier(&tm);
    tm.set_simplifier(&simplifier);
    tm.enable_simplifications(true);
    zent::DpllSolver engine(&config.dpll, &tm);
    zent::PolarityChecker polarities(&tm);
    zent::ConstraintEncoder encoder(&tm, cfg);
    zent::DpllClauseSink sink(&tm, &engine, &polarities);
    zent::itp::AtomClassifier classifier;
    classifier.set_dpll_solver(&engine);
    classifier.set_current_group(classifier.new_group_index());
    zent::itp::AtomClassifierSink classifier_sink(&tm, &classifier, &sink);
    zent::TseitinCNFGenerator<zent::DpllClauseSink> plain(&tm, &sink);
    zent::TseitinCNFGenerator<zent::itp::AtomClassifierSink> routed(&tm, &classifier_sink);

    const Term* f = nullptr;
    const Term* g = nullptr;
    const double build = seconds_of([&] { f = make(tm); });
    const double encode = seconds_of([&] { g = encoder(f); });
    const double record = seconds_of([&] { polarities.add_formula(g); });
    const double convert = seconds_of([&] {
        if (classified) {
            routed(g);
        } else {
            plain(g);
        }
    });
    std::printf("%-44s %8zu nodes %8zu encoded  build %6.3f s  encode %6.3f s  polarity %6.3f s"
                "  convert %6.3f s  %8d vars %8zu clauses\n",
                what, dag_size(f), dag_size(g), build, encode, record, convert, engine.num_vars(),
                engine.get_clauses().size());
}

// Eight Boolean constants.
std::vector<const Term*> conditions(TermManager& tm) {
    std::vector<const Term*> atoms;
    for (int i = 0; i < 8; ++i) {
        atoms.push_back(
            tm.make_constant(tm.make_symbol("c" + std::to_string(i), tm.get_bool_type())));
    }
    return atoms;
}

const Term* boolean_chain(TermManager& tm) {
    std::mt19937 rng(5);
    const std::vector<const Term*> atoms = conditions(tm);
    const Term* f = atoms[0];
    for (int i = 1; i < 100000; ++i) {
        const Term* a = atoms[rng() % 8];
        switch (i % 4) {
        case 0:
            f = tm.make_and(f, tm.make_or(a, atoms[rng() % 8]));
            break;
        case 1:
            f = tm.make_or(f, a);
            break;
        case 2:
            f = tm.make_not(f);
            break;
        default:
            f = tm.make_iff(a, f);
            break;
        }
    }
    return f;
}

// An if-then-else chain nested in the else-branches compared with a
// numeral, and one nested in the then-branches compared with a variable.
const Term* ite_chains(TermManager& tm) {
    std::mt19937 rng(6);
    const std::vector<const Term*> atoms = conditions(tm);
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
    const Term* else_chain = tm.make_number(0);
    const Term* then_chain = x;
    for (int i = 0; i < 100000; ++i) {
        const Term* c = atoms[rng() % 8];
        const Term* value = tm.make_number(static_cast<int>(1 + rng() % 4));
        else_chain = tm.make_term_ite(c, value, else_chain);
        then_chain = tm.make_term_ite(c, then_chain, value);
    }
    return tm.make_and(tm.make_leq(else_chain, tm.make_number(2)), tm.make_leq(then_chain, x));
}

} // namespace

int main() {
    // The environment's settings: simplification on, minimisation off.
    const zent::ConstraintEncoder::config standard{false, true, false, 150000};
    const zent::ConstraintEncoder::config minimising{false, true, true, 150000};
    auto random = [](TermManager& tm) { return RandomFormula(tm, 42).build(1200000); };
    run("random formula", random, standard, false);
    run("random formula, classified", random, standard, true);
    run("random formula, minimisation", random, minimising, false);
    run("Boolean chain 10^5 deep", boolean_chain, standard, false);
    run("Boolean chain 10^5 deep, classified", boolean_chain, standard, true);
    run("if-then-else chains 10^5 deep, minimisation", ite_chains, minimising, false);
    return 0;
}
