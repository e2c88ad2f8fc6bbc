// Flat functions: memory, version, errors, configurations, environments.
#include "zentrov/api/capi.h"

#include "zentrov/utils/filestreams.h"
#include "zentrov/utils/version.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace zent;

extern "C" {
// A null repr is the error value of each handle type, and the functions below test repr for null
// to recognise it.
const zent_config zent_error_config = {nullptr};
const zent_env zent_error_env = {nullptr};
const zent_term zent_error_term = {nullptr};
const zent_decl zent_error_decl = {nullptr};
const zent_type zent_error_type = {nullptr};
const zent_model_iterator zent_error_model_iterator = {nullptr};
}

namespace zent {

CConfigurationSetter::~CConfigurationSetter() = default;

namespace capi {

void* zent_malloc(std::size_t count, std::size_t size) {
    std::size_t bytes = count * size;
    // malloc(0) may return null, which would be taken for a failure, so an empty request still
    // gets one byte.
    if (bytes == 0) {
        bytes = 1;
    }
    void* p = std::malloc(bytes);
    if (!p) {
        throw malloc_failed();
    }
    return p;
}

// The copy includes the terminating null. It comes from malloc, so the receiver releases it with
// zent_free.
char* copy_string(const std::string& s) {
    char* out = static_cast<char*>(zent_malloc(s.size() + 1, 1));
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

zent_term* copy_terms(const std::vector<const Term*>& terms, std::size_t* size) {
    if (!size) {
        throw bad_handle("invalid size pointer (null)");
    }
    *size = terms.size();
    // An empty list still gives a non-null array, which keeps null free to mean failure. The size
    // is already written at this point, so callers must check the result before relying on it.
    zent_term* out = static_cast<zent_term*>(zent_malloc(terms.size(), sizeof(zent_term)));
    for (std::size_t i = 0; i < terms.size(); ++i) {
        out[i] = mk(terms[i]);
    }
    return out;
}

void set_error(zent_env env, const char* msg) noexcept {
    CEnvironment* r = rec(env);
    if (!r) {
        return;
    }
    // The assignment may allocate and throw, and this function is noexcept. clear() needs no
    // memory, so on failure the message ends up empty instead of keeping the text of an earlier
    // error.
    try {
        r->last_error = msg;
    } catch (...) {
        // Keeping the message needs memory that is not there.
        count_memory_failure();
        r->last_error.clear();
    }
}

namespace {

// One count for the whole process, not per environment, hence atomic.
std::atomic<std::size_t> memory_failures{0};

} // namespace

void count_memory_failure() noexcept {
    try {
        // Rethrows the exception being handled to find out its type; with no handler active, this
        // would end the program. malloc_failed needs its own clause because it derives from
        // Exception, not from std::bad_alloc.
        throw;
    } catch (const std::bad_alloc&) {
        ++memory_failures;
    } catch (const malloc_failed&) {
        ++memory_failures;
    } catch (...) {
    }
}

void report_failure(zent_env env) noexcept {
    // Counted before the message is stored. If storing it runs out of memory too, set_error counts
    // that as a second failure.
    count_memory_failure();
    try {
        throw;
    } catch (const Exception& e) {
        set_error(env, e.get_msg().c_str());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this clause must come before the general
        // one. The text is the same as that of malloc_failed.
        set_error(env, "malloc() failed");
    } catch (const std::exception& e) {
        set_error(env, e.what());
    } catch (...) {
        set_error(env, "unknown error");
    }
}

// Throws, so it has to be called inside guard or a similar handler. For the error value there is
// no record to keep the message in; zent_last_error_message answers such a handle with the same
// text.
Environment* env_of(zent_env env) {
    if (!env.repr) {
        throw bad_handle("invalid environment handle (zent_error_env)");
    }
    return rec(env)->env.get();
}

namespace {

CConfiguration* new_config() {
    std::unique_ptr<CConfiguration> c(new CConfiguration());
    c->config = new Configuration();
    c->setter.initialize_options();
    return c.release();
}

// The record holds config as a raw pointer, so deleting the record alone would leave the
// Configuration behind.
void delete_config(CConfiguration* c) {
    delete c->config;
    delete c;
}

template <class Load> zent_config make_config(Load load) noexcept {
    // Stays null until new_config has returned, so the handler deletes only a finished record, as
    // when load throws on bad input.
    CConfiguration* c = nullptr;
    try {
        c = new_config();
        load(c);
        zent_config out;
        out.repr = c;
        return out;
    } catch (...) {
        count_memory_failure();
        if (c) {
            delete_config(c);
        }
        return zent_error_config;
    }
}

zent_env make_env(zent_config cfg, zent_env sibling, bool shared) noexcept {
    try {
        if (!cfg.repr || (shared && !sibling.repr)) {
            return zent_error_env;
        }
        CConfiguration* c = static_cast<CConfiguration*>(cfg.repr);
        // zent_set_option changes only the setter, so its settings have to be passed on to the
        // Configuration before the environment is built from it.
        c->setter.update_config(*c->config);
        std::unique_ptr<CEnvironment> r(new CEnvironment());
        if (shared) {
            r->env.reset(new Environment(c->config, rec(sibling)->env->get_term_manager()));
        } else {
            r->env.reset(new Environment(c->config));
        }
        zent_env out;
        out.repr = r.release();
        return out;
    } catch (...) {
        // No environment exists yet to hold a message, so the caller sees only the error value
        // and, if memory ran out, a higher failure count.
        count_memory_failure();
        return zent_error_env;
    }
}

} // namespace
} // namespace capi
} // namespace zent

using namespace zent::capi;

extern "C" {

void zent_free(void* mem) {
    std::free(mem);
}

char* zent_get_version(void) {
    try {
        return copy_string(program_version());
    } catch (...) {
        count_memory_failure();
        return nullptr;
    }
}

size_t zent_num_memory_failures(void) {
    return memory_failures.load();
}

const char* zent_last_error_message(zent_env env) {
    if (!env.repr) {
        return "invalid environment handle (zent_error_env)";
    }
    // Points into the environment's own string: a later error or the destruction of the
    // environment invalidates it. guard does not clear the message on success, so it can stem from
    // an earlier call.
    return rec(env)->last_error.c_str();
}

zent_config zent_create_config(void) {
    return make_config([](CConfiguration*) {});
}

zent_config zent_create_default_config(const char* logic) {
    if (!logic) {
        return zent_error_config;
    }
    // Capturing the bare pointer is enough, because make_config runs the function before it
    // returns.
    return make_config([logic](CConfiguration* c) {
        c->setter.load_default();
        c->setter.set_active_config(logic);
    });
}

zent_config zent_parse_config(const char* text) {
    if (!text) {
        return zent_error_config;
    }
    return make_config([text](CConfiguration* c) {
        std::istringstream in(text);
        c->setter.load(in, 2);
    });
}

zent_config zent_parse_config_file(FILE* file) {
    if (!file) {
        return zent_error_config;
    }
    return make_config([file](CConfiguration* c) {
        file_istream in(file);
        c->setter.load(in, 2);
    });
}

void zent_destroy_config(zent_config cfg) {
    if (cfg.repr) {
        delete_config(static_cast<CConfiguration*>(cfg.repr));
    }
}

int zent_set_option(zent_config cfg, const char* name, const char* value) {
    try {
        // Null arguments and exceptions from the setter both give -1; no message is kept for
        // either.
        if (!cfg.repr || !name || !value) {
            return -1;
        }
        static_cast<CConfiguration*>(cfg.repr)->setter.set_option(name, value, 0);
        return 0;
    } catch (...) {
        count_memory_failure();
        return -1;
    }
}

zent_env zent_create_env(zent_config cfg) {
    return make_env(cfg, zent_error_env, false);
}

zent_env zent_create_shared_env(zent_config cfg, zent_env sibling) {
    return make_env(cfg, sibling, true);
}

void zent_destroy_env(zent_env env) {
    // Destroying the error value does nothing, so the result of a failed creation may be passed
    // here.
    if (!env.repr) {
        return;
    }
    try {
        delete rec(env);
    } catch (...) {
        // A destroy function never throws.
    }
}

} // extern "C"
