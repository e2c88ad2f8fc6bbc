/*
 * Implements the two lvalue maps on one set of templates over hash tables that own raw pointers.
 * The dispose and copy_of overloads hide whether an entry holds an expression, a type or a plain
 * index. A key given to update or set_type belongs to that one table, so using the same key object
 * for both would delete it twice.
 */
#include "src/symexec/lval_map.h"

#include "expression_api/expression.h"
#include "expression_api/type.h"

namespace tarnwick {

namespace {

void dispose(brannoc::Expression* value) {
    delete value;
}
void dispose(brannoc::Type* type) {
    delete type;
}
void dispose(int) {}

brannoc::Expression* copy_of(const brannoc::Expression* value) {
    // An entry with a null value stays an entry in the copy.
    return value != nullptr ? value->clone() : nullptr;
}
brannoc::Type* copy_of(const brannoc::Type* type) {
    return type != nullptr ? type->clone() : nullptr;
}
int copy_of(int index) {
    return index;
}

// Replaces the entry of an equal key: the old key object and its value go.
template <class Table, class Value> void replace_entry(Table& table, Lval* key, Value value) {
    // The key is swapped along with the value, since emplace would leave an existing equal entry
    // untouched. The old key is deleted only after erase, which may still hash it. The two
    // comparisons cover a caller passing back the stored key or value, which must then survive.
    const auto it = table.find(key);
    if (it != table.end()) {
        Lval* old_key = it->first;
        auto old_value = it->second;
        table.erase(it);
        if (old_key != key) {
            delete old_key;
        }
        if (old_value != value) {
            dispose(old_value);
        }
    }
    table.emplace(key, value);
}

template <class Table> void copy_table(Table& target, const Table& source) {
    for (const auto& entry : source) {
        // The target starts out empty and the source has no equal keys, so no clone is turned away
        // and leaked.
        target.emplace(entry.first->clone(), copy_of(entry.second));
    }
}

template <class Table> void clear_table(Table& table) {
    for (const auto& entry : table) {
        delete entry.first;
        dispose(entry.second);
    }
    table.clear();
}

template <class Table>
typename Table::mapped_type find_value(const Table& table, const Lval& lval,
                                       typename Table::mapped_type missing) {
    // The table's key type is a non-const pointer; the lookup only hashes and compares, both
    // through const methods.
    const auto it = table.find(const_cast<Lval*>(&lval));
    return it != table.end() ? it->second : missing;
}

} // namespace

LvalMap::LvalMap(const LvalMap& other) {
    copy_table(values_, other.values_);
    copy_table(types_, other.types_);
}

LvalMap::~LvalMap() {
    clear_table(values_);
    clear_table(types_);
}

brannoc::Expression* LvalMap::select(const Lval& lval) const {
    return find_value(values_, lval, nullptr);
}

brannoc::Type* LvalMap::type(const Lval& lval) const {
    return find_value(types_, lval, nullptr);
}

void LvalMap::update(Lval* lval, brannoc::Expression* value) {
    replace_entry(values_, lval, value);
}

void LvalMap::set_type(Lval* lval, brannoc::Type* type) {
    replace_entry(types_, lval, type);
}

SSALvalMap::SSALvalMap(const SSALvalMap& other) {
    copy_table(indices_, other.indices_);
    copy_table(types_, other.types_);
}

SSALvalMap::~SSALvalMap() {
    clear_table(indices_);
    clear_table(types_);
}

int SSALvalMap::select(const Lval& lval) const {
    return find_value(indices_, lval, -1);
}

brannoc::Type* SSALvalMap::type(const Lval& lval) const {
    return find_value(types_, lval, nullptr);
}

void SSALvalMap::update(Lval* lval, int index) {
    replace_entry(indices_, lval, index);
}

void SSALvalMap::set_type(Lval* lval, brannoc::Type* type) {
    replace_entry(types_, lval, type);
}

} // namespace tarnwick
