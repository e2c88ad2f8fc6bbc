#ifndef CORE_BMC_BMC_MODEL_LITERALS_H
#define CORE_BMC_BMC_MODEL_LITERALS_H

// Reading SAT models over a BE encoding: the model variable of each literal, and the bits of
// scalar variables gathered per (variable, step) until they are decoded.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/enc/bool/BitValues.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/utils/slist.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace bmc_detail {

// One model variable met in a model: its name and time, the sign of its literal.
struct ModelLiteral {
    node_ptr name;
    int time; // -1 for an untimed variable
    int untimed_index;
    bool positive;
};

template <typename Visit>
void for_each_literal(BeEnc_ptr be_enc, Slist_ptr cnf_model, Visit visit) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    for (Siter it = Slist_first(cnf_model); !Siter_is_end(it); it = Siter_next(it)) {
        int cnf_literal = (int)(intptr_t)Siter_element(it);
        int be_literal = Be_CnfLiteral2BeLiteral(mgr, cnf_literal);
        if (be_literal == 0) {
            continue;
        }
        int index = Be_BeLiteral2BeIndex(mgr, be_literal);
        int untimed = BeEnc_index_to_untimed_index(be_enc, index);
        visit(ModelLiteral{BeEnc_index_to_name(be_enc, untimed), BeEnc_index_to_time(be_enc, index),
                           untimed, Be_BeLiteral_IsSignPositive(mgr, be_literal)});
    }
}

// Bit records of scalar variables, per (variable, step).
class BitRecords {
public:
    explicit BitRecords(BoolEnc_ptr bool_enc) : bool_enc_(bool_enc) {}
    ~BitRecords() {
        for (auto& entry : records_) {
            BitValues_destroy(entry.second);
        }
    }
    BitValues_ptr get(node_ptr var, int step) {
        auto key = std::make_pair(var, step);
        auto found = records_.find(key);
        if (found != records_.end()) {
            return found->second;
        }
        BitValues_ptr record = BitValues_create(bool_enc_, var);
        records_[key] = record;
        order_.push_back(key);
        return record;
    }
    void set_bit(node_ptr bit, int step, bool value) {
        node_ptr var = BoolEnc_get_scalar_var_from_bit(bool_enc_, bit);
        BitValues_set(get(var, step), BoolEnc_get_index_from_bit(bool_enc_, bit),
                      value ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
    }
    node_ptr value(node_ptr var, int step) {
        return BoolEnc_get_value_from_var_bits(bool_enc_, get(var, step));
    }
    // (variable, step) in the order of first use.
    const std::vector<std::pair<node_ptr, int>>& keys() const { return order_; }

private:
    BoolEnc_ptr bool_enc_;
    std::map<std::pair<node_ptr, int>, BitValues_ptr> records_;
    std::vector<std::pair<node_ptr, int>> order_;
};

} // namespace bmc_detail

#endif
