// Rule-driven rewriting of terms with a memo of every rewrite performed.
#ifndef ZENTROV_SIMPLIFY_TERMNORMALIZER_H
#define ZENTROV_SIMPLIFY_TERMNORMALIZER_H

#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zent {

// Operator tags hash to their numbers.
struct SymbolTag_hash {
    std::size_t operator()(SymbolTag::tag t) const { return t; }
};

class TermNormalizer {
public:
    // Raised when the registered rules rewrite a term back into itself.
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // A rewrite rule, filed under the tag of the operator it rewrites (0 for
    // applications of symbols without a tag).
    class norm_fun {
    public:
        virtual ~norm_fun() = default;
        virtual SymbolTag::tag get_applicant() const = 0;
        // True when t was rewritten, with the replacement in *out; false
        // leaves *out untouched.
        virtual bool operator()(TermManager* mgr, const Term* t, const Term** out) const = 0;
        virtual std::string get_signature() const = 0;
    };

    // A rule applied once to a whole formula.
    class global_norm_fun : public norm_fun {
    public:
        SymbolTag::tag get_applicant() const override { return SymbolTag::UNKNOWN; }
    };

    using RuleList = std::vector<norm_fun*>;

    explicit TermNormalizer(TermManager* mgr);
    ~TermNormalizer();
    TermNormalizer(const TermNormalizer&) = delete;
    TermNormalizer& operator=(const TermNormalizer&) = delete;

    // The logger is not owned; the one the normaliser made is deleted.
    void set_logger(Logger* l);
    // Both take ownership of the rule.
    void register_rule(norm_fun* r);
    void register_global_rule(global_norm_fun* r);

    // One rewriting step at the root, by the first rule of the root's tag
    // that gives another term.
    const Term* normalize(const Term* t);
    // The memoised single step of construction-time simplification.
    const Term* norm_single(const Term* t);
    // The normal form of a whole formula: global rules once at the root,
    // then bottom-up rewriting until no rule applies.
    const Term* operator()(const Term* t);
    // The end of the memo chain from t.
    const Term* find_in_cache(const Term* t);

    // The logger with a "NORM" message opened at level.
    Logger& log(int level);

    // The rules of one tag in registration order (empty when none).
    const RuleList& get_rules(SymbolTag::tag tag) const;
    const std::vector<global_norm_fun*>& get_global_rules() const { return global_rules_; }

private:
    error cycle_error(const Term* t) const;

    TermManager* mgr_;
    Logger* logger_;
    bool owns_logger_;
    hsh::HashMap<SymbolTag::tag, RuleList, SymbolTag_hash> rules_;
    std::vector<global_norm_fun*> global_rules_;
    TermManager::TermMap cache_;
    std::vector<const Term*> to_process_;
    std::vector<const Term*> args_;
    // Terms whose single step is being computed, innermost last: a rule set
    // that cycles re-enters one of them.
    std::vector<const Term*> in_progress_;
};

} // namespace zent

#endif
