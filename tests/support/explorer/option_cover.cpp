/*
 * Builds a small set of option settings by a greedy pairwise search run once per value of the
 * context option. For one context value, the options acting under it get a table of their value
 * pairs. Rows are then grown around pairs still open, and the pairs of each kept row are closed
 * until none is left. The rows of the separate runs are finally interleaved. One random source
 * passes through all the runs, so the number and order of draws shape every later row.
 */
#include "tests/support/explorer/option_cover.h"

#include "tests/support/explorer/draw.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarnwick::explorer {

namespace {

// The pairs of values of the options acting under one context value, each marked while no row
// holds it yet.
class PairTable {
public:
    // Each pair of positions a < b owns one contiguous block of marks in `open_`, starting at its
    // base. With value counts 2, 3 and 2 the blocks (0,1), (0,2) and (1,2) start at 0, 6 and 10,
    // and 16 marks exist in all. The methods read block widths from `options` again, so each call
    // must pass the list given here.
    PairTable(const std::vector<CoverOption>& options, std::vector<std::size_t> acting)
        : acting_(std::move(acting)), base_(acting_.size() * acting_.size(), 0) {
        for (std::size_t a = 0; a < acting_.size(); ++a) {
            for (std::size_t b = a + 1; b < acting_.size(); ++b) {
                // The base is taken before the resize, while the size of `open_` is still the end
                // of the previous block.
                base_[a * acting_.size() + b] = open_.size();
                open_.resize(open_.size() + size(options, a) * size(options, b), 1);
            }
        }
        left_ = open_.size();
    }

    std::size_t left() const { return left_; }
    const std::vector<std::size_t>& acting() const { return acting_; }

    // Whether the pair of acting options a < b (positions in `acting`) with values va, vb is open.
    bool open(const std::vector<CoverOption>& options, std::size_t a, std::size_t va, std::size_t b,
              std::size_t vb) const {
        return open_[index(options, a, va, b, vb)] != 0;
    }

    void close(const std::vector<CoverOption>& options, std::size_t a, std::size_t va,
               std::size_t b, std::size_t vb) {
        char& mark = open_[index(options, a, va, b, vb)];
        // Subtracting the mark itself makes closing a pair a second time harmless: the mark is
        // then 0 and the count stays.
        left_ -= mark;
        mark = 0;
    }

    // The first open pair at or after `start` (cyclically), as positions and values.
    void find_open(const std::vector<CoverOption>& options, std::size_t start, std::size_t& a,
                   std::size_t& va, std::size_t& b, std::size_t& vb) const {
        // At most one full turn over the marks; the throw below is reached only when `left()` is
        // 0, so callers check that first.
        for (std::size_t step = 0; step < open_.size(); ++step) {
            const std::size_t at = (start + step) % open_.size();
            if (open_[at] != 0) {
                decode(options, at, a, va, b, vb);
                return;
            }
        }
        throw std::logic_error("no open pair");
    }

    std::size_t pair_count() const { return open_.size(); }

private:
    std::size_t size(const std::vector<CoverOption>& options, std::size_t position) const {
        return options[acting_[position]].values.size();
    }

    std::size_t index(const std::vector<CoverOption>& options, std::size_t a, std::size_t va,
                      std::size_t b, std::size_t vb) const {
        // Callers may name the two positions in either order. Only a < b has a block, so positions
        // and values are swapped together.
        if (b < a) {
            std::swap(a, b);
            std::swap(va, vb);
        }
        // With counts 2, 3 and 2, values 2 and 1 of positions 1 and 2 give 10 + 2 * 2 + 1 = 15.
        return base_[a * acting_.size() + b] + va * size(options, b) + vb;
    }

    void decode(const std::vector<CoverOption>& options, std::size_t at, std::size_t& a,
                std::size_t& va, std::size_t& b, std::size_t& vb) const {
        // The inverse of `index`, using the output references as loop counters. For 15 in the same
        // example, block (1,2) matches with offset 5, giving va = 5 / 2 = 2 and vb = 5 % 2 = 1.
        for (a = 0; a < acting_.size(); ++a) {
            for (b = a + 1; b < acting_.size(); ++b) {
                const std::size_t base = base_[a * acting_.size() + b];
                const std::size_t width = size(options, a) * size(options, b);
                if (at >= base && at < base + width) {
                    va = (at - base) / size(options, b);
                    vb = (at - base) % size(options, b);
                    return;
                }
            }
        }
        throw std::logic_error("pair index out of range");
    }

    std::vector<std::size_t> acting_; // option indices
    std::vector<std::size_t> base_;   // first pair index of positions a < b, at a * size + b
    std::vector<char> open_;
    // Equals the number of nonzero marks in `open_`; the greedy loop ends on it.
    std::size_t left_ = 0;
};

// Greedy rows (several candidates per row, the one closing most pairs kept) until no pair of
// the table is open.
std::vector<CoverRow> cover_context(const std::vector<CoverOption>& options, std::size_t context,
                                    std::size_t context_value, Draw& draw) {
    std::vector<std::size_t> acting;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // The context option is fixed within a run, so it takes no part in the pairs.
        if (i != context && acts(options[i], options[context].values[context_value])) {
            acting.push_back(i);
        }
    }
    PairTable table(options, acting);
    const std::size_t n = acting.size();
    // Values by position in `acting`.
    const auto open_in_row = [&](const std::vector<std::size_t>& values,
                                 const std::vector<bool>& set, std::size_t position,
                                 std::size_t value) {
        // Counts the open pairs that `value` at `position` would form with the positions already
        // set; unset ones hold a placeholder 0 and must not count.
        std::size_t count = 0;
        for (std::size_t other = 0; other < n; ++other) {
            if (other != position && set[other] &&
                table.open(options, position, value, other, values[other])) {
                ++count;
            }
        }
        return count;
    };
    const auto fresh_row = [&]() {
        CoverRow row(options.size(), 0);
        for (std::size_t i = 0; i < options.size(); ++i) {
            row[i] = draw.below(options[i].values.size());
        }
        // Overwrites the value drawn for the context option. That draw still advances the random
        // source.
        row[context] = context_value;
        return row;
    };
    std::vector<CoverRow> rows;
    // With fewer than two acting options the table is empty, and the loop further down would yield
    // no row for this context value.
    if (n < 2) {
        // No pair: one row per value of the acting option (or one row).
        const std::size_t width = n == 0 ? 1 : options[acting[0]].values.size();
        for (std::size_t v = 0; v < width; ++v) {
            CoverRow row = fresh_row();
            if (n == 1) {
                row[acting[0]] = v;
            }
            rows.push_back(row);
        }
        return rows;
    }
    constexpr int candidates = 16;
    while (table.left() > 0) {
        std::vector<std::size_t> best;
        std::size_t best_gain = 0;
        for (int c = 0; c < candidates; ++c) {
            std::size_t a = 0, va = 0, b = 0, vb = 0;
            // Every candidate starts from a pair that is still open, so whichever one is kept
            // closes at least that pair.
            table.find_open(options, draw.below(table.pair_count()), a, va, b, vb);
            std::vector<std::size_t> values(n, 0);
            std::vector<bool> set(n, false);
            values[a] = va;
            values[b] = vb;
            set[a] = set[b] = true;
            std::vector<std::size_t> order;
            for (std::size_t p = 0; p < n; ++p) {
                if (p != a && p != b) {
                    order.push_back(p);
                }
            }
            // Shuffles the remaining positions, since those filled early have fewer set partners
            // to gain from.
            for (std::size_t i = order.size(); i > 1; --i) {
                std::swap(order[i - 1], order[draw.below(i)]);
            }
            // Counts the starting pair. Each later position adds its pairs with the positions set
            // before it, so the sum is the exact number of open pairs the candidate would close.
            std::size_t gain = 1;
            for (const std::size_t p : order) {
                const std::size_t width = options[acting[p]].values.size();
                // The scan starts at a drawn value and replaces it only on a strictly greater
                // gain, so ties, including all-zero gains, do not always favour the lowest index.
                const std::size_t first = draw.below(width);
                std::size_t chosen = first;
                std::size_t chosen_gain = 0;
                for (std::size_t k = 0; k < width; ++k) {
                    const std::size_t v = (first + k) % width;
                    const std::size_t g = open_in_row(values, set, p, v);
                    if (g > chosen_gain) {
                        chosen = v;
                        chosen_gain = g;
                    }
                }
                values[p] = chosen;
                set[p] = true;
                gain += chosen_gain;
            }
            // The first candidate has a gain of at least 1 and always passes, so `best` is filled
            // before it is read.
            if (gain > best_gain) {
                best_gain = gain;
                best = values;
            }
        }
        CoverRow row = fresh_row();
        // Maps positions back to option indices; options that do not act keep the values drawn by
        // `fresh_row`.
        for (std::size_t p = 0; p < n; ++p) {
            row[acting[p]] = best[p];
        }
        // Closes all pairs of the row, including those closed earlier. At least one was open, so
        // `left()` falls each round and the loop ends.
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                table.close(options, p, best[p], q, best[q]);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

bool acts(const CoverOption& option, const std::string& context_value) {
    return option.acts_under.empty() ||
           std::find(option.acts_under.begin(), option.acts_under.end(), context_value) !=
               option.acts_under.end();
}

std::vector<CoverRow> pairwise_cover(const std::vector<CoverOption>& options, std::size_t context,
                                     std::uint64_t seed) {
    // Checked before anything indexes `options[context]`.
    if (context >= options.size()) {
        throw std::invalid_argument("no context option");
    }
    for (const CoverOption& option : options) {
        // A row stores a value index for every option, and an empty list has no valid one.
        if (option.values.empty()) {
            throw std::invalid_argument("option " + option.name + " has no value");
        }
    }
    Draw draw(seed);
    std::vector<std::vector<CoverRow>> by_context;
    std::size_t longest = 0;
    for (std::size_t c = 0; c < options[context].values.size(); ++c) {
        by_context.push_back(cover_context(options, context, c, draw));
        longest = std::max(longest, by_context.back().size());
    }
    std::vector<CoverRow> rows;
    // Takes the r-th row of each context value in turn, skipping lists that have run out. Lists of
    // 3 and 1 rows come out as first, second, first, first.
    for (std::size_t r = 0; r < longest; ++r) {
        for (const std::vector<CoverRow>& context_rows : by_context) {
            if (r < context_rows.size()) {
                rows.push_back(context_rows[r]);
            }
        }
    }
    return rows;
}

} // namespace tarnwick::explorer
