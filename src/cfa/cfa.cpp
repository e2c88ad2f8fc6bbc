/*
 * Maintains the automaton graph by having each edge enter itself in the out-set of its source and
 * the in-set of its destination when it is constructed, and leave both when it is destroyed. The
 * end setters repeat that bookkeeping for a single end, and the automaton puts membership checks
 * in front of these operations. Edges have to go before their nodes, because an edge's destructor
 * still calls into both end nodes.
 */
#include "src/cfa/cfa.h"

#include <vector>

namespace tarnwick {

// CFANode

std::uint64_t CFANode::fresh_id = 0;

// Reads the ids through the pointers, so an edge must leave its sets while it is still alive.
bool CFANode::EdgeLt::operator()(const CFAEdge* a, const CFAEdge* b) const {
    return a->id() < b->id();
}

CFANode::CFANode(CFA& cfa) : id_(fresh_id++), cfa_(cfa) {}

CFANode::~CFANode() {
    in_edges_.clear();
    out_edges_.clear();
}

CFANode& CFANode::add_in_edge(CFAEdge& edge) {
    if (&edge.to() == this) {
        in_edges_.insert(&edge);
    }
    return *this;
}

CFANode& CFANode::add_out_edge(CFAEdge& edge) {
    if (&edge.from() == this) {
        out_edges_.insert(&edge);
    }
    return *this;
}

void CFANode::remove_in_edge(CFAEdge& edge) {
    if (&edge.to() == this) {
        in_edges_.erase(&edge);
    }
}

void CFANode::remove_out_edge(CFAEdge& edge) {
    if (&edge.from() == this) {
        out_edges_.erase(&edge);
    }
}

// CFAEdge

std::uint64_t CFAEdge::fresh_id = 0;

CFAEdge::CFAEdge(CFANode& from, ASTIdExpression* port, ASTExpression* guard, ASTStatement* action,
                 CFANode& to, bool internal, bool wait)
    : id_(fresh_id++), from_(&from), to_(&to), port_(port), internal_(internal), wait_(wait),
      guard_(guard), action_(action) {
    // Both ends are already set by the initialiser list, which the node methods depend on: a node
    // accepts an edge only if the matching end is that node.
    from.add_out_edge(*this);
    to.add_in_edge(*this);
}

CFAEdge::~CFAEdge() {
    from_->remove_out_edge(*this);
    to_->remove_in_edge(*this);
}

void CFAEdge::set_from(CFANode& from) {
    // Has to run before from_ changes: the old node ignores an edge whose source is no longer
    // itself and would keep a stale entry.
    from_->remove_out_edge(*this);
    from_ = &from;
    from.add_out_edge(*this);
}

void CFAEdge::set_to(CFANode& to) {
    to_->remove_in_edge(*this);
    to_ = &to;
    to.add_in_edge(*this);
}

// CFA

CFA::CFA(const std::string& name) : name_(name) {
    nodes_.reserve(100);
}

CFA::~CFA() {
    // Works on a copy because remove_node_aux erases from nodes_. It is called directly, since
    // remove_node would spare the entry.
    const std::vector<CFANode*> nodes(nodes_.begin(), nodes_.end());
    for (CFANode* node : nodes) {
        remove_node_aux(node);
    }
}

CFANode* CFA::create_node() {
    auto* node = new CFANode(*this);
    nodes_.insert(node);
    return node;
}

void CFA::set_entry(CFANode* node) {
    if (contains(node)) {
        entry_ = node;
    }
}

CFAEdge* CFA::add_edge(CFANode* from, ASTIdExpression* port, ASTExpression* guard,
                       ASTStatement* action, CFANode* to, bool internal, bool wait) {
    if (!contains(from) || !contains(to)) {
        return nullptr;
    }
    return new CFAEdge(*from, port, guard, action, *to, internal, wait);
}

CFAEdge* CFA::add_edge(CFANode* from, std::unique_ptr<ASTIdExpression> port,
                       std::unique_ptr<ASTExpression> guard, std::unique_ptr<ASTStatement> action,
                       CFANode* to, bool internal, bool wait) {
    CFAEdge* edge = add_edge(from, port.get(), guard.get(), action.get(), to, internal, wait);
    if (edge != nullptr) {
        port.release();
        guard.release();
        action.release();
    }
    return edge;
}

void CFA::remove_edge(CFAEdge* edge) {
    if (edge != nullptr && contains(&edge->from()) && contains(&edge->to())) {
        delete edge;
    }
}

void CFA::move_edge_from(CFAEdge* edge, CFANode* node) {
    if (edge != nullptr && contains(&edge->from()) && contains(node)) {
        edge->set_from(*node);
    }
}

void CFA::move_edge_to(CFAEdge* edge, CFANode* node) {
    if (edge != nullptr && contains(&edge->to()) && contains(node)) {
        edge->set_to(*node);
    }
}

void CFA::remove_node(CFANode* node) {
    if (node != entry_) {
        remove_node_aux(node);
    }
}

void CFA::remove_node_aux(CFANode* node) {
    if (!contains(node)) {
        return;
    }
    // A self-loop is in both sets and must be deleted once.
    std::set<CFAEdge*, CFANode::EdgeLt> edges(node->in_edges().begin(), node->in_edges().end());
    edges.insert(node->out_edges().begin(), node->out_edges().end());
    // Deleting an edge erases it from the node's own sets, so the loop walks the merged copy.
    for (CFAEdge* edge : edges) {
        delete edge;
    }
    // Erase before delete: the hash and the equality of the set read the node's id.
    nodes_.erase(node);
    if (node == entry_) {
        entry_ = nullptr;
    }
    delete node;
}

// Walks depth first from the entry and then removes what was not visited. Without an entry nothing
// is visited, so every node goes.
void CFA::remove_unreachable_nodes() {
    NodeSet visited;
    std::vector<CFANode*> stack;
    if (entry_ != nullptr) {
        stack.push_back(entry_);
    }
    while (!stack.empty()) {
        CFANode* node = stack.back();
        stack.pop_back();
        if (!visited.insert(node).second) {
            continue;
        }
        for (CFAEdge* edge : node->out_edges()) {
            if (visited.count(&edge->to()) == 0) {
                stack.push_back(&edge->to());
            }
        }
    }
    std::vector<CFANode*> unreachable;
    for (CFANode* node : nodes_) {
        if (visited.count(node) == 0) {
            unreachable.push_back(node);
        }
    }
    for (CFANode* node : unreachable) {
        remove_node(node);
    }
}

} // namespace tarnwick
