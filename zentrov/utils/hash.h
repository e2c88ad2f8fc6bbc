// Hash functions of the solver's keyed tables. They decide the bucket of
// every key and so the iteration order of every table.
#ifndef ZENTROV_UTILS_HASH_H
#define ZENTROV_UTILS_HASH_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zent {
namespace hsh {

// Key types of later components add their own specialisations next to the
// type (a term pointer hashes to the term's id).
template <class T> struct hash;

template <class T> struct hash<const T> : hash<T> {};

// Any other object pointer hashes to its address.
template <class T> struct hash<T*> {
    std::size_t operator()(const T* p) const { return reinterpret_cast<std::uintptr_t>(p); }
};

// Sign-extended: -1 hashes to 2^64 - 1.
template <> struct hash<int> {
    std::size_t operator()(int v) const {
        return static_cast<std::size_t>(static_cast<std::int64_t>(v));
    }
};

template <> struct hash<long> {
    std::size_t operator()(long v) const { return static_cast<std::size_t>(v); }
};

template <> struct hash<unsigned long> {
    std::size_t operator()(unsigned long v) const { return v; }
};

template <> struct hash<bool> {
    std::size_t operator()(bool v) const { return v ? 1 : 0; }
};

// h = 5h + c over the bytes before the terminating NUL, each byte signed.
inline std::size_t hash_cstr(const char* s) {
    std::size_t h = 0;
    for (; *s; ++s) {
        h = 5 * h +
            static_cast<std::size_t>(static_cast<std::int64_t>(static_cast<signed char>(*s)));
    }
    return h;
}

template <> struct hash<const char*> {
    std::size_t operator()(const char* s) const { return hash_cstr(s); }
};

template <> struct hash<char*> {
    std::size_t operator()(const char* s) const { return hash_cstr(s); }
};

// Hashes up to the first NUL; equality still compares the whole string.
template <> struct hash<std::string> {
    std::size_t operator()(const std::string& s) const { return hash_cstr(s.c_str()); }
};

} // namespace hsh

// For keys whose type defines its own hash() (numbers, formats, index
// records of the term manager).
struct Hasher {
    template <class T> std::size_t operator()(const T& key) const {
        return static_cast<std::size_t>(key.hash());
    }
};

} // namespace zent

#endif
