// And-inverter graphs: structurally hashed two-input AND nodes over numbered
// input variables and one constant, with negation on the edges.
#ifndef ZENTROV_AIG_AIGMANAGER_H
#define ZENTROV_AIG_AIGMANAGER_H

#include "zentrov/utils/hashtable.h"

#include <cstddef>
#include <cstdint>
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

    std::size_t num_nodes() const { return store_.size(); }
    std::size_t num_buckets() const { return store_.bucket_count(); }

    // Data of the logic-synthesis CNF encoder, built on its first use.
    std::vector<std::vector<char>>* get_sop_data() const { return sop_data_; }
    void set_sop_data(std::vector<std::vector<char>>* data);

private:
    Store store_;
    std::uint64_t next_id_;
    edge true_;
    edge false_;
    std::vector<std::vector<char>>* sop_data_;
};

} // namespace zent

#endif
