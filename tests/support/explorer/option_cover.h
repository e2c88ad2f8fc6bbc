// Settings of a program's options that cover, across a few rows, every value of every option and
// every pair of values of two options that act together, instead of their whole product.
#ifndef TARNWICK_TESTS_SUPPORT_EXPLORER_OPTION_COVER_H
#define TARNWICK_TESTS_SUPPORT_EXPLORER_OPTION_COVER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::explorer {

struct CoverOption {
    std::string name;
    std::vector<std::string> values; // at least one
    // The values of the context option under which this option acts; empty: under all of them.
    std::vector<std::string> acts_under;
};

// One setting: the index of a value of each option, in the order of the options.
using CoverRow = std::vector<std::size_t>;

// Whether `option` acts in a row whose context option has the value `context_value`.
bool acts(const CoverOption& option, const std::string& context_value);

// Rows in which, for each value c of the context option `options[context]`, every pair of values
// of two other options that both act under c stands in a row with context value c (so every
// value of every option stands in some row). An option that does not act in a row takes a drawn
// value. The rows of the context values alternate. They depend on the options and the seed alone.
std::vector<CoverRow> pairwise_cover(const std::vector<CoverOption>& options, std::size_t context,
                                     std::uint64_t seed);

} // namespace tarnwick::explorer

#endif
