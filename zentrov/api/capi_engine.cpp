// The adapter between the engine facade and a caller's C SAT engine, and
// the functions through which that engine calls back.
#include "zentrov/api/capi.h"

#include "zentrov/dpll/dpllcallbackevents.h"
#include "zentrov/dpll/externaldpllenginehook.h"

using namespace zent;
using namespace zent::capi;

namespace zent {

// Turns the engine's integer result codes into exceptions: 0 passes, any other value throws with
// the name of the failed operation in the message. The void methods below go through it, since
// they have no return value to report a failure with.
void CExternalDpllInterface::check(int result, const char* what) const {
    if (result != 0) {
        throw Exception(std::string("error reported by the external SAT solver on ") + what);
    }
}

namespace {

// The facade's lists end with 0 already; a list without one gets it here.
bool terminate(std::vector<int>& list) {
    // Appending changes the caller's vector, so the result tells whether a 0 was added and has to
    // be popped again. {3, -5} becomes {3, -5, 0} and gives true; {3, -5, 0} stays as it is and
    // gives false; an empty list becomes {0}.
    if (list.empty() || list.back() != 0) {
        list.push_back(0);
        return true;
    }
    return false;
}

} // namespace

// The C engine takes the clause as a bare pointer without a length, so the closing 0 is what marks
// its end. The vector is back in its original form on return. An engine result of 0 means success
// and becomes true.
bool CExternalDpllInterface::add_clause(std::vector<int>& clause, bool flag, bool in_callback) {
    const bool added = terminate(clause);
    const int r = engine_->add_clause(engine_, clause.data(), flag ? 1 : 0, in_callback ? 1 : 0);
    if (added) {
        clause.pop_back();
    }
    return r == 0;
}

bool CExternalDpllInterface::solve(std::vector<int>& assumptions, std::vector<int>& conflict) {
    const bool added = terminate(assumptions);
    int* list = nullptr;
    const int r = engine_->solve(engine_, assumptions.data(), &list);
    if (added) {
        // Restored before the result is looked at, so the caller gets its list back unchanged even
        // when the unknown result throws below.
        assumptions.pop_back();
    }
    conflict.clear();
    if (r == -1) {
        throw Exception("external SAT solver returned unknown");
    }
    // On unsatisfiable (0) the engine's 0-terminated list is copied into conflict and closed with
    // a 0 again, the list form the facade uses. A null list gives just {0}. On satisfiable (1)
    // conflict stays empty.
    if (r == 0) {
        for (int* p = list; p && *p != 0; ++p) {
            conflict.push_back(*p);
        }
        conflict.push_back(0);
    }
    return r == 1;
}

// Maps the engine's three values to a signed form: 0 (false) becomes -1, 1 (true) stays 1, and
// everything else becomes 0, meaning no value.
int CExternalDpllInterface::model_value(int var) {
    const int r = engine_->model_value(engine_, var);
    return r == 0 ? -1 : r == 1 ? 1 : 0;
}

void CExternalDpllInterface::set_decision_var(int var, bool decision) {
    check(engine_->set_decision_var(engine_, var, decision ? 1 : 0), "set_decision_var");
}

void CExternalDpllInterface::set_frozen(int var, bool frozen) {
    check(engine_->set_frozen(engine_, var, frozen ? 1 : 0), "set_frozen");
}

int CExternalDpllInterface::new_var(bool polarity, bool decision) {
    // The engine's number is returned as it is, without going through check(), because here the
    // result is the variable and not a status.
    return engine_->new_var(engine_, polarity ? 1 : 0, decision ? 1 : 0);
}

void CExternalDpllInterface::enqueue_assignment(int lit) {
    check(engine_->enqueue_assignment(engine_, lit), "enqueue_assignment");
}

void CExternalDpllInterface::remove_clauses_containing(int var) {
    check(engine_->remove_clauses_containing(engine_, var), "remove_clauses_containing");
}

void CExternalDpllInterface::reset_interface() {
    check(engine_->reset(engine_), "reset");
}

// The C callback handle carries the address of the member events_, so this adapter must stay at
// the same address for as long as the engine may call back. The sink is stored before the engine
// learns of the handle, so a callback made from within set_callback already finds it.
void CExternalDpllInterface::set_callback_sink(dpll::DpllCallbackEvents* events) {
    events_.events = events;
    callback_.repr = &events_;
    check(engine_->set_callback(engine_, callback_), "set_callback");
}

DpllSolver* make_external_engine_hook(Configuration::Dpll* config, TermManager* mgr,
                                      dpll::ExternalDpllInterface* engine) {
    // The unique_ptr frees the hook if attaching the engine throws. After release() the caller
    // owns the hook.
    std::unique_ptr<ExternalDpllEngineHook> hook(new ExternalDpllEngineHook(config, mgr));
    hook->set_dpll_engine_interface(engine);
    return hook.release();
}

} // namespace zent

namespace {

// A handle counts as usable when it has a record and that record has a sink; otherwise the result
// is null, which with_events turns into -1.
CExternalDpllInterface::Callback* callback_of(zent_dpll_callback cb) {
    auto* c = static_cast<CExternalDpllInterface::Callback*>(cb.repr);
    return c && c->events ? c : nullptr;
}

// Runs f on the events; -1 on a missing handle or any error.
template <class F> int with_events(zent_dpll_callback cb, F f) noexcept {
    // The caller is a C engine, and an exception must not travel through its frames. Everything
    // thrown by the events therefore ends here as -1.
    try {
        CExternalDpllInterface::Callback* c = callback_of(cb);
        return c ? f(*c) : -1;
    } catch (...) {
        capi::count_memory_failure();
        return -1;
    }
}

// Translates the result of the events for C: 0 stays 0, 2 becomes 1, and every other value, 1
// included, becomes -1.
int status_of(int r) {
    return r == 0 ? 0 : r == 2 ? 1 : -1;
}

} // namespace

extern "C" {

int zent_dpll_callback_notify_assignment(zent_dpll_callback cb, int lit) {
    return with_events(cb, [&](CExternalDpllInterface::Callback& c) {
        c.events->inform_hook_of_assignment(lit);
        return 0;
    });
}

int zent_dpll_callback_notify_new_level(zent_dpll_callback cb) {
    return with_events(cb, [&](CExternalDpllInterface::Callback& c) {
        c.events->inform_hook_of_new_level();
        return 0;
    });
}

int zent_dpll_callback_notify_backtrack(zent_dpll_callback cb, int level) {
    return with_events(cb, [&](CExternalDpllInterface::Callback& c) {
        c.events->inform_hook_of_backtrack(level);
        return 0;
    });
}

int zent_dpll_callback_ask_theory_reason(zent_dpll_callback cb, int lit, int** out) {
    if (!out) {
        return -1;
    }
    return with_events(cb, [&](CExternalDpllInterface::Callback& c) {
        // The scratch vector belongs to the callback record and is shared by the three functions
        // that return a list. The array given out is valid until the next of these calls on the
        // same handle, so the engine must copy what it wants to keep.
        c.scratch.clear();
        c.events->ask_hook_for_theory_reason(lit, c.scratch);
        // The 0 has to be added before data() is taken, because push_back may move the storage.
        c.scratch.push_back(0);
        *out = c.scratch.data();
        return 0;
    });
}

int zent_dpll_callback_model_found(zent_dpll_callback cb, int* status, int** out) {
    if (!status || !out) {
        return -1;
    }
    // There are two separate results: the return value says whether the call itself worked, while
    // the status carries the answer. A return of 0 together with a status of -1 is therefore
    // possible.
    return with_events(cb, [&](CExternalDpllInterface::Callback& c) {
        c.scratch.clear();
        *status = status_of(c.events->model_found(c.scratch));
        c.scratch.push_back(0);
        *out = c.scratch.data();
        return 0;
    });
}

int zent_dpll_callback_no_conflict_after_bcp(zent_dpll_callback cb, int* status, int** out) {
    if (!status || !out) {
        return -1;
    }
    // Follows the same steps as zent_dpll_callback_model_found and overwrites the same scratch
    // list.
    return with_events(cb, [&](CExternalDpllInterface::Callback& c) {
        c.scratch.clear();
        *status = status_of(c.events->no_conflict_ater_bcp(c.scratch));
        c.scratch.push_back(0);
        *out = c.scratch.data();
        return 0;
    });
}

} // extern "C"

extern "C" int zent_set_external_dpll_engine(zent_env env, zent_ext_dpll_interface* engine) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        if (!engine) {
            throw bad_handle("invalid external SAT engine (null)");
        }
        CEnvironment* r = rec(env);
        // The adapter is part of the environment's record, so the pointer registered next refers
        // to storage that lives with the record. It gets its engine first, so the environment is
        // never given an adapter that has none.
        r->engine_adapter.set_engine(engine);
        e->set_external_solver(&r->engine_adapter);
        return 0;
    });
}
