// The records behind the flat interface's handles, its C adapters and the
// error handling that every flat function shares.
#ifndef ZENTROV_API_CAPI_H
#define ZENTROV_API_CAPI_H

#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/dpll/externaldpllinterface.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/configurationsetter.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zent {

class CTerminationTest : public TerminationTest {
public:
    CTerminationTest() : func_(nullptr), data_(nullptr) {}
    void set(zent_termination_test func, void* data) {
        func_ = func;
        data_ = data;
    }
    void operator()() const override;

private:
    zent_termination_test func_;
    void* data_;
};

// Hands the clauses of a lemma-lifting core computation to a C function.
class CBooleanUnsatCoreExtractor : public BooleanUnsatCoreExtractor {
public:
    CBooleanUnsatCoreExtractor(zent_ext_unsat_core_extractor func, void* data)
        : func_(func), data_(data) {}
    bool operator()(const std::vector<std::vector<int>>& clauses, const std::vector<int>& groups,
                    std::vector<int>& core) override;

private:
    zent_ext_unsat_core_extractor func_;
    void* data_;
};

// Forwards the engine facade's calls to the caller's C engine.
class CExternalDpllInterface : public dpll::ExternalDpllInterface {
public:
    CExternalDpllInterface() : events_{nullptr, {}}, engine_(nullptr) { callback_.repr = &events_; }
    void set_engine(zent_ext_dpll_interface* engine) { engine_ = engine; }

    bool add_clause(std::vector<int>& clause, bool flag, bool in_callback) override;
    bool solve(std::vector<int>& assumptions, std::vector<int>& conflict) override;
    int model_value(int var) override;
    void set_decision_var(int var, bool decision) override;
    void set_frozen(int var, bool frozen) override;
    int new_var(bool polarity, bool decision) override;
    void enqueue_assignment(int lit) override;
    void remove_clauses_containing(int var) override;
    void reset_interface() override;
    void set_callback_sink(dpll::DpllCallbackEvents* events) override;

    // What a zent_dpll_callback handle points to: the events, then the
    // scratch vector of the arrays handed to the engine.
    struct Callback {
        dpll::DpllCallbackEvents* events;
        std::vector<int> scratch;
    };

private:
    void check(int result, const char* what) const;

    Callback events_;
    zent_dpll_callback callback_;
    zent_ext_dpll_interface* engine_;
};

struct CEnvironment {
    std::unique_ptr<Environment> env;
    std::string last_error;
    CTerminationTest termination_adapter;
    CExternalDpllInterface engine_adapter;
};

class CConfigurationSetter : public ConfigurationSetter {
public:
    ~CConfigurationSetter() override;
};

struct CConfiguration {
    Configuration* config;
    CConfigurationSetter setter;
};

struct CModelIterator {
    ModelStore::ModelIterator current;
    ModelStore::ModelIterator end;
};

namespace capi {

// A handle that is the error value of its type.
class bad_handle : public Exception {
public:
    explicit bad_handle(const std::string& msg) : Exception(msg) {}
};

inline CEnvironment* rec(zent_env e) {
    return static_cast<CEnvironment*>(e.repr);
}

inline const Term* term(zent_term t) {
    if (!t.repr) {
        throw bad_handle("invalid term handle (zent_error_term)");
    }
    return static_cast<const Term*>(t.repr);
}
inline const Symbol* decl(zent_decl d) {
    if (!d.repr) {
        throw bad_handle("invalid declaration handle (zent_error_decl)");
    }
    return static_cast<const Symbol*>(d.repr);
}
inline const DataType* type(zent_type t) {
    if (!t.repr) {
        throw bad_handle("invalid type handle (zent_error_type)");
    }
    return static_cast<const DataType*>(t.repr);
}
inline const char* text(const char* s) {
    if (!s) {
        throw bad_handle("invalid string argument (null)");
    }
    return s;
}

inline zent_term mk(const Term* t) {
    zent_term r;
    r.repr = const_cast<Term*>(t);
    return r;
}
inline zent_decl mk(const Symbol* s) {
    zent_decl r;
    r.repr = const_cast<Symbol*>(s);
    return r;
}
inline zent_type mk(const DataType* t) {
    zent_type r;
    r.repr = const_cast<DataType*>(t);
    return r;
}

// The failure of zent_malloc.
class malloc_failed : public Exception {
public:
    malloc_failed() : Exception("malloc() failed") {}
};

// Allocates count elements of size bytes; raises malloc_failed.
void* zent_malloc(std::size_t count, std::size_t size);
char* copy_string(const std::string& s);
zent_term* copy_terms(const std::vector<const Term*>& terms, std::size_t* size);

// Stores the message in the environment's last error, when there is one.
void set_error(zent_env env, const char* msg) noexcept;

// Inside a handler: counts the exception being handled in zent_num_memory_failures when it
// says that memory ran out (std::bad_alloc or malloc_failed).
void count_memory_failure() noexcept;

// Inside a handler: counts the exception being handled as count_memory_failure does and keeps
// its message in the environment's last error.
void report_failure(zent_env env) noexcept;

// Runs f; any exception becomes the error value, and the message is kept
// when the environment handle is valid.
template <class R, class F> R guard(zent_env env, R error_value, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        report_failure(env);
    }
    return error_value;
}

// The environment of a handle; raises for the error value.
Environment* env_of(zent_env env);

} // namespace capi
} // namespace zent

#endif
