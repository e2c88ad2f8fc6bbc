// Random automata against an independent reachability computation over their edge lists.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/cfa/cfa.h"
#include "src/cfa/cfa_transformer.h"
#include "src/cfa/dot_builder.h"

namespace tarnwick {
namespace {

// A random automaton together with a plain record of its edges as pairs of indexes into `nodes`.
// Expected results are computed from that record and not from the edge sets of the CFA, so an
// error in those sets cannot hide itself. edges[i] and edge_ids[i] describe the same edge and must
// grow together.
struct RandomAutomaton {
    // Holds a single automaton; it is a vector because transform_cfa takes a list.
    std::vector<std::unique_ptr<CFA>> cfas;
    std::vector<CFANode*> nodes; // nodes[0] is the entry
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    std::vector<std::uint64_t> edge_ids;

    // Draws 1 to 7 nodes and 0 to 12 edges. The ends of an edge are drawn independently, so
    // self-loops, parallel edges, dead ends and unreachable nodes can occur; with one node, any
    // edge is a self-loop on the entry.
    RandomAutomaton(std::mt19937& random) {
        cfas.push_back(std::make_unique<CFA>("r"));
        const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 7)(random);
        for (std::size_t i = 0; i < count; ++i) {
            nodes.push_back(cfas[0]->create_node());
            nodes.back()->set_name("n" + std::to_string(i));
        }
        cfas[0]->set_entry(nodes[0]);
        // The upper bound cannot wrap around, since count is at least 1.
        std::uniform_int_distribution<std::size_t> node(0, count - 1);
        const std::size_t edge_count = std::uniform_int_distribution<std::size_t>(0, 12)(random);
        for (std::size_t i = 0; i < edge_count; ++i) {
            edges.emplace_back(node(random), node(random));
            // Without port, guard and action, and with the wait flag off, the edge is drawn with
            // an empty label, which the drawing test relies on.
            edge_ids.push_back(cfas[0]
                                   ->add_edge(nodes[edges.back().first], nullptr, nullptr, nullptr,
                                              nodes[edges.back().second], false, false)
                                   ->id());
        }
    }

    std::set<std::size_t> reachable() const {
        std::set<std::size_t> reached = {0};
        // Sweeps the edge list until a pass adds nothing. For the edges (1,2), (0,1) the first
        // pass skips (1,2) and adds 1, the second adds 2, and the third changes nothing and ends
        // the loop. Cycles end too, because insert reports success only for a new node.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [from, to] : edges) {
                if (reached.count(from) != 0 && reached.insert(to).second) {
                    grew = true;
                }
            }
        }
        return reached;
    }
};

TEST(CFAOracle, DrawingWritesEveryReachableEdgeOnceAndOnlyReachableNodes) {
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        RandomAutomaton automaton(random);
        const std::set<std::size_t> reached = automaton.reachable();
        std::ostringstream out;
        DotBuilder(out).build_dot_cfa(*automaton.cfas[0]);

        // Parallel edges are drawn as identical lines, so a multiset is needed to count them.
        // Nodes go into a set because the drawing may repeat a node statement.
        std::multiset<std::string> written_edges;
        std::set<std::string> written_nodes;
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line)) {
            // Node lines contain "shape=" but no arrow, and the header and closing brace match
            // neither test. The id of a node is the text before the first space.
            if (line.find(" -> ") != std::string::npos) {
                written_edges.insert(line);
            } else if (line.find("shape=") != std::string::npos) {
                written_nodes.insert(line.substr(0, line.find(' ')));
            }
        }
        std::multiset<std::string> expected_edges;
        for (const auto& [from, to] : automaton.edges) {
            // Checking the source is enough: whatever a reached node points to is reached as well.
            if (reached.count(from) != 0) {
                expected_edges.insert(std::to_string(automaton.nodes[from]->id()) + " -> " +
                                      std::to_string(automaton.nodes[to]->id()) +
                                      " [ label=\"\" ];");
            }
        }
        std::set<std::string> expected_nodes;
        for (std::size_t i : reached) {
            expected_nodes.insert(std::to_string(automaton.nodes[i]->id()));
        }
        EXPECT_EQ(written_edges, expected_edges) << out.str();
        EXPECT_EQ(written_nodes, expected_nodes) << out.str();
    }
}

TEST(CFAOracle, RemoveUnreachableNodesKeepsExactlyTheReachablePart) {
    std::mt19937 random(18);
    for (int round = 0; round < 300; ++round) {
        RandomAutomaton automaton(random);
        const std::set<std::size_t> reached = automaton.reachable();
        std::set<std::uint64_t> expected_nodes;
        std::set<std::uint64_t> expected_edges;
        // The expected ids are copied before the removal, because pointers in automaton.nodes to
        // unreachable nodes must not be followed afterwards.
        for (std::size_t i : reached) {
            expected_nodes.insert(automaton.nodes[i]->id());
        }
        for (std::size_t i = 0; i < automaton.edges.size(); ++i) {
            if (reached.count(automaton.edges[i].first) != 0) {
                expected_edges.insert(automaton.edge_ids[i]);
            }
        }
        CFA& cfa = *automaton.cfas[0];
        cfa.remove_unreachable_nodes();
        std::set<std::uint64_t> nodes;
        // The two directions are collected separately. An edge from an unreachable node into a
        // reachable one has to vanish from the in_edges of the node that stays, which the
        // out_edges alone would not show.
        std::set<std::uint64_t> out_edges;
        std::set<std::uint64_t> in_edges;
        for (const CFANode* node : cfa.nodes()) {
            nodes.insert(node->id());
            for (const CFAEdge* edge : node->out_edges()) {
                out_edges.insert(edge->id());
            }
            for (const CFAEdge* edge : node->in_edges()) {
                in_edges.insert(edge->id());
            }
        }
        EXPECT_EQ(nodes, expected_nodes);
        EXPECT_EQ(out_edges, expected_edges);
        EXPECT_EQ(in_edges, expected_edges);
    }
}

TEST(CFAOracle, WaitLocationsSplitEveryReachableLocationWithSteps) {
    std::mt19937 random(19);
    for (int round = 0; round < 300; ++round) {
        RandomAutomaton automaton(random);
        const std::set<std::size_t> reached = automaton.reachable();
        // For each node, the ids and destinations of its edges before the transformation.
        std::map<std::size_t, std::map<std::uint64_t, CFANode*>> before;
        for (std::size_t i = 0; i < automaton.edges.size(); ++i) {
            before[automaton.edges[i].first][automaton.edge_ids[i]] =
                automaton.nodes[automaton.edges[i].second];
        }
        // Taken before the transformation, which adds nodes to this same automaton.
        const std::size_t node_count = automaton.cfas[0]->nodes().size();
        CFATransformer().transform_cfa(automaton.cfas);

        std::size_t split = 0;
        // Only the original nodes are visited here; a new wait location is looked at through the
        // wait edge that leads to it.
        for (std::size_t i = 0; i < automaton.nodes.size(); ++i) {
            const CFANode& node = *automaton.nodes[i];
            std::map<std::uint64_t, CFANode*> edges;
            // The entry, unreachable nodes and nodes without outgoing edges must stay as they
            // were. count is used because before[i] would insert an empty map.
            const bool splits = i != 0 && reached.count(i) != 0 && before.count(i) != 0;
            // The node expected to hold the original outgoing edges: the node itself, or its wait
            // location once it has been split.
            const CFANode* holder = &node;
            if (splits) {
                ++split;
                // An ASSERT, since the next line dereferences begin() and needs an element there.
                ASSERT_EQ(node.out_degree(), 1u);
                const CFAEdge& wait = **node.out_edges().begin();
                EXPECT_TRUE(wait.wait());
                EXPECT_EQ(wait.port()->name()->name(), "wait_primitive");
                EXPECT_TRUE(wait.to().wait_location());
                EXPECT_EQ(wait.to().name(), "I_" + node.name());
                // A self-loop of the split location still ends at the location itself, so the wait
                // edge is the sole way into the new node.
                EXPECT_EQ(wait.to().in_edges().size(), 1u);
                holder = &wait.to();
            }
            for (const CFAEdge* edge : holder->out_edges()) {
                EXPECT_FALSE(edge->wait());
                edges[edge->id()] = &edge->to();
            }
            // Comparing ids with destinations shows that the edges were moved and not recreated.
            // For a node without edges, before[i] creates the empty map wanted here; each index is
            // visited once, so this cannot disturb a later count.
            EXPECT_EQ(edges, before[i]) << "node " << i;
        }
        EXPECT_EQ(automaton.cfas[0]->nodes().size(), node_count + split);
    }
}

} // namespace
} // namespace tarnwick
