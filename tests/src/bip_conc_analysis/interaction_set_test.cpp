/*
 * Runs a pool of InteractionSet objects and a matching pool of std::set references through one
 * random sequence of operations, comparing the two pools after every step. Position k in both
 * vectors stands for the same logical set, so the vectors have to grow and be assigned together.
 * Every pair is compared, not just the one last changed, because a write that leaked into a set
 * sharing its members would show up elsewhere in the pool.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "src/bip_conc_analysis/interaction_set.h"
#include "tests/support/test_scale.h"

namespace tarnwick {
namespace {

// Orders by id instead of by address, so a Reference iterates in ascending id. expect_same
// compares whole sequences, which makes that order part of what InteractionSet has to deliver.
struct ById {
    bool operator()(const BIPInteraction* a, const BIPInteraction* b) const {
        return a->id() < b->id();
    }
};
using Reference = std::set<const BIPInteraction*, ById>;

void expect_same(const InteractionSet& set, const Reference& reference,
                 const std::vector<std::unique_ptr<BIPInteraction>>& all) {
    ASSERT_EQ(set.size(), reference.size());
    EXPECT_EQ(set.empty(), reference.empty());
    EXPECT_EQ(std::vector<const BIPInteraction*>(set.begin(), set.end()),
              std::vector<const BIPInteraction*>(reference.begin(), reference.end()));
    // Walks the whole pool, so interactions that must be absent are asked for as well as members.
    for (const auto& interaction : all) {
        EXPECT_EQ(set.contains(interaction.get()), reference.count(interaction.get()) != 0);
    }
}

// Sets that share their members through copies and `without`, changed one at a time in random
// order, against ordered sets; a change to one set must never show in another.
TEST(InteractionSet, SharedCopiesBehaveAsIndependentSets) {
    std::vector<std::unique_ptr<BIPInteraction>> all;
    for (int i = 0; i < 12; ++i) {
        all.push_back(std::make_unique<BIPInteraction>("shared_" + std::to_string(i)));
    }
    std::mt19937 random(7);
    const int rounds = test_support::sample_size(40, 400);
    for (int round = 0; round < rounds; ++round) {
        std::vector<InteractionSet> sets(1);
        std::vector<Reference> references(1);
        for (int step = 0; step < 60; ++step) {
            const std::size_t k = random() % sets.size();
            const BIPInteraction* interaction = all[random() % all.size()].get();
            switch (random() % 6) {
            case 0:
            case 1: {
                const bool added = references[k].insert(interaction).second;
                EXPECT_EQ(sets[k].insert(interaction), added);
                break;
            }
            case 2:
                EXPECT_EQ(sets[k].erase(interaction), references[k].erase(interaction));
                break;
            case 3:
                sets.push_back(sets[k]);
                references.push_back(references[k]);
                break;
            case 4: {
                std::vector<const BIPInteraction*> woken;
                // Zero to three picks, possibly repeated or not in the set at all; the expected
                // result simply loses whatever is present.
                for (int w = random() % 4; w > 0; --w) {
                    woken.push_back(all[random() % all.size()].get());
                }
                Reference left = references[k];
                for (const BIPInteraction* gone : woken) {
                    left.erase(gone);
                }
                sets.push_back(InteractionSet::without(sets[k], woken));
                references.push_back(left);
                break;
            }
            default:
                if (random() % 8 == 0) {
                    sets[k].clear();
                    references[k].clear();
                } else {
                    // May equal k, so assigning a set to itself is covered too.
                    const std::size_t from = random() % sets.size();
                    sets[k] = sets[from];
                    references[k] = references[from];
                }
                break;
            }
            for (std::size_t j = 0; j < sets.size(); ++j) {
                expect_same(sets[j], references[j], all);
            }
            // A failed ASSERT in expect_same leaves only that helper, so the loop has to stop
            // itself here.
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace tarnwick
