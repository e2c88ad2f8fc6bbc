#include "zentrov/theory/fp/fpbvcombination.h"

namespace zent {

FpBvCombListener::~FpBvCombListener() = default;

FpBvCombination::~FpBvCombination() = default;

FpBvDpllCombination::~FpBvDpllCombination() = default;

void FpBvDpllCombination::tell_term(const Term*) {}

void FpBvDpllCombination::get_bits_value(const Term*, std::vector<lbool>& out) {
    out.clear();
}

void FpBvDpllCombination::get_bits(const Term*, std::vector<const Term*>& out) {
    out.clear();
}

const Term* FpBvDpllCombination::get_bit(const Term*, std::size_t) {
    return nullptr;
}

bool FpBvDpllCombination::activate_interface_equalities() {
    // With both listeners there is still no shared bit to make an atom of.
    return false;
}

} // namespace zent
