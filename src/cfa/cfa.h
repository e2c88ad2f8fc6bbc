#ifndef TARNWICK_CFA_CFA_H
#define TARNWICK_CFA_CFA_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>

#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_statement.h"

namespace tarnwick {

class CFA;
class CFAEdge;

// A control location. Nodes are made only by their automaton (`CFA::create_node`), which owns
// them; ids come from one process-wide counter shared by every automaton.
class CFANode {
public:
    // Edges in creation order: by increasing id.
    struct EdgeLt {
        bool operator()(const CFAEdge* a, const CFAEdge* b) const;
    };
    using EdgeSet = std::set<CFAEdge*, EdgeLt>;

    static std::uint64_t fresh_id;

    CFANode(const CFANode&) = delete;
    CFANode& operator=(const CFANode&) = delete;

    virtual std::uint32_t line_no() const { return line_no_; }
    virtual void set_line_no(std::uint32_t line_no) { line_no_ = line_no; }
    // Leaves the edges alone: they are deleted by the automaton.
    virtual ~CFANode();

    std::uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    bool target() const { return target_; }
    void set_target(bool target) { target_ = target; }
    bool wait_location() const { return wait_location_; }
    void set_wait_location(bool wait_location) { wait_location_ = wait_location; }
    const EdgeSet& in_edges() const { return in_edges_; }
    const EdgeSet& out_edges() const { return out_edges_; }
    std::size_t out_degree() const { return out_edges_.size(); }
    CFA& cfa() const { return cfa_; }

    // Each adds or removes only an edge that has this node at the matching end.
    CFANode& add_in_edge(CFAEdge& edge);
    CFANode& add_out_edge(CFAEdge& edge);
    void remove_in_edge(CFAEdge& edge);
    void remove_out_edge(CFAEdge& edge);

private:
    friend class CFA;
    explicit CFANode(CFA& cfa);

    std::uint64_t id_;
    std::string name_;
    bool target_ = false;
    EdgeSet in_edges_;
    EdgeSet out_edges_;
    CFA& cfa_;
    bool wait_location_ = false;
    std::uint32_t line_no_ = 0;
};

// One step of a component or an interaction: its port, guard and action, each owned and each
// possibly absent. An edge lives in its source's out-edges and its destination's in-edges.
class CFAEdge {
public:
    static std::uint64_t fresh_id;

    CFAEdge(const CFAEdge&) = delete;
    CFAEdge& operator=(const CFAEdge&) = delete;

    // Detaches the edge from both ends.
    virtual ~CFAEdge();

    std::uint64_t id() const { return id_; }
    CFANode& from() const { return *from_; }
    CFANode& to() const { return *to_; }
    const ASTIdExpression* port() const { return port_.get(); }
    const ASTExpression* guard() const { return guard_.get(); }
    const ASTStatement* action() const { return action_.get(); }
    // Taken by the component alone, without an interaction.
    bool internal() const { return internal_; }
    // A wait step in front of a location's transitions.
    bool wait() const { return wait_; }

    void set_from(CFANode& from);
    void set_to(CFANode& to);

private:
    friend class CFA;
    CFAEdge(CFANode& from, ASTIdExpression* port, ASTExpression* guard, ASTStatement* action,
            CFANode& to, bool internal, bool wait);

    std::uint64_t id_;
    CFANode* from_;
    CFANode* to_;
    std::unique_ptr<ASTIdExpression> port_;
    bool internal_;
    bool wait_;
    std::unique_ptr<ASTExpression> guard_;
    std::unique_ptr<ASTStatement> action_;
};

struct HashCFANode {
    std::size_t operator()(const CFANode* node) const {
        return static_cast<std::size_t>(node->id());
    }
};

struct EqCFANode {
    bool operator()(const CFANode* a, const CFANode* b) const { return a->id() == b->id(); }
};

// The control-flow automaton of one component instance or of one interaction. It owns its
// nodes; edges are deleted with either of their end nodes. Operations given a node or an edge
// of another automaton do nothing.
class CFA {
public:
    using NodeSet = std::unordered_set<CFANode*, HashCFANode, EqCFANode>;

    // No nodes yet: the creator makes the first node the entry.
    explicit CFA(const std::string& name);
    CFA(const CFA&) = delete;
    CFA& operator=(const CFA&) = delete;

    virtual const std::string& name() const { return name_; }
    virtual void set_name(const std::string& name) { name_ = name; }
    virtual CFANode* create_node();
    // The entry is never removed.
    virtual void remove_node(CFANode* node);
    virtual void set_entry(CFANode* node);
    // Takes the port, guard and action when it creates the edge, and returns it; otherwise
    // returns null and the caller keeps them.
    virtual CFAEdge* add_edge(CFANode* from, ASTIdExpression* port, ASTExpression* guard,
                              ASTStatement* action, CFANode* to, bool internal, bool wait);
    // The same for owned syntax trees: a refused edge frees them.
    CFAEdge* add_edge(CFANode* from, std::unique_ptr<ASTIdExpression> port,
                      std::unique_ptr<ASTExpression> guard, std::unique_ptr<ASTStatement> action,
                      CFANode* to, bool internal, bool wait);
    virtual void remove_edge(CFAEdge* edge);
    virtual void move_edge_from(CFAEdge* edge, CFANode* node);
    virtual void move_edge_to(CFAEdge* edge, CFANode* node);
    virtual void remove_unreachable_nodes();
    virtual ~CFA();

    CFANode* entry() const { return entry_; }
    const NodeSet& nodes() const { return nodes_; }
    bool has_target() const { return has_target_; }
    void set_has_target(bool has_target) { has_target_ = has_target; }
    bool contains(const CFANode* node) const { return node != nullptr && &node->cfa() == this; }

protected:
    // Deletes the node with every edge into or out of it; the entry too.
    void remove_node_aux(CFANode* node);

private:
    std::string name_;
    CFANode* entry_ = nullptr;
    NodeSet nodes_;
    bool has_target_ = false;
};

} // namespace tarnwick

#endif
