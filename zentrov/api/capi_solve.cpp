// Flat functions: assertions, checks, models, enumeration, garbage
// collection, statistics and the termination test.
#include "zentrov/api/capi.h"

#include "zentrov/terms/termmanager.h"

#include <algorithm>
#include <sstream>

using namespace zent;
using namespace zent::capi;

namespace zent {

void CTerminationTest::operator()() const {
    // Without a function the test does nothing. A nonzero answer is turned into an exception,
    // which unwinds from wherever the running search made the test.
    if (func_ && func_(data_) != 0) {
        throw TerminationTest::terminated("user-requested termination");
    }
}

namespace {

// Lets a C function receive the models of the enumeration. Each model becomes a flat array of
// terms, and a nonzero answer of the function is passed on as true.
class CAllSatModelFoundHook : public AllSatModelFoundHook {
public:
    CAllSatModelFoundHook(Environment* env, zent_all_sat_model_callback func, void* data)
        : env_(env), func_(func), data_(data) {}

    bool operator()(const std::vector<TheoryLit>& model) const override {
        scratch_.clear();
        TermManager* m = env_->get_term_manager();
        for (TheoryLit l : model) {
            const Term* t = l.get_term();
            // C callers see plain terms and no literals, so the sign is folded into the term: the
            // literal (p, negated) is handed over as "not p".
            scratch_.push_back(mk(l.is_negated() ? m->make_not(t) : t));
        }
        return func_(scratch_.data(), static_cast<int>(scratch_.size()), data_) != 0;
    }

private:
    Environment* env_;
    zent_all_sat_model_callback func_;
    void* data_;
    // Mutable because the call operator is const. The buffer is refilled for each model, so the
    // array a callback receives is valid during that one call.
    mutable std::vector<zent_term> scratch_;
};

class CModelFoundHook : public ModelFoundHook {
public:
    CModelFoundHook(zent_solve_diversify_model_callback func, void* data)
        : func_(func), data_(data) {}

    bool operator()(ModelStore::ModelIterator begin, ModelStore::ModelIterator end) const override {
        // The record sits on the stack, so the iterator is valid just while the callback runs. The
        // callback must not pass it to zent_destroy_model_iterator, which would delete memory that
        // was not allocated with new.
        CModelIterator record{begin, end};
        zent_model_iterator it;
        it.repr = &record;
        return func_(it, data_) != 0;
    }

private:
    zent_solve_diversify_model_callback func_;
    void* data_;
};

// Unwraps a C array of term handles. Null is accepted with a count of 0 and gives an empty list;
// with any other count it is an error.
std::vector<const Term*> terms_of(zent_term* array, size_t count) {
    std::vector<const Term*> out;
    if (count > 0 && !array) {
        throw bad_handle("invalid term array (null)");
    }
    for (size_t i = 0; i < count; ++i) {
        out.push_back(term(array[i]));
    }
    return out;
}

// 1 is satisfiable and 0 is unsatisfiable; every other value counts as unknown.
zent_result result_of(int r) {
    return r == 1 ? ZENT_SAT : r == 0 ? ZENT_UNSAT : ZENT_UNKNOWN;
}

} // namespace
} // namespace zent

extern "C" {

int zent_push_backtrack_point(zent_env env) {
    return guard(env, -1, [&]() {
        env_of(env)->push_backtrack_point();
        return 0;
    });
}

int zent_pop_backtrack_point(zent_env env) {
    return guard(env, -1, [&]() {
        env_of(env)->pop_backtrack_point();
        return 0;
    });
}

size_t zent_num_backtrack_points(zent_env env) {
    // Runs outside guard and tests for the null environment itself. The 0 it returns then looks
    // the same as an environment without backtrack points.
    return env.repr ? env_of(env)->num_backtrack_points() : 0;
}

int zent_reset_env(zent_env env) {
    return guard(env, -1, [&]() {
        env_of(env)->reset_assertions();
        return 0;
    });
}

int zent_assert_formula(zent_env env, zent_term formula) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        e->assert_formula(term(formula));
        return 0;
    });
}

int zent_add_preferred_for_branching(zent_env env, zent_term var) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        e->add_preferred_for_branching(term(var));
        return 0;
    });
}

int zent_clear_preferred_for_branching(zent_env env) {
    return guard(env, -1, [&]() {
        env_of(env)->clear_preferred_for_branching();
        return 0;
    });
}

zent_result zent_solve(zent_env env) {
    // An error also gives ZENT_UNKNOWN, so this value alone doesn't say whether the solver gave up
    // or the call failed.
    return guard(env, ZENT_UNKNOWN, [&]() { return result_of(env_of(env)->check()); });
}

zent_result zent_solve_with_assumptions(zent_env env, zent_term* assumptions, size_t count) {
    return guard(env, ZENT_UNKNOWN, [&]() {
        Environment* e = env_of(env);
        const Symbol* neg = e->get_term_manager()->get_not_symbol();
        std::vector<TheoryLit> lits;
        for (const Term* t : terms_of(assumptions, count)) {
            // The solver takes literals, so an outer negation is moved into the sign. "not p"
            // becomes the pair (p, true), and a plain p becomes (p, false).
            if (t->get_symbol() == neg) {
                lits.push_back(TheoryLit(t->get_child(0), true));
            } else {
                lits.push_back(TheoryLit(t, false));
            }
        }
        return result_of(e->check_with_assumptions(lits));
    });
}

zent_term* zent_get_asserted_formulas(zent_env env, size_t* size) {
    return guard(env, static_cast<zent_term*>(nullptr), [&]() {
        std::vector<const Term*> out;
        env_of(env)->get_asserted_formulas(&out);
        // The local vector ends with this function, so the caller gets an array copied from it,
        // with the length stored through size.
        return copy_terms(out, size);
    });
}

zent_term* zent_get_theory_lemmas(zent_env env, size_t* size) {
    return guard(env, static_cast<zent_term*>(nullptr), [&]() {
        Environment* e = env_of(env);
        std::vector<const Term*> out;
        for (auto it = e->theory_lemmas_begin(), end = e->theory_lemmas_end(); it != end; ++it) {
            out.push_back(*it);
        }
        return copy_terms(out, size);
    });
}

char* zent_get_search_stats(zent_env env) {
    return guard(env, static_cast<char*>(nullptr), [&]() {
        std::ostringstream out;
        env_of(env)->print_stats(out, "");
        return copy_string(out.str());
    });
}

zent_term zent_get_model_value(zent_env env, zent_term t) {
    return guard(env, zent_error_term, [&]() {
        Environment* e = env_of(env);
        return mk(e->get_model_value(term(t)));
    });
}

zent_model_iterator zent_create_model_iterator(zent_env env) {
    return guard(env, zent_error_model_iterator, [&]() {
        Environment* e = env_of(env);
        // The unique_ptr owns the record until the handle takes it over by release(). From then on
        // the caller owns it and must end it with zent_destroy_model_iterator.
        std::unique_ptr<CModelIterator> r(new CModelIterator{e->model_begin(), e->model_end()});
        zent_model_iterator it;
        it.repr = r.release();
        return it;
    });
}

int zent_model_iterator_has_next(zent_model_iterator it) {
    if (!it.repr) {
        return 0;
    }
    CModelIterator* r = static_cast<CModelIterator*>(it.repr);
    // Compares without moving, so it may be called any number of times before
    // zent_model_iterator_next.
    return r->current != r->end;
}

// The handle is passed by value, but it points to a shared record, so moving on is visible through
// every copy of it. The result is -1 for a null handle, at the end and on an error. Either output
// pointer may be null when the caller doesn't want that part.
int zent_model_iterator_next(zent_model_iterator it, zent_term* t, zent_term* v) {
    if (!it.repr) {
        return -1;
    }
    try {
        CModelIterator* r = static_cast<CModelIterator*>(it.repr);
        if (r->current == r->end) {
            return -1;
        }
        std::pair<const Term*, const Term*> p = *r->current;
        if (t) {
            *t = mk(p.first);
        }
        if (v) {
            *v = mk(p.second);
        }
        // Moving on comes last, so if a conversion above throws, the iterator still stands at the
        // same entry.
        ++r->current;
        return 0;
    } catch (...) {
        count_memory_failure();
        return -1;
    }
}

void zent_destroy_model_iterator(zent_model_iterator it) {
    // Deleting null does nothing, so a handle with a null record is accepted.
    delete static_cast<CModelIterator*>(it.repr);
}

zent_term* zent_get_unsat_assumptions(zent_env env, size_t* size) {
    return guard(env, static_cast<zent_term*>(nullptr), [&]() {
        Environment* e = env_of(env);
        TermManager* m = e->get_term_manager();
        std::vector<const Term*> out;
        for (auto it = e->unsat_assumptions_begin(), end = e->unsat_assumptions_end(); it != end;
             ++it) {
            const TheoryLit l = *it;
            const std::vector<const Term*>& labels = e->get_bt_labels();
            // Literals without a term are left out, and so are those whose term is one of the
            // environment's backtrack labels, because the caller never passed these as
            // assumptions.
            if (!l.get_term() ||
                std::find(labels.begin(), labels.end(), l.get_term()) != labels.end()) {
                continue;
            }
            // The reverse of the split in zent_solve_with_assumptions: the literal (p, true) is
            // returned as "not p".
            out.push_back(l.is_negated() ? m->make_not(l.get_term()) : l.get_term());
        }
        return copy_terms(out, size);
    });
}

int zent_all_sat(zent_env env, zent_term* important, size_t count, zent_all_sat_model_callback func,
                 void* user_data) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        if (!func) {
            throw bad_handle("invalid callback (null)");
        }
        // The hook lives on the stack, which is enough because it is used during the allsat call
        // below. The number that allsat returns goes to the caller unchanged, and -1 stands for an
        // error.
        CAllSatModelFoundHook hook(e, func, user_data);
        return e->allsat(&hook, terms_of(important, count));
    });
}

int zent_solve_diversify(zent_env env, zent_term* terms, size_t count,
                         zent_solve_diversify_model_callback func, void* user_data) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        if (!func) {
            throw bad_handle("invalid callback (null)");
        }
        // Wraps the function for this one run. The iterators it receives end with each callback,
        // unlike those from zent_create_model_iterator.
        CModelFoundHook hook(func, user_data);
        return e->diversify(&hook, terms_of(terms, count));
    });
}

int zent_gc_env(zent_env env, zent_term* keep, size_t count) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        // A set, so a term listed twice in keep counts once. With a count of 0 the set is empty
        // and the caller names no term to keep.
        hsh::HashSet<const Term*> set;
        for (const Term* t : terms_of(keep, count)) {
            set.insert(t);
        }
        e->gc(set);
        return 0;
    });
}

// The function and its user_data are stored and used by later searches, so user_data must stay
// valid until another test is set. Passing a null function switches the test off, since the
// adapter then does nothing when called.
int zent_set_termination_test(zent_env env, zent_termination_test func, void* user_data) {
    if (!env.repr) {
        return -1;
    }
    try {
        CEnvironment* r = rec(env);
        // The adapter is filled before it is registered, and it is part of the environment's
        // record, so the registered pointer stays good for as long as the record exists.
        r->termination_adapter.set(func, user_data);
        r->env->set_termination_test(&r->termination_adapter);
        return 0;
    } catch (...) {
        count_memory_failure();
        return -1;
    }
}

} // extern "C"
