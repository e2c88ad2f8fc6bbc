// The adapter between the engine facade and a caller's C SAT engine.
#include "zentrov/api/capi.h"

using namespace zent;
using namespace zent::capi;

namespace zent {

void CExternalDpllInterface::check(int result, const char* what) const {
    if (result != 0) {
        throw Exception(std::string("error reported by the external SAT solver on ") + what);
    }
}

bool CExternalDpllInterface::add_clause(std::vector<int>& clause, bool flag, bool in_callback) {
    clause.push_back(0);
    const int r = engine_->add_clause(engine_, clause.data(), flag ? 1 : 0, in_callback ? 1 : 0);
    clause.pop_back();
    return r == 0;
}

bool CExternalDpllInterface::solve(std::vector<int>& assumptions, std::vector<int>& conflict) {
    assumptions.push_back(0);
    int* list = nullptr;
    const int r = engine_->solve(engine_, assumptions.data(), &list);
    assumptions.pop_back();
    conflict.clear();
    if (r == -1) {
        throw Exception("external SAT solver returned unknown");
    }
    if (r == 0 && list) {
        for (int* p = list; *p != 0; ++p) {
            conflict.push_back(*p);
        }
    }
    return r == 1;
}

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
    return engine_->new_var(engine_, polarity ? 1 : 0, decision ? 1 : 0);
}

void CExternalDpllInterface::enqueue_assignment(int lit) {
    check(engine_->enqueue_assignment(engine_, lit), "enqueue_assignment");
}

void CExternalDpllInterface::remove_clauses_containing(int var) {
    check(engine_->remove_clauses_containing(engine_, var), "remove_clauses_containing");
}

void CExternalDpllInterface::reset_interface() { check(engine_->reset(engine_), "reset"); }

void CExternalDpllInterface::set_callback_sink(dpll::DpllCallbackEvents* events) {
    events_ = events;
    callback_.repr = &events_;
    check(engine_->set_callback(engine_, callback_), "set_callback");
}

} // namespace zent

extern "C" int zent_set_external_dpll_engine(zent_env env, zent_ext_dpll_interface* engine) {
    return guard(env, -1, [&]() {
        Environment* e = env_of(env);
        if (!engine) {
            throw bad_handle("invalid external SAT engine (null)");
        }
        CEnvironment* r = rec(env);
        r->engine_adapter.set_engine(engine);
        e->set_external_solver(&r->engine_adapter);
        return 0;
    });
}
