// The construction-time simplifier: one simplifier per operator tag, then
// one step of the generated rewrite rules.
#ifndef ZENTROV_SIMPLIFY_STDTERMSIMPLIFIER_H
#define ZENTROV_SIMPLIFY_STDTERMSIMPLIFIER_H

#include "zentrov/simplify/termnormalizer.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termsimplifier.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <deque>
#include <vector>

namespace zent {

class StdTermSimplifier : public TermSimplifier {
public:
    // Simplifies one application. The argument vector is the simplifier's
    // own: it may be reordered or changed and is not read afterwards. The
    // result is never null; without a rule the application is built with
    // do_make_term.
    class simpl_fun {
    public:
        virtual ~simpl_fun() = default;
        virtual const Term* operator()(TermManager* mgr, const Symbol* s,
                                       std::vector<const Term*>& args);
    };

    // Fills the table and the rule set (register_standard_simplifications).
    explicit StdTermSimplifier(TermManager* mgr);
    ~StdTermSimplifier() override;
    StdTermSimplifier(const StdTermSimplifier&) = delete;
    StdTermSimplifier& operator=(const StdTermSimplifier&) = delete;

    const Term* operator()(const Symbol* s, const std::vector<const Term*>& args) override;

    // Takes ownership, except when the tag has a simplifier already: then it
    // throws and the object stays with the caller.
    void register_simplification(SymbolTag::tag tag, simpl_fun* f);
    void register_normalization(TermNormalizer::norm_fun* r);
    void set_logger(Logger* l);

    TermNormalizer& get_normalizer() { return normalizer_; }
    simpl_fun* get_simplification(SymbolTag::tag tag) const;

private:
    TermManager* mgr_;
    hsh::HashMap<SymbolTag::tag, simpl_fun*, SymbolTag_hash> table_;
    TermNormalizer normalizer_;
    // One argument copy per nesting level: simplifiers build further terms,
    // which re-enter this operator before the outer call is done.
    std::deque<std::vector<const Term*>> arg_copies_;
    std::size_t depth_;
};

namespace termsimpl {

void register_standard_simplifications(TermManager* mgr, StdTermSimplifier* simplifier);

} // namespace termsimpl

} // namespace zent

#endif
