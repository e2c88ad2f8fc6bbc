#ifndef TARNWICK_SYMEXEC_TRANSITION_BUILDER_H
#define TARNWICK_SYMEXEC_TRANSITION_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/cfa/cfa.h"
#include "src/symexec/sym_sub.h"
#include "src/symexec/sym_up.h"
#include "src/symexec/transition.h"
#include "src/utils/stat.h"

namespace brannoc {
class Environment;
class Expression;
} // namespace brannoc

namespace tarnwick {

class ASTCompoundStatement;
class ASTExpression;
class ASTExpressionStatement;
class ASTIfStatement;
class ASTNode;
class ASTStatement;
class LvalMap;
class Scope;

struct HashCFAEdge {
    std::size_t operator()(const CFAEdge* edge) const {
        return static_cast<std::size_t>(edge->id());
    }
};

struct EqCFAEdge {
    bool operator()(const CFAEdge* a, const CFAEdge* b) const { return a->id() == b->id(); }
};

class TransitionBuilderStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t built = 0;
    // CPU seconds.
    double total_time = 0;
};

// Turns control-flow edges into transitions by symbolic execution. The transition of one edge
// is built once and then cloned from the cache; a list of edges taken in one step is not
// cached. Expressions without a translation into the logic raise a ModelError.
class TransitionBuilder {
public:
    using edge_list_t = std::vector<const CFAEdge*>;
    // The deepest formula a statement, guard or value may build.
    static constexpr std::size_t max_depth = 1000;

    // Both must outlive the builder.
    TransitionBuilder(brannoc::Environment& env, const Scope& global_scope);
    TransitionBuilder(const TransitionBuilder&) = delete;
    TransitionBuilder& operator=(const TransitionBuilder&) = delete;

    // A new transition owned by the caller.
    virtual Transition* build_transition(const CFAEdge& edge);
    // The edges in one step: every guard reads the values before the step, and each action
    // reads the values the actions of the edges before it left.
    virtual Transition* build_transition(const edge_list_t& edges);
    virtual ~TransitionBuilder();

    // The substituted guard (true when there is none) and the formula of the action.
    virtual std::pair<brannoc::Expression*, brannoc::Expression*>
    process_cfa_edge(const CFAEdge& edge, const Scope& scope, LvalMap& map);
    virtual brannoc::Expression* process_expression_statement(const ASTExpressionStatement& s,
                                                              const Scope& scope, LvalMap& map);
    virtual brannoc::Expression* process_compound_statement(const ASTCompoundStatement& s,
                                                            const Scope& scope, LvalMap& map);
    // Each branch runs over its own copy of the map; afterwards every variable either branch
    // touched holds the condition's choice between the two branches' values.
    virtual brannoc::Expression* process_if_statement(const ASTIfStatement& s, const Scope& scope,
                                                      LvalMap& map);
    // The update formula: the action's formula and next = value for every entry of the map.
    virtual Transition* complete_transition(const LvalMap& map, const brannoc::Expression& action);

    // The substitution over an empty map; variables read are declared.
    brannoc::Expression* evaluate(const ASTExpression& expression, const Scope& scope);
    brannoc::Expression* evaluate(const ASTExpression& expression);

    void remove_from_cache(const CFAEdge& edge);
    void remove_from_cache(const CFANode& node);
    void clear_cache();

    const TransitionBuilderStat& stat() const { return stat_; }
    // The expression environment of the run.
    brannoc::Environment& environment() const { return env_; }

private:
    using cache_t = std::unordered_map<const CFAEdge*, Transition*, HashCFAEdge, EqCFAEdge>;

    const Scope& scope_of(const CFAEdge& edge) const;
    // Dispatches by the statement's class.
    brannoc::Expression* process_statement(const ASTStatement& s, const Scope& scope, LvalMap& map);
    // A guard or an if condition: a condition, never a number.
    brannoc::Expression* substitute_condition(const ASTExpression& condition, const Scope& scope,
                                              LvalMap& map);
    // Takes `e` over and hands it back, or deletes it and raises a ModelError at `node` when it
    // nests deeper than max_depth (a flat list of statements can build one deep formula, which
    // the recursive passes after this one would not survive).
    brannoc::Expression* bounded(brannoc::Expression* e, const ASTNode& node);

    brannoc::Environment& env_;
    const Scope& global_scope_;
    SymSub sym_sub_;
    SymUp sym_up_;
    cache_t cache_;
    TransitionBuilderStat stat_;
    // The depths of the formula nodes built so far.
    std::unordered_map<const void*, std::size_t> depths_;
};

} // namespace tarnwick

#endif
