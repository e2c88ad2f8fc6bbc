// And-inverter graphs: structurally hashed two-input AND nodes over numbered
// input variables and one constant, with negation on the edges.
#ifndef ZENTROV_AIG_AIGMANAGER_H
#define ZENTROV_AIG_AIGMANAGER_H

#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/hashtable.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

// An edge is the address of a node record with bit 0 as the complement
// flag; 0 designates no node. Records never move and live as long as the
// manager, so every edge handed out stays valid.
class AigManager {
public:
    using edge = unsigned long;

    // id, then the first and second words: for an AND node its two child
    // edges (second never 0), for a variable its number and 0, for the
    // constant 0 and 0.
    struct Aig_ {
        std::uint64_t id;
        std::uint64_t first;
        std::uint64_t second;
    };

    // The id plays no part in hashing or equality.
    struct AigStore_HashEq {
        std::size_t operator()(const Aig_& a) const {
            return static_cast<std::size_t>((a.second << 32) + a.first);
        }
        bool operator()(const Aig_& a, const Aig_& b) const {
            return a.first == b.first && a.second == b.second;
        }
    };

    using Store =
        hsh::Hashtable<Aig_, hsh::GetKey_identity, Aig_, AigStore_HashEq, AigStore_HashEq>;

    AigManager();
    ~AigManager();
    AigManager(const AigManager&) = delete;
    AigManager& operator=(const AigManager&) = delete;

    edge aig_true() const { return true_; }
    edge aig_false() const { return false_; }
    static edge aig_not(edge a) { return a ^ 1UL; }
    // Variable 0 is the constant node: callers number variables from 1.
    edge aig_var(int n);
    edge aig_and(edge a, edge b);
    edge aig_nosimpl_and(edge a, edge b);
    edge aig_ite(edge c, edge t, edge e);
    edge aig_iff(edge a, edge b);

    void aig_get_components(edge e, bool* sign, const Aig_** node, edge* first,
                            const Aig_** first_node, bool* first_sign, edge* second,
                            const Aig_** second_node, bool* second_sign) const;

    // An edge equal to a AND b, or 0 when no rule applies.
    edge simplify_1(edge a, edge b) const;
    edge simplify_2(edge a, edge b) const;
    // Replaces one operand by a smaller one with the same conjunction.
    bool simplify_3(edge& a, edge& b) const;

    // The plain edge of the stored record with r's first and second words,
    // created when absent.
    edge insert(const Aig_* r);

    std::string aig2str(edge a) const;

    static bool aig_sign(edge a) { return (a & 1UL) != 0; }
    static const Aig_* aig_node(edge a) { return reinterpret_cast<const Aig_*>(a & ~1UL); }
    static bool aig_is_and(edge a) { return aig_node(a)->second != 0; }
    // Child edges of an AND node.
    static edge aig_first(edge a) { return aig_node(a)->first; }
    static edge aig_second(edge a) { return aig_node(a)->second; }
    // The number of a variable leaf (0 for the constant).
    static int aig_var_number(edge a) {
        return static_cast<int>(static_cast<std::int64_t>(aig_node(a)->first));
    }

    static edge aig_node_ref(edge a) { return a & ~1UL; }
    static std::uint64_t aig_id(edge a) { return aig_node(a)->id; }

    std::size_t num_nodes() const { return store_.size(); }
    std::size_t num_buckets() const { return store_.bucket_count(); }

    // ---- Cuts and CNF conversion (aigcnf.h, aigcnf.cpp) ------------------

    // A cut of a node: at most four leaves (node references, by decreasing
    // id) and the node's function of them. Bit m of the truth table is the
    // value under the assignment whose bit k is the value of leaf k; a
    // function of fewer leaves repeats over the variables beyond them.
    struct Cut {
        std::uint16_t truth_table;
        std::int16_t size;
        // The OR of 1 << (leaf mod 32): only a quick subset test.
        std::uint32_t signature;
        unsigned long leaves[4];
    };
    using CutMap = hsh::HashMap<unsigned long, std::vector<Cut>>;
    // Node to the number of AND nodes of the cone that have it as a child.
    using ParentMap = hsh::HashMap<unsigned long, int>;
    // Per truth table, its cover: one byte per cube, d0*27 + d1*9 + d2*3 +
    // d3 with dk 1 for leaf k, 0 for its negation, 2 for its absence.
    using SopData = std::vector<std::vector<char>>;

    // Its node as the single leaf.
    static Cut trivial_cut(unsigned long node);
    // No leaf, constant true.
    static Cut constant_cut();
    // The cuts kept per node for a cone of the given number of nodes.
    static unsigned cut_limit(std::size_t cone_nodes);

    // Clauses that make sink.result equivalent to a, given the labels the
    // sink already holds; labelled nodes are inputs. Tseitin encoding over
    // trees of unshared AND nodes collapsed into wide gates, or cuts of at
    // most four leaves chosen by clause count and encoded by their covers.
    // The sink gives has_label, get_label, set_label, clear_clause,
    // add_literal, add_clause and result; defined in aigcnf.h.
    template <class Sink> void aig2cnf_tseitin(edge a, Sink& sink);
    template <class Sink> void aig2cnf_ls(edge a, Sink& sink);

    // The steps of the logic-synthesis encoder; the stack is scratch,
    // empty before and after.
    void find_parents(std::vector<unsigned long>& stack, edge a, ParentMap& parents) const;
    // The cut lists of a's cone down to the nodes `labelled` answers true
    // for, at most k cuts per node.
    template <class Labelled>
    void compute_cuts(std::vector<unsigned long>& stack, edge a, CutMap& cuts, unsigned k,
                      const Labelled& labelled) const;
    // Moves the cheapest cut of every node to entry 0 of its list.
    void compute_best_cuts(std::vector<unsigned long>& stack, edge a, CutMap& cuts,
                           const ParentMap& parents, const SopData& sop) const;
    // The AND nodes that the chosen cuts reach from a, by decreasing id.
    void get_nodes_in_mapping(std::vector<unsigned long>& stack, edge a, const CutMap& cuts,
                              const ParentMap& parents, std::vector<unsigned long>& nodes) const;
    static bool is_shared(unsigned long node, const ParentMap& parents);

    // The union of the leaves; false when it has more than four.
    static bool merge_cuts(const Cut& c1, const Cut& c2, Cut& out);
    // Removes the cuts of the list that c dominates; true when a cut of the
    // list dominates c or equals it.
    static bool filter_cut(const Cut& c, std::vector<Cut>& cuts);
    // The AND of the two child cuts' functions, each complemented when its
    // flag is set, over the leaves of the merged cut.
    static std::uint16_t cut_compute_truth_table(const Cut& merged, const Cut& c1, bool neg1,
                                                 const Cut& c2, bool neg2);
    // Drops the leaves the function does not depend on; false when none
    // goes (or all would, unless allow_constant).
    static bool cut_minimize_support(Cut& c, bool allow_constant);
    // The covers of all 65536 tables: irredundant covers of prime cubes,
    // entry 0 empty.
    static void cnf_init_sop_data(SopData& sop);

    // The cone of a as ASCII AIGER: inputs, one output, AND gates.
    void aig2aiger(edge a, std::ostream& out) const;

    // Data of the logic-synthesis CNF encoder, built on its first use.
    SopData* get_sop_data() const { return sop_data_; }
    void set_sop_data(SopData* data);
    // The data, built now when there is none yet.
    const SopData& sop_data();

private:
    Store store_;
    std::uint64_t next_id_;
    edge true_;
    edge false_;
    SopData* sop_data_;
};

} // namespace zent

#endif
