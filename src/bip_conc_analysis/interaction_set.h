#ifndef TARNWICK_BIP_CONC_ANALYSIS_INTERACTION_SET_H
#define TARNWICK_BIP_CONC_ANALYSIS_INTERACTION_SET_H

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "src/cfa/interaction.h"

namespace tarnwick {

// A set of interactions in increasing id order: the sleep sets, which every successor inherits
// from the node it leaves but for the few its step wakes, while that node's own set grows by the
// interactions it starts.
//
// Copies share their members: a set is a prefix of a shared array in id order, less a short
// list of members it leaves out. A copy, or a set made `without` a few members of another,
// costs those few; a set holding the whole shared array appends a member of a higher id in
// place (the sets sharing the array keep their prefixes). Any other change gives the set an
// array of its own first.
class InteractionSet {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const BIPInteraction*;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return (*members_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            skip_left_out();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        friend class InteractionSet;
        const_iterator(const InteractionSet& set, std::size_t index);
        void skip_left_out();

        const std::vector<const BIPInteraction*>* members_ = nullptr;
        const std::vector<const BIPInteraction*>* left_out_ = nullptr;
        std::size_t index_ = 0;
        std::size_t end_ = 0;
        std::size_t next_left_out_ = 0;
    };
    using iterator = const_iterator;

    std::size_t size() const { return length_ - left_out_.size(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, length_); }
    bool contains(const BIPInteraction* interaction) const;
    // True when the interaction was not there yet.
    bool insert(const BIPInteraction* interaction);
    std::size_t erase(const BIPInteraction* interaction);
    void clear();

    // The members of `from` but those of `woken` (any order, repeats and non-members allowed).
    static InteractionSet without(const InteractionSet& from,
                                  const std::vector<const BIPInteraction*>& woken);

private:
    using members_t = std::vector<const BIPInteraction*>;

    // Whether the prefix holds the interaction, and where it is or would go.
    bool in_prefix(const BIPInteraction* interaction, std::size_t& index) const;
    // An array of its own holding exactly the members.
    void own_members();

    std::shared_ptr<members_t> members_;
    std::size_t length_ = 0;
    // Members of the prefix left out, in id order.
    members_t left_out_;
};

} // namespace tarnwick

#endif
