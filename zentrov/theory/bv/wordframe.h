// The frame both word clausifiers stand on: the logger, the termination
// test, the cache of words with its trail, the pool of words, the hook table
// indexed by operator tag, the floating-point switch and the post-order walk
// that gives terms their words.
#ifndef ZENTROV_THEORY_BV_WORDFRAME_H
#define ZENTROV_THEORY_BV_WORDFRAME_H

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/wordsupport.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"
#include "zentrov/utils/memorypool.h"
#include "zentrov/utils/terminationtest.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zent {
namespace bv {

// Word is the vector a term gets (bit literals or AIG edges), Hook the
// member pointer of a handler.
//
// Invariants: every cached term owns one pooled word and has an entry in
// the trail; the root of a walk stands in the trail before the subterms the
// walk gave words, every other term after its own subterms, so that
// retract_upto of a root undoes exactly its walk.
template <class Word, class Hook> class WordFrame {
public:
    // Lines of the log begin with the prefix.
    explicit WordFrame(const char* prefix)
        : prefix_(prefix), logger_(new Logger()), owns_logger_(true), termination_test_(nullptr),
          pool_(1024, 1.0f, 0), fp_combination_(false) {}
    WordFrame(const WordFrame&) = delete;
    WordFrame& operator=(const WordFrame&) = delete;
    ~WordFrame() {
        for (auto& entry : cache_) {
            pool_.release(entry.second);
        }
        cache_.clear();
        if (owns_logger_) {
            delete logger_;
        }
    }

    // ---- Logging and stop requests ----------------------------------------
    // Destroys the frame's own logger; the given one is not owned.
    void set_logger(Logger* logger) {
        if (owns_logger_) {
            delete logger_;
            owns_logger_ = false;
        }
        logger_ = logger;
    }
    bool log_on(int level) const { return level <= logger_->get_verbosity(); }
    // Starts a line of the given level in section "BV", after the prefix.
    Logger& log(int level) { return (*logger_)("BV") << loglevel(level) << prefix_; }
    void set_termination_test(const TerminationTest* test) { termination_test_ = test; }
    // A requested stop leaves as TerminationTest::terminated.
    void poll() const {
        if (termination_test_) {
            (*termination_test_)();
        }
    }

    // ---- Cache and pool -----------------------------------------------------
    const Word* lookup(const Term* t) const {
        auto found = cache_.find(t);
        return found == cache_.end() ? nullptr : found->second;
    }
    bool is_cached(const Term* t) const { return cache_.find(t) != cache_.end(); }
    // The word becomes the term's (replacing an earlier entry) and the term is
    // appended to the trail.
    void add_to_cache(const Term* t, Pooled<Word> word) {
        Word*& slot = cache_[t];
        if (slot) {
            pool_.release(slot);
        }
        slot = word.release();
        trail_.push_back(t);
    }
    // A pooled word built from the arguments.
    template <class... Args> Pooled<Word> pooled(Args&&... args) {
        return Pooled<Word>(pool_.alloc(std::forward<Args>(args)...), PoolReturn<Word>(&pool_));
    }
    // Forgets the words of t and of every term cached after it; null forgets
    // everything.
    void retract_upto(const Term* t) {
        while (!trail_.empty()) {
            const Term* u = trail_.back();
            trail_.pop_back();
            auto found = cache_.find(u);
            if (found != cache_.end()) {
                pool_.release(found->second);
                cache_.erase(u);
            }
            if (u == t) {
                break;
            }
        }
    }
    // The terms in the order they were given words.
    const std::vector<const Term*>& trail() const { return trail_; }

    // ---- Hooks ----------------------------------------------------------------
    void register_hook(SymbolTag::tag tag, Hook hook) {
        if (hooks_.size() < static_cast<std::size_t>(tag) + 1) {
            hooks_.resize(static_cast<std::size_t>(tag) + 1, nullptr);
        }
        hooks_[tag] = hook;
    }
    bool has_hook(SymbolTag::tag tag) const {
        return tag < hooks_.size() && hooks_[tag] != nullptr;
    }
    Hook hook(SymbolTag::tag tag) const { return hooks_[tag]; }

    // ---- Floating-point words ---------------------------------------------------
    bool fp_combination() const { return fp_combination_; }
    // Switching on registers the two floating-point hooks, off removes them.
    void set_fp_combination(bool on, Hook to_bv, Hook as_ieeebv) {
        if (on == fp_combination_) {
            return;
        }
        fp_combination_ = on;
        register_hook(SymbolTag::FP_TO_BV, on ? to_bv : nullptr);
        register_hook(SymbolTag::FP_AS_IEEEBV, on ? as_ieeebv : nullptr);
    }
    void record_fp_term(const Term* t) { new_fp_terms_.push_back(t); }
    // Hands over the recorded terms; false, out untouched, without any.
    bool get_new_fp_terms(std::vector<const Term*>& out) {
        if (new_fp_terms_.empty()) {
            return false;
        }
        out.swap(new_fp_terms_);
        new_fp_terms_.clear();
        return true;
    }

    // ---- The walk ---------------------------------------------------------------
    // Gives t and every subterm without a word their words, children before
    // parents: call_hook(u, tag) gives u its word, fail(u) raises the error of
    // a term left without one. A term whose operator has no hook is never
    // entered. Terms given words before an exception stay cached.
    template <class CallHook, class Fail>
    const Word& bit_blast(const TermManager& tm, const Term* t, CallHook call_hook, Fail fail) {
        stack_.clear();
        stack_.push_back(t);
        const bool provisional = !is_cached(t);
        if (provisional) {
            trail_.push_back(t);
        }
        const std::size_t mark = trail_.size();
        try {
            walk(tm, call_hook, fail);
        } catch (...) {
            // The root's early entry goes.
            if (provisional && !is_cached(t)) {
                trail_.erase(trail_.begin() + static_cast<std::ptrdiff_t>(mark - 1));
            }
            throw;
        }
        if (trail_.size() > mark) {
            // The second entry of t, appended by its own hook: t stays before
            // the subterms it caused.
            trail_.pop_back();
        }
        return *lookup(t);
    }

private:
    template <class CallHook, class Fail>
    void walk(const TermManager& tm, CallHook& call_hook, Fail& fail) {
        while (!stack_.empty()) {
            const Term* u = stack_.back();
            const bool cached = is_cached(u);
            if (log_on(4)) {
                log(4) << "considering " << u << " s:" << (cached ? 1 : 0) << endlog;
            }
            if (cached) {
                stack_.pop_back();
                continue;
            }
            const SymbolTag::tag tag = tm.get_tag(u->get_symbol());
            if (has_hook(tag) && u->get_arity() > 0) {
                bool pushed = false;
                for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                    const Term* child = u->get_child(i);
                    if (!is_cached(child)) {
                        stack_.push_back(child);
                        pushed = true;
                    }
                }
                if (pushed) {
                    continue;
                }
            }
            stack_.pop_back();
            call_hook(u, tag);
            if (!is_cached(u)) {
                // Left without a word, the term would be pushed under its
                // parent again and again.
                stack_.clear();
                fail(u);
            }
        }
    }

    const char* prefix_;
    Logger* logger_;
    bool owns_logger_;
    const TerminationTest* termination_test_;
    hsh::HashMap<const Term*, Word*> cache_;
    std::vector<const Term*> trail_;
    std::vector<Hook> hooks_;
    ObjectPool<Word> pool_;
    bool fp_combination_;
    std::vector<const Term*> new_fp_terms_;
    std::vector<const Term*> stack_;
};

} // namespace bv
} // namespace zent

#endif
