// Flat functions: unsat cores, from the refutation or from the caller's
// Boolean core extractor.
#include "zentrov/api/capi.h"

using namespace zent;
using namespace zent::capi;

namespace zent {

// Flattens the clauses into one array with a 0 after each: {1, -2}, {3} becomes 1, -2, 0, 3, 0.
// The function gets the groups in core and the clause count in n, and overwrites both with its
// answer.
bool CBooleanUnsatCoreExtractor::operator()(const std::vector<std::vector<int>>& clauses,
                                            const std::vector<int>& groups,
                                            std::vector<int>& core) {
    std::vector<int> flat;
    for (const std::vector<int>& c : clauses) {
        flat.insert(flat.end(), c.begin(), c.end());
        flat.push_back(0);
    }
    core = groups;
    std::size_t n = clauses.size();
    // The buffer is never empty, so that the caller always gets an array.
    core.push_back(0);
    const int r = func_(flat.empty() ? nullptr : flat.data(), core.data(), &n, data_);
    core.pop_back();
    // A count above the number of groups handed over is refused, so the resize below can only
    // shorten core.
    if (r != 0 || n > core.size()) {
        return false;
    }
    core.resize(n);
    return true;
}

} // namespace zent

namespace {

zent_term* copy_core(Environment* e, std::size_t* size) {
    std::vector<const Term*> out;
    for (auto it = e->unsat_core_begin(), end = e->unsat_core_end(); it != end; ++it) {
        out.push_back(*it);
    }
    return copy_terms(out, size);
}

} // namespace

zent_term* zent_get_unsat_core(zent_env env, size_t* size) {
    // env_of runs inside the function given to guard, so that its exception becomes a null result.
    return guard(env, static_cast<zent_term*>(nullptr),
                 [&]() { return copy_core(env_of(env), size); });
}

zent_term* zent_get_unsat_core_ext(zent_env env, size_t* size, zent_ext_unsat_core_extractor func,
                                   void* user_data) {
    return guard(env, static_cast<zent_term*>(nullptr), [&]() {
        Environment* e = env_of(env);
        if (!func) {
            throw bad_handle("invalid callback (null)");
        }
        CBooleanUnsatCoreExtractor extractor(func, user_data);
        e->set_external_core_extractor(&extractor);
        // The extractor is a local object, so the environment must drop its pointer before this
        // scope ends, also when copy_core throws. Being declared after the extractor, uninstall is
        // destroyed before it.
        struct Uninstall {
            Environment* e;
            ~Uninstall() { e->set_external_core_extractor(nullptr); }
        } uninstall{e};
        return copy_core(e, size);
    });
}
