/*
 * Splits locations in two, so that a wait edge comes before their original transitions. A
 * depth-first walk from the entry rewrites each location when it is first taken off the stack and
 * then follows the new edge, reaching the old successors through the wait location.
 */
#include "src/cfa/cfa_transformer.h"

#include <cassert>
#include <cstdint>
#include <unordered_set>

#include "src/cfa/cfa.h"

namespace tarnwick {

namespace {

const char* const wait_port = "wait_primitive";
const char* const wait_prefix = "I_";

// With edges L -> A and L -> L, the result is L -> I_L, I_L -> A and I_L -> L. Incoming edges
// still end at the location itself.
void add_wait_location(CFA& cfa, CFANode& location) {
    CFANode* wait = cfa.create_node();
    wait->set_line_no(location.line_no());
    wait->set_name(wait_prefix + location.name());
    wait->set_wait_location(true);
    // Moving an edge changes the set being walked.
    const std::vector<CFAEdge*> edges(location.out_edges().begin(), location.out_edges().end());
    for (CFAEdge* edge : edges) {
        cfa.move_edge_from(edge, wait);
    }
    // Added after the move, so the wait edge is not among the edges handed to the new node.
    cfa.add_edge(&location, std::make_unique<ASTIdExpression>(new ASTName(wait_port)), nullptr,
                 nullptr, wait, false, true);
}

void transform(CFA& cfa) {
    std::vector<CFANode*> stack;
    if (cfa.entry() != nullptr) {
        stack.push_back(cfa.entry());
    }
    std::unordered_set<std::uint64_t> visited;
    while (!stack.empty()) {
        CFANode* node = stack.back();
        stack.pop_back();
        if (!visited.insert(node->id()).second) {
            continue;
        }
        // Wait locations are skipped, otherwise the walk would split each one it had just created,
        // without end.
        if (node != cfa.entry() && !node->wait_location() && node->out_degree() > 0) {
            add_wait_location(cfa, *node);
        }
        std::unordered_set<std::uint64_t> pushed;
        for (CFAEdge* edge : node->out_edges()) {
            CFANode& to = edge->to();
            if (visited.count(to.id()) == 0 && pushed.insert(to.id()).second) {
                stack.push_back(&to);
            }
        }
    }
}

} // namespace

void CFATransformer::transform_cfa(const std::vector<std::unique_ptr<CFA>>& cfas) {
    for (const std::unique_ptr<CFA>& cfa : cfas) {
        assert(cfa != nullptr && "*cit != 0");
        transform(*cfa);
    }
}

} // namespace tarnwick
