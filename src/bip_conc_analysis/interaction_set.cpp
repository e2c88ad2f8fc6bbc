/*
 * Keeps a set of interactions ordered by id as a prefix of a shared array plus a sorted list of
 * members left out of that prefix. Copies can thus share one array, and a removal or an append
 * often leaves it in place. Once the left-out list grows past half the prefix, or an insertion
 * falls in the middle, the set builds an array of its own. Both lists must stay sorted by id,
 * since lookups search them by bisection.
 */
#include "src/bip_conc_analysis/interaction_set.h"

#include <algorithm>

namespace tarnwick {

namespace {

bool lower_id(const BIPInteraction* a, const BIPInteraction* b) {
    return a->id() < b->id();
}

} // namespace

// Holds plain pointers into the set, so the set must outlive the iterator and stay unchanged
// during the walk.
InteractionSet::const_iterator::const_iterator(const InteractionSet& set, std::size_t index)
    : members_(set.members_.get()), left_out_(&set.left_out_), index_(index), end_(set.length_) {
    skip_left_out();
}

// Walks two lists sorted by id side by side. With prefix 1, 2, 3, 5 and left out 2, 3, an iterator
// that has just moved to 2 passes 2 and 3 and stops at 5.
void InteractionSet::const_iterator::skip_left_out() {
    while (index_ < end_ && next_left_out_ < left_out_->size()) {
        const BIPInteraction* member = (*members_)[index_];
        const BIPInteraction* skipped = (*left_out_)[next_left_out_];
        if (skipped->id() < member->id()) {
            ++next_left_out_;
        } else if (skipped->id() == member->id()) {
            ++index_;
            ++next_left_out_;
        } else {
            break;
        }
    }
}

// Ignores the left-out list, so a hit does not yet mean membership. On a miss `index` is the place
// where the id would go; it equals `length_` when the id is above the whole prefix.
bool InteractionSet::in_prefix(const BIPInteraction* interaction, std::size_t& index) const {
    index = 0;
    if (members_ == nullptr || interaction == nullptr) {
        return false;
    }
    const auto first = members_->begin();
    const auto last = first + static_cast<std::ptrdiff_t>(length_);
    const auto found = std::lower_bound(first, last, interaction, lower_id);
    index = static_cast<std::size_t>(found - first);
    return found != last && (*found)->id() == interaction->id();
}

bool InteractionSet::contains(const BIPInteraction* interaction) const {
    std::size_t index = 0;
    return in_prefix(interaction, index) &&
           !std::binary_search(left_out_.begin(), left_out_.end(), interaction, lower_id);
}

// Returns true when the set changed. A member that was left out comes back by deleting its entry
// there, without touching the array.
bool InteractionSet::insert(const BIPInteraction* interaction) {
    std::size_t index = 0;
    if (in_prefix(interaction, index)) {
        const auto found =
            std::lower_bound(left_out_.begin(), left_out_.end(), interaction, lower_id);
        if (found == left_out_.end() || (*found)->id() != interaction->id()) {
            return false;
        }
        left_out_.erase(found);
        return true;
    }
    if (members_ == nullptr) {
        members_ = std::make_shared<members_t>();
    }
    // The sets sharing the array keep their prefixes: a member past the end of every prefix
    // (or of an array no other set holds) is appended in place.
    if (index == length_ && (length_ == members_->size() || members_.use_count() == 1)) {
        // Cuts off a tail that an earlier erase left behind the prefix; when the prefix already
        // ends the array, this does nothing.
        members_->resize(length_);
        members_->push_back(interaction);
        ++length_;
        return true;
    }
    // From here the array is private, so shifting its elements cannot disturb other sets. The copy
    // also drops left-out members, so the position found earlier is stale and is searched again.
    own_members();
    members_->insert(std::lower_bound(members_->begin(), members_->end(), interaction, lower_id),
                     interaction);
    ++length_;
    return true;
}

std::size_t InteractionSet::erase(const BIPInteraction* interaction) {
    if (!contains(interaction)) {
        return 0;
    }
    // Dropping the last member just shortens the prefix; the array keeps the element for sets with
    // a longer prefix.
    if ((*members_)[length_ - 1]->id() == interaction->id()) {
        --length_;
        return 1;
    }
    left_out_.insert(std::lower_bound(left_out_.begin(), left_out_.end(), interaction, lower_id),
                     interaction);
    // With a prefix of 10, five left-out members are tolerated and the sixth triggers a copy of
    // the remaining four.
    if (left_out_.size() * 2 > length_) {
        own_members();
    }
    return 1;
}

void InteractionSet::clear() {
    members_.reset();
    length_ = 0;
    left_out_.clear();
}

void InteractionSet::own_members() {
    auto own = std::make_shared<members_t>();
    // The extra slot spares a reallocation when `insert` adds its member next.
    own->reserve(size() + 1);
    for (const BIPInteraction* interaction : *this) {
        own->push_back(interaction);
    }
    length_ = own->size();
    members_ = std::move(own);
    left_out_.clear();
}

// `woken` may be unsorted, hold duplicates or name interactions that `from` lacks; `from` itself
// is not changed.
InteractionSet InteractionSet::without(const InteractionSet& from,
                                       const std::vector<const BIPInteraction*>& woken) {
    InteractionSet result(from);
    members_t gone;
    for (const BIPInteraction* interaction : woken) {
        // Passing this test means the interaction is not left out yet, so the merge below joins
        // two lists without common members.
        if (from.contains(interaction)) {
            gone.push_back(interaction);
        }
    }
    if (gone.empty()) {
        return result;
    }
    std::sort(gone.begin(), gone.end(), lower_id);
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    members_t left_out;
    left_out.reserve(result.left_out_.size() + gone.size());
    std::merge(result.left_out_.begin(), result.left_out_.end(), gone.begin(), gone.end(),
               std::back_inserter(left_out), lower_id);
    result.left_out_.swap(left_out);
    if (result.left_out_.size() * 2 > result.length_) {
        result.own_members();
    }
    return result;
}

} // namespace tarnwick
