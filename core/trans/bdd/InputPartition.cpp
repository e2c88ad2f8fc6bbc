#include "core/trans/bdd/InputPartition.h"

#include "core/dd/dd_held.h"
#include "core/trans/bdd/Cluster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Inputs beyond this many bits are not split: the values would be too many.
const int MAX_SPLIT_BITS = 10;
// A value whose changes need a larger conjunction leaves the relation to the cluster lists.
const int MAX_CHANGES_NODES = 1000;

enum class Status { UNKNOWN, SPLIT, UNSPLIT };

// What one value of the split inputs does: the conjunction of the conjuncts that do more than
// keep their variables, the current-state bits of the variables it does not keep (quantified),
// and the renaming of the next-state bits the changes name to their current-state bits: the
// relation next = current over them and the cube of those next-state bits. When the renamed bits
// are those quantified, the steps that leave every bit as it is come apart from the others:
// stays holds the states with such a step, and moves the changes without those steps; the image
// of a set is then the set's states in stays and the renamed image under moves, which is often
// much smaller than the whole. Otherwise moves are the changes and stays is FALSE.
// A backward image renames a set's quantified bits to their next-state bits: back_renaming is
// next = current over all of them and back_bits the cube of those next-state bits (the renaming
// and its bits when the renamed bits are those quantified). inputs holds the values of the split
// inputs that behave so.
struct Part {
    bdd_ptr changes;
    bdd_ptr quantified;
    bdd_ptr renaming;
    bdd_ptr renamed_bits;
    bdd_ptr moves;
    bdd_ptr stays;
    // Every variable the moves read, quantify or rename, either way, as a cube.
    bdd_ptr touched;
    bdd_ptr back_renaming;
    bdd_ptr back_bits;
    bdd_ptr inputs;
};

void free_part(DDMgr_ptr dd, Part& part) {
    for (bdd_ptr f : {part.changes, part.quantified, part.renaming, part.renamed_bits, part.moves,
                      part.stays, part.touched, part.back_renaming, part.back_bits, part.inputs}) {
        bdd_free(dd, f);
    }
}

Part copy_part(const Part& part) {
    return Part{bdd_dup(part.changes),      bdd_dup(part.quantified),    bdd_dup(part.renaming),
                bdd_dup(part.renamed_bits), bdd_dup(part.moves),         bdd_dup(part.stays),
                bdd_dup(part.touched),      bdd_dup(part.back_renaming), bdd_dup(part.back_bits),
                bdd_dup(part.inputs)};
}

std::vector<int> variables_of(DDMgr_ptr dd, bdd_ptr cube) {
    std::vector<int> result;
    for (bdd_ptr c = cube; !bdd_is_true(dd, c); c = bdd_then(dd, c)) {
        result.push_back(bdd_index(dd, c));
    }
    return result;
}

// Built from the lowest variable up, each conjunction adding one node.
bdd_ptr cube_of(DDMgr_ptr dd, std::vector<int> indices) {
    std::vector<std::pair<int, int>> by_level;
    for (int index : indices) {
        DdHeld x(dd, bdd_new_var_with_index(dd, index));
        by_level.emplace_back(bdd_readperm(dd, x.get()), index);
    }
    std::sort(by_level.rbegin(), by_level.rend());
    bdd_ptr result = bdd_true(dd);
    for (const std::pair<int, int>& entry : by_level) {
        DdHeld x(dd, bdd_new_var_with_index(dd, entry.second));
        bdd_ptr above = bdd_and(dd, x.get(), result);
        bdd_free(dd, result);
        result = above;
    }
    return result;
}

// f with each (from, to) variable renamed; every to is absent from f.
bdd_ptr renamed(DDMgr_ptr dd, bdd_ptr f, const std::vector<std::pair<int, int>>& renames) {
    DdHeld result(dd, bdd_dup(f));
    for (const std::pair<int, int>& rename : renames) {
        DdHeld to(dd, bdd_new_var_with_index(dd, rename.second));
        bdd_ptr before = result.get();
        result.reset(bdd_compose(dd, before, to.get(), rename.first));
    }
    return result.take();
}

// What an image walk knows of one set met on its way: its images under the parts at its level
// or below, and the unions from each part on above them, back to the part first. The record
// holds a reference to the set and to each image, so that it stays true from one walk to the
// next; walk is the last walk that met the set.
struct WalkRecord {
    bdd_ptr f;
    bdd_ptr below;
    size_t end;                  // the first part at f's level or below
    size_t first;                // the unions reach back to this part
    std::vector<bdd_ptr> unions; // unions[j]: from part end - 1 - j on
    unsigned long walk;
};

// The records of the walks one way, found by set through an open-addressing table of their
// indices. The frontiers of a fixpoint share most of their nodes from one step to the next, so
// the records of the sets that recent walks met are kept for the next walks; they are true only
// for the order they were made in.
struct WalkMemo {
    std::vector<WalkRecord> records;
    std::vector<long> slots;
    unsigned long walks = 0;
    std::vector<int> order; // by variable index, its level when the records were made
};

// How many walks a record outlives its last use, and how many records not met by the last walk
// are kept beyond four times those it met.
const unsigned long RECENT_WALKS = 16;
const size_t MAX_OLDER_RECORDS = 65536;
const size_t MIN_SLOTS = 1024;

void free_record(DDMgr_ptr dd, WalkRecord& record) {
    bdd_free(dd, record.f);
    if (record.below != nullptr) {
        bdd_free(dd, record.below);
    }
    for (bdd_ptr f : record.unions) {
        bdd_free(dd, f);
    }
}

void forget_walks(DDMgr_ptr dd, WalkMemo& memo) {
    for (WalkRecord& record : memo.records) {
        free_record(dd, record);
    }
    memo.records.clear();
    memo.slots.clear();
}

} // namespace

struct InputPartition_TAG {
    DDMgr_ptr dd;
    std::vector<bdd_ptr> conjuncts;
    std::vector<bdd_ptr> stays;
    bdd_ptr state_cube;
    bdd_ptr input_cube;
    std::vector<int> next_index;
    Status status = Status::UNKNOWN;
    std::vector<Part> parts;
    bdd_ptr split_cube = nullptr;
    bdd_ptr next_cube = nullptr;
    bdd_ptr stay_all = nullptr;      // every state variable keeps its value
    bdd_ptr some_stay = nullptr;     // the states some value leaves as they are
    bdd_ptr stay_pairs = nullptr;    // the states with the values that leave them as they are
    bool one_code_per_value = false; // every set is closed
    // The intermediate results of the last image, held so that the computed table keeps its
    // entries for them: the next image's set shares most of its nodes with this one's.
    std::vector<bdd_ptr> last;
    // The records of the forward and of the backward image walks.
    WalkMemo walks[2];
    std::vector<bdd_ptr> spare;
    // By variable index: a next-state bit, a split input or an input, which no walked set names.
    std::vector<char> foreign;
};

namespace {

void free_if_set(DDMgr_ptr dd, bdd_ptr* f) {
    if (*f != nullptr) {
        bdd_free(dd, *f);
        *f = nullptr;
    }
}

void clear_parts(InputPartition_ptr self) {
    for (Part& part : self->parts) {
        free_part(self->dd, part);
    }
    self->parts.clear();
    free_if_set(self->dd, &self->split_cube);
    free_if_set(self->dd, &self->next_cube);
    free_if_set(self->dd, &self->stay_all);
    free_if_set(self->dd, &self->some_stay);
    free_if_set(self->dd, &self->stay_pairs);
}

class Builder {
public:
    explicit Builder(InputPartition_ptr self) : self_(self), dd_(self->dd) {}
    ~Builder() {
        for (bdd_ptr relation : keeping_) {
            if (relation != nullptr) {
                bdd_free(dd_, relation);
            }
        }
        for (bdd_ptr support : supports_) {
            bdd_free(dd_, support);
        }
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    bool build() {
        // Without inputs there is nothing to split by; the supports below cost a walk over
        // every variable for each state variable and conjunct.
        if (bdd_is_true(dd_, self_->input_cube) || !pair_bits() || !group_bits()) {
            return false;
        }
        // The inputs the conjuncts read, found before anything else is done.
        std::vector<char> is_input(dd_get_size(dd_), 0);
        for (int x : variables_of(dd_, self_->input_cube)) {
            is_input[x] = 1;
        }
        std::vector<char> read(is_input.size(), 0);
        for (bdd_ptr conjunct : self_->conjuncts) {
            supports_.push_back(bdd_support(dd_, conjunct));
            for (int x : variables_of(dd_, supports_.back())) {
                read[x] = read[x] | is_input[x];
            }
        }
        std::vector<int> inputs;
        for (size_t x = 0; x < read.size(); ++x) {
            if (read[x] != 0) {
                inputs.push_back((int)x);
            }
        }
        if (inputs.empty() || (int)inputs.size() > MAX_SPLIT_BITS) {
            return false;
        }
        for (size_t j = 0; j < self_->conjuncts.size(); ++j) {
            if (!describe(self_->conjuncts[j], supports_[j])) {
                return false;
            }
        }
        self_->split_cube = cube_of(dd_, inputs);
        inputs = variables_of(dd_, self_->split_cube);
        self_->next_cube = cube_of(dd_, nexts_);
        self_->stay_all = bdd_true(dd_);
        for (bdd_ptr stay : self_->stays) {
            bdd_and_accumulate(dd_, &self_->stay_all, stay);
        }
        DdHeld same_codes(dd_, same_bits(nexts_));
        self_->one_code_per_value = same_codes.get() == self_->stay_all;
        for (long value = 0; value < (1L << inputs.size()); ++value) {
            if (!add_value(inputs, value) || self_->parts.size() > nexts_.size() + 1) {
                return false;
            }
        }
        self_->some_stay = bdd_false(dd_);
        self_->stay_pairs = bdd_false(dd_);
        for (const Part& part : self_->parts) {
            bdd_or_accumulate(dd_, &self_->some_stay, part.stays);
            DdHeld pairs(dd_, bdd_and(dd_, part.stays, part.inputs));
            bdd_or_accumulate(dd_, &self_->stay_pairs, pairs.get());
        }
        return true;
    }

private:
    // The conjunction of next = current over the next-state bits.
    bdd_ptr same_bits(const std::vector<int>& nexts) {
        bdd_ptr result = bdd_true(dd_);
        for (int y : nexts) {
            DdHeld next(dd_, bdd_new_var_with_index(dd_, y));
            DdHeld current(dd_, bdd_new_var_with_index(dd_, current_of_[y]));
            DdHeld same(dd_, bdd_iff(dd_, next.get(), current.get()));
            bdd_and_accumulate(dd_, &result, same.get());
        }
        return result;
    }

    bool pair_bits() {
        int size = (int)self_->next_index.size();
        current_of_.assign(size, -1);
        for (int x : variables_of(dd_, self_->state_cube)) {
            int y = x < size ? self_->next_index[x] : -1;
            if (y < 0 || y >= size || current_of_[y] >= 0) {
                return false;
            }
            current_of_[y] = x;
            nexts_.push_back(y);
        }
        return !nexts_.empty();
    }

    // Each next-state bit belongs to the stay relation of one variable, which names its
    // current-state bits and nothing else.
    bool group_bits() {
        int size = (int)current_of_.size();
        group_of_.assign(size, -1);
        for (size_t g = 0; g < self_->stays.size(); ++g) {
            DdHeld support(dd_, bdd_support(dd_, self_->stays[g]));
            std::vector<int> bits = variables_of(dd_, support.get());
            std::vector<int> nexts;
            for (int v : bits) {
                if (v < size && current_of_[v] >= 0) {
                    nexts.push_back(v);
                }
            }
            for (int v : bits) {
                bool paired = v < size && current_of_[v] >= 0;
                bool current = false;
                for (int y : nexts) {
                    current = current || current_of_[y] == v;
                }
                if ((!paired && !current) || (paired && group_of_[v] >= 0)) {
                    return false;
                }
                if (paired) {
                    group_of_[v] = (int)g;
                }
            }
            group_nexts_.push_back(nexts);
        }
        for (int y : nexts_) {
            if (group_of_[y] < 0) {
                return false;
            }
        }
        return true;
    }

    // Records the conjunct's next-state bits and, when they make whole variables, the relation
    // by which it keeps them. Fails when the conjunct reads the code rather than the value of a
    // variable it does not change.
    bool describe(bdd_ptr conjunct, bdd_ptr support) {
        std::vector<int> names;
        std::vector<char> read(self_->stays.size(), 0);
        std::vector<char> named(self_->stays.size(), 0);
        for (int v : variables_of(dd_, support)) {
            if (v < (int)current_of_.size() && current_of_[v] >= 0) {
                names.push_back(v);
                named[group_of_[v]] = 1;
            }
        }
        for (int v : variables_of(dd_, support)) {
            if (v < (int)current_of_.size() && self_->next_index[v] >= 0) {
                read[group_of_[self_->next_index[v]]] = 1;
            }
        }
        bdd_ptr keeps = bdd_true(dd_);
        size_t whole = 0;
        for (size_t g = 0; g < self_->stays.size(); ++g) {
            if (named[g] != 0) {
                bdd_and_accumulate(dd_, &keeps, self_->stays[g]);
                whole += group_nexts_[g].size();
            } else if (read[g] != 0 && !reads_values(conjunct, g)) {
                bdd_free(dd_, keeps);
                return false;
            }
        }
        if (names.empty() || whole != names.size()) {
            bdd_free(dd_, keeps);
            keeps = nullptr;
        }
        keeping_.push_back(keeps);
        next_names_.push_back(names);
        return true;
    }

    // The conjunct gives every code of a value of the variable the same meaning: moving the
    // variable to any code of its value (through its next-state bits, which the conjunct does
    // not name) changes nothing.
    bool reads_values(bdd_ptr conjunct, size_t group) {
        std::vector<std::pair<int, int>> back;
        std::vector<int> currents;
        for (int y : group_nexts_[group]) {
            back.emplace_back(y, current_of_[y]);
            currents.push_back(current_of_[y]);
        }
        DdHeld cube(dd_, cube_of(dd_, currents));
        DdHeld moved(dd_, bdd_and_abstract(dd_, conjunct, self_->stays[group], cube.get()));
        DdHeld same(dd_, renamed(dd_, moved.get(), back));
        return same.get() == conjunct;
    }

    bool add_value(const std::vector<int>& inputs, long value) {
        DdHeld literals(dd_, bdd_true(dd_));
        for (size_t b = 0; b < inputs.size(); ++b) {
            DdHeld x(dd_, bdd_new_var_with_index(dd_, inputs[b]));
            DdHeld literal(dd_, ((value >> b) & 1) != 0 ? bdd_dup(x.get()) : bdd_not(dd_, x.get()));
            bdd_ptr sofar = literals.get();
            literals.reset(bdd_and(dd_, sofar, literal.get()));
        }
        int size = (int)current_of_.size();
        std::vector<char> changed(size, 0);
        std::vector<size_t> keeping;
        std::vector<size_t> changing;
        std::vector<bdd_ptr> cofactors(self_->conjuncts.size(), nullptr);
        for (size_t j = 0; j < self_->conjuncts.size(); ++j) {
            bdd_ptr cofactor = bdd_cofactor(dd_, self_->conjuncts[j], literals.get());
            cofactors[j] = cofactor;
            if (bdd_is_true(dd_, cofactor)) {
                continue;
            }
            if (keeping_[j] == cofactor) {
                keeping.push_back(j);
            } else {
                changing.push_back(j);
                for (int y : next_names_[j]) {
                    changed[y] = 1;
                }
            }
        }
        // A variable kept by one conjunct and changed by another is not kept.
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t k = 0; k < keeping.size() && !moved; ++k) {
                size_t j = keeping[k];
                for (int y : next_names_[j]) {
                    moved = moved || changed[y] != 0;
                }
                if (moved) {
                    for (int y : next_names_[j]) {
                        changed[y] = 1;
                    }
                    changing.push_back(j);
                    keeping.erase(keeping.begin() + (long)k);
                }
            }
        }
        std::vector<char> kept(size, 0);
        for (size_t j : keeping) {
            for (int y : next_names_[j]) {
                kept[y] = 1;
            }
        }
        bool fits = true;
        bdd_ptr changes = bdd_true(dd_);
        for (size_t j : changing) {
            if (fits) {
                bdd_and_accumulate(dd_, &changes, cofactors[j]);
                fits = bdd_size(dd_, changes) <= MAX_CHANGES_NODES;
            }
        }
        for (bdd_ptr cofactor : cofactors) {
            bdd_free(dd_, cofactor);
        }
        std::vector<int> unkept;
        std::vector<int> unkept_nexts;
        for (int y : nexts_) {
            if (kept[y] == 0) {
                unkept.push_back(current_of_[y]);
                unkept_nexts.push_back(y);
            }
        }
        // A value that moves more than half of the variables gains nothing from the split.
        if (!fits || 2 * unkept.size() > nexts_.size()) {
            bdd_free(dd_, changes);
            return false;
        }
        bdd_ptr quantified = cube_of(dd_, unkept);
        for (Part& part : self_->parts) {
            if (part.changes == changes && part.quantified == quantified) {
                bdd_or_accumulate(dd_, &part.inputs, literals.get());
                bdd_free(dd_, changes);
                bdd_free(dd_, quantified);
                return true;
            }
        }
        DdHeld named(dd_, bdd_support(dd_, changes));
        std::vector<int> renamed_bits;
        std::vector<int> renamed_currents;
        for (int v : variables_of(dd_, named.get())) {
            if (v < size && current_of_[v] >= 0) {
                renamed_bits.push_back(v);
                renamed_currents.push_back(current_of_[v]);
            }
        }
        Part part{changes,
                  quantified,
                  same_bits(renamed_bits),
                  cube_of(dd_, renamed_bits),
                  bdd_dup(changes),
                  bdd_false(dd_),
                  nullptr,
                  nullptr,
                  nullptr,
                  bdd_dup(literals.get())};
        DdHeld currents(dd_, cube_of(dd_, renamed_currents));
        if (currents.get() == quantified) {
            bdd_free(dd_, part.stays);
            part.stays = bdd_and_abstract(dd_, changes, part.renaming, part.renamed_bits);
            DdHeld moving(dd_, bdd_not(dd_, part.renaming));
            bdd_free(dd_, part.moves);
            part.moves = bdd_and(dd_, changes, moving.get());
            part.back_renaming = bdd_dup(part.renaming);
            part.back_bits = bdd_dup(part.renamed_bits);
        } else {
            part.back_renaming = same_bits(unkept_nexts);
            part.back_bits = cube_of(dd_, unkept_nexts);
        }
        DdHeld read(dd_, bdd_support(dd_, part.moves));
        DdHeld renamed(dd_, bdd_cube_union(dd_, read.get(), part.back_bits));
        part.touched = bdd_cube_union(dd_, renamed.get(), quantified);
        self_->parts.push_back(part);
        return true;
    }

    InputPartition_ptr self_;
    DDMgr_ptr dd_;
    std::vector<int> current_of_; // by next-state bit: its current-state bit, or -1
    std::vector<int> nexts_;      // the next-state bits of the state variables
    std::vector<int> group_of_;   // by next-state bit: the stay relation naming it
    std::vector<std::vector<int>> group_nexts_;
    std::vector<bdd_ptr> keeping_;  // by conjunct: its stay relation, or NULL
    std::vector<bdd_ptr> supports_; // by conjunct: its support
    std::vector<std::vector<int>> next_names_;
};

bool ready(InputPartition_ptr self) {
    if (self->status == Status::UNKNOWN) {
        bool split = Builder(self).build();
        if (!split) {
            clear_parts(self);
        }
        self->status = split ? Status::SPLIT : Status::UNSPLIT;
    }
    return self->status == Status::SPLIT;
}

// Referenced diagrams released together, unless handed over.
class HeldList {
public:
    explicit HeldList(DDMgr_ptr dd) : dd_(dd) {}
    ~HeldList() { release(); }
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;
    bdd_ptr add(bdd_ptr f) {
        bdds_.push_back(f);
        return f;
    }
    // Exchanges the held diagrams with the list's.
    void swap(std::vector<bdd_ptr>& other) { bdds_.swap(other); }
    // Releases the held diagrams and exchanges the emptied storage with the (empty) other.
    void recycle(std::vector<bdd_ptr>& other) {
        release();
        bdds_.swap(other);
    }

private:
    void release() {
        for (bdd_ptr f : bdds_) {
            bdd_free(dd_, f);
        }
        bdds_.clear();
    }

    DDMgr_ptr dd_;
    std::vector<bdd_ptr> bdds_;
};

// Which way a walk goes: to the successors of a set or to its predecessors.
enum class Direction { FORWARD, BACKWARD };

// The image under the moves of a part, over current-state variables: forward its successors,
// backward the states with a successor in f.
bdd_ptr part_image(DDMgr_ptr dd, const Part& part, bdd_ptr f, Direction direction, HeldList& made) {
    if (direction == Direction::FORWARD) {
        bdd_ptr successors = made.add(bdd_and_abstract(dd, f, part.moves, part.quantified));
        return made.add(bdd_and_abstract(dd, successors, part.renaming, part.renamed_bits));
    }
    bdd_ptr ahead = made.add(bdd_and_abstract(dd, f, part.back_renaming, part.quantified));
    return made.add(bdd_and_abstract(dd, ahead, part.moves, part.back_bits));
}

// The image under the moves of every part, in one walk down the set: a part touches only the
// variables of its cube, so at a node whose variable it does not touch its image (either way) is
// the node's variable over its images of the branches. A part is applied where the walk meets
// its topmost variable, or at the highest node below it, and the images are joined there. The
// walk relies on the order staying as it is, so it is not used with automatic reordering on.
class LocalImage {
public:
    typedef std::pair<unsigned int, const Part*> Entry;

    LocalImage(InputPartition_ptr self, Direction direction, HeldList& made)
        : dd_(self->dd), direction_(direction), made_(made),
          memo_(self->walks[direction == Direction::FORWARD ? 0 : 1]), known_(memo_.records),
          slots_(memo_.slots), foreign_(self->foreign) {
        for (const Part& part : self->parts) {
            if (!bdd_is_false(dd_, part.moves)) {
                // Moves that touch nothing apply at the top.
                unsigned int top = bdd_is_true(dd_, part.touched)
                                       ? 0
                                       : (unsigned int)bdd_readperm(dd_, part.touched);
                by_top_.emplace_back(top, &part);
            }
        }
        // The records name parts by their place here, the same from one walk to the next.
        std::stable_sort(by_top_.begin(), by_top_.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        // The first part at each level or below, leaves standing below every level.
        unsigned int levels = (unsigned int)dd_get_size(dd_) + 1;
        first_at_.assign(levels + 1, by_top_.size());
        size_t next = 0;
        for (unsigned int l = 0; l <= levels; ++l) {
            while (next < by_top_.size() && by_top_[next].first < l) {
                ++next;
            }
            first_at_[l] = next;
        }
        std::vector<int> order((size_t)dd_get_size(dd_));
        for (size_t index = 0; index < order.size(); ++index) {
            order[index] = dd_get_level_at_index(dd_, (int)index);
        }
        if (order != memo_.order) {
            forget_walks(dd_, memo_);
            memo_.order.swap(order);
        }
        if (slots_.empty()) {
            slots_.assign(MIN_SLOTS, -1);
        }
        ++memo_.walks;
    }
    ~LocalImage() {
        if (met_foreign_) {
            // The records of a set that names a foreign variable are not images.
            forget_walks(dd_, memo_);
        } else {
            keep_recent();
        }
    }
    LocalImage(const LocalImage&) = delete;
    LocalImage& operator=(const LocalImage&) = delete;

    // The union of the parts' images of the set.
    bdd_ptr of(bdd_ptr states) { return within(states, 0); }
    // The walked set names a variable that the walk does not serve.
    bool met_foreign() const { return met_foreign_; }

private:
    typedef WalkRecord Known;

    unsigned int level(bdd_ptr f) const {
        return bdd_isleaf(f) ? (unsigned int)first_at_.size() - 1
                             : (unsigned int)bdd_readperm(dd_, f);
    }

    size_t slot_of(bdd_ptr f) const {
        size_t hash = (size_t)(uintptr_t)f;
        hash ^= hash >> 17;
        hash *= 0x9E3779B97F4A7C15ull;
        return (hash >> 20) & (slots_.size() - 1);
    }

    // The index of f's record, made (without results) when f is new.
    size_t record(bdd_ptr f) {
        size_t slot = slot_of(f);
        while (slots_[slot] >= 0) {
            Known& known = known_[(size_t)slots_[slot]];
            if (known.f == f) {
                known.walk = memo_.walks;
                return (size_t)slots_[slot];
            }
            slot = (slot + 1) & (slots_.size() - 1);
        }
        slots_[slot] = (long)known_.size();
        known_.push_back(Known{bdd_dup(f), nullptr, 0, 0, {}, memo_.walks});
        if (2 * known_.size() > slots_.size()) {
            index_records(2 * slots_.size());
        }
        return known_.size() - 1;
    }

    void index_records(size_t size) {
        slots_.assign(size, -1);
        for (size_t i = 0; i < known_.size(); ++i) {
            size_t s = slot_of(known_[i].f);
            while (slots_[s] >= 0) {
                s = (s + 1) & (slots_.size() - 1);
            }
            slots_[s] = (long)i;
        }
    }

    // Drops the records of the sets that none of the last RECENT_WALKS walks met, and all but
    // this walk's when the others far outnumber them.
    void keep_recent() {
        size_t now = 0;
        size_t recent = 0;
        for (const Known& known : known_) {
            now += known.walk == memo_.walks ? 1 : 0;
            recent += memo_.walks - known.walk < RECENT_WALKS ? 1 : 0;
        }
        unsigned long age = recent > 4 * now + MAX_OLDER_RECORDS ? 1 : RECENT_WALKS;
        size_t kept = 0;
        for (Known& known : known_) {
            if (memo_.walks - known.walk < age) {
                std::swap(known_[kept++], known);
            } else {
                free_record(dd_, known);
            }
        }
        if (kept == known_.size()) {
            return;
        }
        known_.resize(kept);
        size_t size = MIN_SLOTS;
        while (size < 2 * kept + 2) {
            size *= 2;
        }
        index_records(size);
    }

    // The union of f's images under the parts whose topmost variable lies at the level from or
    // below. The unions from each part on are kept: f is met from parents at many levels.
    bdd_ptr within(bdd_ptr f, unsigned int from) {
        if (bdd_is_false(dd_, f)) {
            return f;
        }
        size_t first = first_at_[std::min<size_t>(from, first_at_.size() - 1)];
        size_t i = record(f);
        if (known_[i].below == nullptr) {
            bdd_ptr images = bdd_dup(below(f));
            // The walk below has made records: i still names f's, the reference may not.
            known_[i].below = images;
            known_[i].end = first_at_[level(f)];
            known_[i].first = known_[i].end;
        }
        Known& k = known_[i];
        while (k.first > first) {
            --k.first;
            bdd_ptr image = part_image(dd_, *by_top_[k.first].second, f, direction_, made_);
            bdd_ptr before = k.unions.empty() ? k.below : k.unions.back();
            k.unions.push_back(bdd_or(dd_, before, image));
        }
        return first == k.end ? k.below : k.unions[k.end - 1 - first];
    }

    // The union of f's images under the parts whose topmost variable lies at f's level or below.
    bdd_ptr below(bdd_ptr f) {
        if (bdd_isleaf(f)) {
            return made_.add(bdd_false(dd_));
        }
        unsigned int top = level(f);
        size_t index = (size_t)bdd_index(dd_, f);
        met_foreign_ = met_foreign_ || (index < foreign_.size() && foreign_[index] != 0);
        bdd_ptr then_branch = bdd_then(dd_, f);
        bdd_ptr else_branch = bdd_else(dd_, f);
        if (bdd_iscomplement(dd_, f) != 0) {
            then_branch = made_.add(bdd_not(dd_, then_branch));
            else_branch = made_.add(bdd_not(dd_, else_branch));
        }
        bdd_ptr then_image = within(then_branch, top + 1);
        bdd_ptr else_image = within(else_branch, top + 1);
        // The branches' images lie below f's level, so the node is built directly.
        bdd_ptr result;
        if (level(then_image) > top && level(else_image) > top) {
            result = made_.add(bdd_build(dd_, bdd_index(dd_, f), then_image, else_image));
        } else {
            DdHeld var(dd_, bdd_new_var_with_index(dd_, bdd_index(dd_, f)));
            result = made_.add(bdd_ite(dd_, var.get(), then_image, else_image));
        }
        for (size_t i = first_at_[top]; i < by_top_.size() && by_top_[i].first == top; ++i) {
            bdd_ptr image = part_image(dd_, *by_top_[i].second, f, direction_, made_);
            result = made_.add(bdd_or(dd_, result, image));
        }
        return result;
    }

    DDMgr_ptr dd_;
    Direction direction_;
    HeldList& made_;
    std::vector<Entry> by_top_;
    std::vector<size_t> first_at_;
    WalkMemo& memo_;
    std::vector<Known>& known_;
    std::vector<long>& slots_;
    const std::vector<char>& foreign_;
    bool met_foreign_ = false;
};

bool names_any(DDMgr_ptr dd, bdd_ptr support, bdd_ptr cube) {
    DdHeld shared(dd, bdd_cube_intersection(dd, support, cube));
    return !bdd_is_true(dd, shared.get());
}

// The renaming of every state bit to its next-state bit, over the manager's current variables.
std::vector<int> to_next(InputPartition_ptr self) {
    int size = dd_get_size(self->dd);
    std::vector<int> result(size);
    for (int i = 0; i < size; ++i) {
        result[i] = i;
    }
    for (int x : variables_of(self->dd, self->state_cube)) {
        result[x] = self->next_index[x];
    }
    return result;
}

// The set holds, with a state, every state that differs from it only in the codes of values.
bool closed_under_codes(InputPartition_ptr self, bdd_ptr states, std::vector<int>& forward) {
    DDMgr_ptr dd = self->dd;
    DdHeld moved(dd, bdd_and_abstract(dd, states, self->stay_all, self->state_cube));
    DdHeld closed(dd, bdd_permute(dd, states, forward.data()));
    return moved.get() == closed.get();
}

} // namespace

InputPartition_ptr InputPartition_create(DDMgr_ptr dd, const ClusterList_ptr conjuncts,
                                         bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                         const bdd_ptr* stay_relations, int stay_count,
                                         const int* next_index, int size) {
    auto self = new InputPartition_TAG;
    self->dd = dd;
    for (ClusterListIterator_ptr iter = ClusterList_begin(conjuncts);
         !ClusterListIterator_is_end(iter); iter = ClusterListIterator_next(iter)) {
        bdd_ptr relation = Cluster_get_trans(ClusterList_get_cluster(conjuncts, iter));
        if (bdd_is_true(dd, relation)) {
            bdd_free(dd, relation);
        } else {
            self->conjuncts.push_back(relation);
        }
    }
    for (int i = 0; i < stay_count; ++i) {
        self->stays.push_back(bdd_dup(stay_relations[i]));
    }
    self->state_cube = bdd_dup(state_vars_cube);
    self->input_cube = bdd_dup(input_vars_cube);
    self->next_index.assign(next_index, next_index + size);
    return self;
}

void InputPartition_destroy(InputPartition_ptr self) {
    clear_parts(self);
    for (WalkMemo& memo : self->walks) {
        forget_walks(self->dd, memo);
    }
    for (std::vector<bdd_ptr>* bdds : {&self->conjuncts, &self->stays, &self->last}) {
        for (bdd_ptr f : *bdds) {
            bdd_free(self->dd, f);
        }
    }
    bdd_free(self->dd, self->state_cube);
    bdd_free(self->dd, self->input_cube);
    delete self;
}

InputPartition_ptr InputPartition_copy(const InputPartition_ptr self) {
    auto copy = new InputPartition_TAG;
    copy->dd = self->dd;
    for (bdd_ptr relation : self->conjuncts) {
        copy->conjuncts.push_back(bdd_dup(relation));
    }
    for (bdd_ptr stay : self->stays) {
        copy->stays.push_back(bdd_dup(stay));
    }
    copy->state_cube = bdd_dup(self->state_cube);
    copy->input_cube = bdd_dup(self->input_cube);
    copy->next_index = self->next_index;
    copy->status = self->status;
    copy->one_code_per_value = self->one_code_per_value;
    for (const Part& part : self->parts) {
        copy->parts.push_back(copy_part(part));
    }
    auto dup = [](bdd_ptr f) { return f != nullptr ? bdd_dup(f) : nullptr; };
    copy->split_cube = dup(self->split_cube);
    copy->next_cube = dup(self->next_cube);
    copy->stay_all = dup(self->stay_all);
    copy->some_stay = dup(self->some_stay);
    copy->stay_pairs = dup(self->stay_pairs);
    return copy;
}

bdd_ptr InputPartition_get_image_state(InputPartition_ptr self, bdd_ptr states) {
    DDMgr_ptr dd = self->dd;
    DdHeld image(dd, InputPartition_get_image_state_current(self, states));
    if (image.get() == nullptr) {
        return nullptr;
    }
    std::vector<int> forward = to_next(self);
    return bdd_permute(dd, image.get(), forward.data());
}

namespace {

// The partition, split, serves the set: the set names no next-state bit nor split input
// and is closed under the codes of values.
bool serves(InputPartition_ptr self, bdd_ptr states, bdd_ptr support) {
    DDMgr_ptr dd = self->dd;
    if (names_any(dd, support, self->next_cube) || names_any(dd, support, self->split_cube)) {
        return false;
    }
    std::vector<int> forward = self->one_code_per_value ? std::vector<int>() : to_next(self);
    return self->one_code_per_value || closed_under_codes(self, states, forward);
}

bool walk_allowed(DDMgr_ptr dd) {
    int method;
    return dd_reordering_status(dd, &method) == 0;
}

// The walk checks the set's variables on its way, when every set is closed under the codes: the
// set's support is not needed. NULL when the set names a variable the walk does not serve.
bdd_ptr walked_image(InputPartition_ptr self, bdd_ptr states, Direction direction) {
    DDMgr_ptr dd = self->dd;
    if (self->foreign.empty()) {
        self->foreign.assign((size_t)dd_get_size(dd), 0);
        for (bdd_ptr cube : {self->next_cube, self->split_cube, self->input_cube}) {
            for (int x : variables_of(dd, cube)) {
                self->foreign[(size_t)x] = 1;
            }
        }
    }
    HeldList made(dd);
    made.swap(self->spare);
    LocalImage walk(self, direction, made);
    bdd_ptr moved = walk.of(states);
    if (walk.met_foreign()) {
        return nullptr;
    }
    bdd_ptr image = made.add(bdd_and(dd, states, self->some_stay));
    image = made.add(bdd_or(dd, image, moved));
    made.swap(self->last);
    made.recycle(self->spare);
    return bdd_dup(image);
}

// The walked image where every value has one code and the walk is allowed; null otherwise.
bdd_ptr walked_image_if_allowed(InputPartition_ptr self, bdd_ptr states, Direction direction) {
    if (!self->one_code_per_value || !walk_allowed(self->dd)) {
        return nullptr;
    }
    return walked_image(self, states, direction);
}

} // namespace

bdd_ptr InputPartition_get_image_state_current(InputPartition_ptr self, bdd_ptr states) {
    if (!ready(self)) {
        return nullptr;
    }
    if (bdd_ptr image = walked_image_if_allowed(self, states, Direction::FORWARD)) {
        return image;
    }
    DDMgr_ptr dd = self->dd;
    DdHeld support(dd, bdd_support(dd, states));
    if (!serves(self, states, support.get())) {
        return nullptr;
    }
    // Inputs of the set that the relation does not name go with every value's quantification.
    DdHeld inputs(dd, bdd_cube_intersection(dd, support.get(), self->input_cube));
    HeldList made(dd);
    made.swap(self->spare);
    bdd_ptr image = made.add(bdd_and_abstract(dd, states, self->some_stay, inputs.get()));
    if (bdd_is_true(dd, inputs.get()) && walk_allowed(dd)) {
        bdd_ptr moved = LocalImage(self, Direction::FORWARD, made).of(states);
        image = made.add(bdd_or(dd, image, moved));
        made.swap(self->last);
        made.recycle(self->spare);
        return bdd_dup(image);
    }
    for (const Part& part : self->parts) {
        if (bdd_is_false(dd, part.moves)) {
            continue;
        }
        DdHeld quantified(dd, bdd_and(dd, part.quantified, inputs.get()));
        bdd_ptr successors = made.add(bdd_and_abstract(dd, states, part.moves, quantified.get()));
        successors = made.add(bdd_and_abstract(dd, successors, part.renaming, part.renamed_bits));
        image = made.add(bdd_or(dd, image, successors));
    }
    made.swap(self->last);
    made.recycle(self->spare);
    return bdd_dup(image);
}

bdd_ptr InputPartition_get_backward_image_state_current(InputPartition_ptr self, bdd_ptr states) {
    if (!ready(self)) {
        return nullptr;
    }
    if (bdd_ptr image = walked_image_if_allowed(self, states, Direction::BACKWARD)) {
        return image;
    }
    DDMgr_ptr dd = self->dd;
    DdHeld support(dd, bdd_support(dd, states));
    if (!serves(self, states, support.get()) || names_any(dd, support.get(), self->input_cube)) {
        return nullptr;
    }
    HeldList made(dd);
    made.swap(self->spare);
    bdd_ptr image = made.add(bdd_and(dd, states, self->some_stay));
    if (walk_allowed(dd)) {
        bdd_ptr moved = LocalImage(self, Direction::BACKWARD, made).of(states);
        image = made.add(bdd_or(dd, image, moved));
    } else {
        for (const Part& part : self->parts) {
            if (!bdd_is_false(dd, part.moves)) {
                bdd_ptr moved = part_image(dd, part, states, Direction::BACKWARD, made);
                image = made.add(bdd_or(dd, image, moved));
            }
        }
    }
    made.swap(self->last);
    made.recycle(self->spare);
    return bdd_dup(image);
}

bdd_ptr InputPartition_get_backward_image_state_input_current(InputPartition_ptr self,
                                                              bdd_ptr states) {
    if (!ready(self)) {
        return nullptr;
    }
    DDMgr_ptr dd = self->dd;
    DdHeld support(dd, bdd_support(dd, states));
    if (!serves(self, states, support.get()) || names_any(dd, support.get(), self->input_cube)) {
        return nullptr;
    }
    HeldList made(dd);
    made.swap(self->spare);
    bdd_ptr image = made.add(bdd_and(dd, states, self->stay_pairs));
    for (const Part& part : self->parts) {
        if (!bdd_is_false(dd, part.moves)) {
            bdd_ptr moved = part_image(dd, part, states, Direction::BACKWARD, made);
            bdd_ptr pairs = made.add(bdd_and(dd, moved, part.inputs));
            image = made.add(bdd_or(dd, image, pairs));
        }
    }
    made.swap(self->last);
    made.recycle(self->spare);
    return bdd_dup(image);
}
