/*
 * Rewrites terms with registered rules and remembers results as links from an old term to its
 * replacement, so a normal form is the end of a chain of links. The single-step path tries rules
 * at the root only, while the whole-formula path works bottom-up over an explicit stack, and both
 * share the memo. In the whole-formula path a term with an entry counts as finished. Cycling rules
 * show up as re-entry of a step in progress or as a chain that does not end. Registering a rule
 * leaves the memo as it is, so rules belong in place before the first rewrite.
 */
#include "zentrov/simplify/termnormalizer.h"

#include <algorithm>

namespace zent {

namespace {

// Below this nesting of single steps no re-entry is looked for: a rule set
// that cycles nests without bound, a terminating one only shallowly.
constexpr std::size_t CYCLE_CHECK_DEPTH = 64;

const char* const SECTION = "NORM";

// Pops the innermost term in progress however the step ends.
class InProgress {
public:
    InProgress(std::vector<const Term*>& stack, const Term* t) : stack_(stack) {
        stack_.push_back(t);
    }
    ~InProgress() { stack_.pop_back(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    std::vector<const Term*>& stack_;
};

} // namespace

TermNormalizer::TermNormalizer(TermManager* mgr)
    : mgr_(mgr), logger_(new Logger()), owns_logger_(true) {}

TermNormalizer::~TermNormalizer() {
    if (owns_logger_) {
        delete logger_;
    }
    for (auto& entry : rules_) {
        for (norm_fun* r : entry.second) {
            delete r;
        }
    }
    for (global_norm_fun* r : global_rules_) {
        delete r;
    }
}

void TermNormalizer::set_logger(Logger* l) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = l;
    owns_logger_ = false;
}

void TermNormalizer::register_rule(norm_fun* r) {
    rules_[r->get_applicant()].push_back(r);
}

void TermNormalizer::register_global_rule(global_norm_fun* r) {
    global_rules_.push_back(r);
}

const TermNormalizer::RuleList& TermNormalizer::get_rules(SymbolTag::tag tag) const {
    static const RuleList none;
    auto found = rules_.find(tag);
    return found == rules_.end() ? none : found->second;
}

Logger& TermNormalizer::log(int level) {
    return (*logger_)(SECTION) << loglevel(level) << "TermNormalizer - ";
}

TermNormalizer::error TermNormalizer::cycle_error(const Term* t) const {
    return error("TermNormalizer - the rewrite rules cycle on " + t->to_shallow_str());
}

const Term* TermNormalizer::normalize(const Term* t) {
    const Symbol* s = t->get_symbol();
    if (s->get_arity() == 0 || rules_.empty()) {
        return t;
    }
    auto found = rules_.find(mgr_->get_tag(s));
    if (found == rules_.end()) {
        return t;
    }
    // Registration order decides, and the first real change wins. A rule that reports success but
    // hands back t itself counts as not applying, so later rules still get their turn.
    for (const norm_fun* rule : found->second) {
        const Term* result = nullptr;
        if ((*rule)(mgr_, t, &result) && result != t) {
            if (logger_->get_verbosity() >= 3 && logger_->section_enabled(SECTION)) {
                log(3) << "normalizing with " << rule->get_signature() << "\n"
                       << outshallowterm{mgr_, t} << " ===> " << outshallowterm{mgr_, result}
                       << endlog;
            }
            return result;
        }
    }
    return t;
}

const Term* TermNormalizer::norm_single(const Term* t) {
    // A memoised term skips the rules and gives the end of its chain, which can lie beyond the one
    // step that a first call returns.
    if (cache_.find(t) != cache_.end()) {
        return find_in_cache(t);
    }
    if (in_progress_.size() >= CYCLE_CHECK_DEPTH &&
        std::find(in_progress_.begin(), in_progress_.end(), t) != in_progress_.end()) {
        throw cycle_error(t);
    }
    const Term* r;
    {
        InProgress guard(in_progress_, t);
        r = normalize(t);
    }
    // An unchanged t gets no entry here: a link to itself would make operator() take t as finished
    // without visiting its arguments.
    if (r != t) {
        // A nested step may have stored an entry for t meanwhile.
        cache_[t] = r;
    }
    return r;
}

const Term* TermNormalizer::find_in_cache(const Term* t) {
    // A chain without a cycle visits each entry at most once.
    std::size_t steps = 0;
    for (;;) {
        auto found = cache_.find(t);
        if (found == cache_.end() || found->second == t) {
            return t;
        }
        // With the two entries a to b and b to a, the third step exceeds the size 2 and throws.
        if (++steps > cache_.size()) {
            throw cycle_error(t);
        }
        t = found->second;
    }
}

const Term* TermNormalizer::operator()(const Term* t) {
    log(4) << "normalizing ..." << endlog;
    for (const global_norm_fun* rule : global_rules_) {
        const Term* result = nullptr;
        if ((*rule)(mgr_, t, &result)) {
            t = result;
        }
    }
    to_process_.clear();
    to_process_.push_back(t);
    while (!to_process_.empty()) {
        const Term* n = to_process_.back();
        if (cache_.find(n) != cache_.end()) {
            to_process_.pop_back();
            continue;
        }
        std::uint64_t arity = n->get_arity();
        bool pushed = false;
        for (std::uint64_t i = 0; i < arity; ++i) {
            const Term* a = n->get_child(i);
            // In f(a, a) the argument is pushed twice; the memo test above drops the second copy.
            // n stays below its arguments and is taken up again after them.
            if (cache_.find(a) == cache_.end()) {
                to_process_.push_back(a);
                pushed = true;
            }
        }
        if (pushed) {
            continue;
        }
        args_.clear();
        bool changed = false;
        for (std::uint64_t i = 0; i < arity; ++i) {
            const Term* a = n->get_child(i);
            const Term* r = find_in_cache(a);
            changed = changed || r != a;
            args_.push_back(r);
        }
        const Term* rebuilt = changed ? mgr_->make_term(n->get_symbol(), args_) : n;
        const Term* v = normalize(rebuilt);
        cache_[n] = v;
        // The result is rewritten in turn until a term maps to itself. It lies above the parents
        // of n, so the chain is complete before a parent follows it.
        to_process_.push_back(v);
    }
    const Term* result = find_in_cache(t);
    log(4) << "done normalizing" << endlog;
    return result;
}

} // namespace zent
