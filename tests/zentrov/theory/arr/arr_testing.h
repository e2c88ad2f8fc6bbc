// Helpers of the array tests: a term manager with the standard simplifier,
// a small vocabulary of arrays, the engine and the front with their tables
// in reach, a captured logger, and the tests' own evaluator of clauses.
#ifndef TESTS_ZENTROV_THEORY_ARR_ARR_TESTING_H
#define TESTS_ZENTROV_THEORY_ARR_ARR_TESTING_H

#include "tests/zentrov/simplify/termeval.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/arr/arrsolver.h"
#include "zentrov/theory/arr/arrsolverinterface.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/logger.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace arrtesting {

using zent::DataType;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using Engine = zent::arr::Solver;
using Front = zent::ArrSolverInterface;

// The engine with its tables in reach.
class EngineProbe : public zent::arr::Solver {
public:
    using Solver::arrays_;
    using Solver::bowtie_rep_;
    using Solver::const_base_;
    using Solver::const_lemmas_;
    using Solver::consts_;
    using Solver::ext_lemmas_;
    using Solver::model_builder_;
    using Solver::model_computer_;
    using Solver::next_sort_id_;
    using Solver::nonlinear_;
    using Solver::reads_map_;
    using Solver::row_lemmas_;
    using Solver::Solver;
    using Solver::sorts_;
    using Solver::uf_args_;
    using Solver::write_lemmas_;
    using Solver::writes_;
};

// The front over an engine probe, with its containers in reach.
class FrontProbe : public zent::ArrSolverInterface {
public:
    FrontProbe(zent::Configuration::Theory::Arr* config, TermManager* tm,
               zent::EufSolverInterface* euf)
        : ArrSolverInterface(config, tm, euf) {
        if (axiom_solver_) {
            auto probe = std::make_unique<EngineProbe>(config, tm, euf->get_solver());
            engine = probe.get();
            axiom_solver_ = std::move(probe);
        }
    }
    using ArrSolverInterface::lemma_counter_;
    using ArrSolverInterface::lemma_infos_;
    using ArrSolverInterface::pending_lemmas_;
    using ArrSolverInterface::told_atoms_;
    using ArrSolverInterface::write_lemma_atoms_;

    // Null in mode 1.
    EngineProbe* engine = nullptr;
};

// A logger at verbosity 4 with every section, written to a string.
struct CapturedLog {
    CapturedLog() {
        logger.set_stream(text);
        logger.set_verbosity(4);
        logger.enable_all_sections(true);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(text.str());
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }
    bool has_line(const std::string& line) const {
        for (const std::string& l : lines()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    void clear() { text.str(""); }

    std::ostringstream text;
    zent::Logger logger;
};

// Terms over Array(Int, Int) (and one nested array sort), simplified as an
// environment simplifies them.
struct World {
    World() : simplifier(&tm) {
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
        int_type = tm.get_integer_type();
        arr_type = tm.get_array_type(int_type, int_type);
        nested_type = tm.get_array_type(int_type, arr_type);
        for (const char* n : {"a", "b", "c", "d", "e"}) {
            arrays.push_back(constant(n, arr_type));
        }
        for (const char* n : {"i", "j", "k", "m"}) {
            indices.push_back(constant(n, int_type));
        }
    }
    ~World() { tm.set_simplifier(nullptr); }

    const Term* constant(const std::string& name, const DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    const Term* num(long n) { return tm.make_number(zent::QNumber(n)); }
    const Term* read(const Term* a, const Term* i) { return tm.make_array_read(a, i); }
    const Term* write(const Term* a, const Term* i, const Term* e) {
        return tm.make_array_write(a, i, e);
    }
    const Term* konst(long v) { return tm.make_array_const(arr_type, num(v)); }
    const Term* eq(const Term* x, const Term* y) { return tm.make_equal(x, y); }

    zent::Configuration config;
    TermManager tm;
    zent::StdTermSimplifier simplifier;
    const DataType* int_type;
    const DataType* arr_type;
    const DataType* nested_type;
    std::vector<const Term*> arrays;
    std::vector<const Term*> indices;
};

// Asserts atoms on an e-graph, telling them first.
inline void assert_atom(zent::euf::Solver& egraph, const Term* atom, bool positive = true) {
    egraph.tell_atom(atom);
    egraph.push_constraint(atom, positive);
}

// ---- The tests' own evaluation of clauses -------------------------------------------

// Random values for the free constants of a term: integers in [-3, 3],
// arrays with a default and up to three entries there.
class RandomValues {
public:
    RandomValues(TermManager& tm, unsigned seed) : tm_(tm), rng_(seed) {}

    termeval::Value operator()(const Term* t) {
        auto found = values_.find(t);
        if (found != values_.end()) {
            return found->second;
        }
        termeval::Value v = fresh(t->get_symbol()->get_output_type());
        values_[t] = v;
        return v;
    }
    void set(const Term* t, const termeval::Value& v) { values_[t] = v; }
    void reset() { values_.clear(); }

private:
    termeval::Value fresh(const DataType* type) {
        const DataType* element = nullptr;
        if (!tm_.is_array_type(type, nullptr, &element)) {
            return termeval::Value::number(termeval::Rat(small()));
        }
        auto array = std::make_shared<termeval::ArrayValue>();
        array->default_value = fresh(element);
        const int n = static_cast<int>(rng_() % 4);
        for (int k = 0; k < n; ++k) {
            array->elements[termeval::Value::number(termeval::Rat(small()))] = fresh(element);
        }
        termeval::Value v;
        v.kind = termeval::Value::Kind::ARRAY;
        v.array = array;
        return v;
    }
    long small() { return static_cast<long>(rng_() % 7) - 3; }

    TermManager& tm_;
    std::mt19937 rng_;
    std::map<const Term*, termeval::Value> values_;
};

// The truth of a clause under the values.
inline bool clause_holds(TermManager& tm, const std::vector<TheoryLit>& clause,
                         RandomValues& values) {
    for (TheoryLit l : clause) {
        termeval::Program p(tm, l.get_term());
        const bool v = p.run([&values](const Term* t) { return values(t); }).truth();
        if (v != l.is_negated()) {
            return true;
        }
    }
    return false;
}

} // namespace arrtesting

#endif
