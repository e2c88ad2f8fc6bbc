// Simultaneous substitution of subterms.
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

namespace zent {

namespace {

// Rebuilds every walked term that is not a key from the images of its
// children and records its image in the map.
class TermSubstitutorCallback {
public:
    TermSubstitutorCallback(TermManager* mgr, TermManager::TermMap& map) : mgr_(mgr), map_(map) {}

    VisitAnswer visit(const Term* u, bool previsit) {
        // Both caller-given keys and images already recorded count as keys. A key's arguments are
        // not entered and its replacement is not substituted again: with f(a) mapped to g(a) and a
        // mapped to b, f(a) becomes g(a), not g(b).
        bool is_key = map_.find(u) != map_.end();
        if (previsit) {
            return is_key ? SKIP_CHILDREN : VISIT_CHILDREN;
        }
        if (is_key) {
            return VISIT_CHILDREN;
        }
        // The walk finishes the arguments before this call, so each has an entry by now and find()
        // can be dereferenced untested.
        args_.clear();
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            args_.push_back(map_.find(u->get_child(i))->second);
        }
        const Term* image = mgr_->make_term(u->get_symbol(), args_);
        map_[u] = image;
        return VISIT_CHILDREN;
    }

private:
    TermManager* mgr_;
    TermManager::TermMap& map_;
    std::vector<const Term*> args_;
};

// Restores the type-checking flag however the substitution ends.
class TypecheckRestore {
public:
    explicit TypecheckRestore(TermManager& mgr)
        : mgr_(mgr), saved_(mgr.is_typechecking_enabled()) {}
    ~TypecheckRestore() { mgr_.enable_typechecking(saved_); }
    TypecheckRestore(const TypecheckRestore&) = delete;
    TypecheckRestore& operator=(const TypecheckRestore&) = delete;

private:
    TermManager& mgr_;
    bool saved_;
};

const DataType* type_of(const Term* t) {
    return t->get_symbol()->get_output_type();
}

} // namespace

// The map is also the result table: each rebuilt subterm stays in it afterwards. Reusing it saves
// work for the same pairs, but a pair added later does not change images already recorded.
const Term* TermManager::substitute(const Term* t, TermMap& map, bool share_marks,
                                    bool check_types) {
    if (check_types) {
        for (const auto& pair : map) {
            if (!is_subtype(type_of(pair.second), type_of(pair.first))) {
                throw error("substitution between terms of incompatible types");
            }
        }
    }
    // Built before the flag is changed, so that the caller's setting is the one saved, and put
    // back if make_term throws.
    TypecheckRestore restore(*this);
    enable_typechecking(check_types);
    TermSubstitutorCallback callback(this, map);
    TermVisitor<TermSubstitutorCallback> visitor(&callback, true,
                                                 share_marks ? &visit_marks_ : nullptr);
    // Lent marks have to be cleared afterwards, or the next walk on them would skip these terms;
    // the visitor's own marks die with it.
    visitor.visit(t, share_marks);
    return map.find(t)->second;
}

const Term* TermManager::substitute(const Term* t, const std::vector<const Term*>& sources,
                                    const std::vector<const Term*>& replacements, TermMap& cache,
                                    bool share_marks) {
    if (sources.size() != replacements.size()) {
        throw error("Incompatible arguments to substitute");
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (typecheck_on_ && !is_subtype(type_of(replacements[i]), type_of(sources[i]))) {
            throw error("substitution between terms of incompatible types");
        }
        // A source listed twice takes its last replacement.
        cache[sources[i]] = replacements[i];
    }
    // The pairs were checked above, so the rebuilding runs with type checking off.
    return substitute(t, cache, share_marks, false);
}

const Term* TermManager::substitute(const Term* t, const std::vector<const Term*>& sources,
                                    const std::vector<const Term*>& replacements) {
    TermMap cache;
    return substitute(t, sources, replacements, cache, false);
}

} // namespace zent
