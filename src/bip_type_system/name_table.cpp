/*
 * Supplies the string hash and the bucket counts that fix the iteration order of the name tables.
 */
#include "src/bip_type_system/name_table.h"

#include <algorithm>
#include <iterator>

namespace tarnwick {

namespace {

const std::uint64_t bucket_primes[] = {
    5ULL,         53ULL,        97ULL,         193ULL,        389ULL,       769ULL,
    1543ULL,      3079ULL,      6151ULL,       12289ULL,      24593ULL,     49157ULL,
    98317ULL,     196613ULL,    393241ULL,     786433ULL,     1572869ULL,   3145739ULL,
    6291469ULL,   12582917ULL,  25165843ULL,   50331653ULL,   100663319ULL, 201326611ULL,
    402653189ULL, 805306457ULL, 1610612741ULL, 3221225473ULL, 4294967291ULL};

} // namespace

std::uint64_t name_hash(const std::string& name) {
    std::uint64_t h = 0;
    for (char c : name) {
        if (c == '\0') {
            break;
        }
        // Casting through signed char makes the hash independent of the platform's char: byte 0xFF
        // adds -1 modulo 2^64. For "ab" the result is 5 * 97 + 98 = 583.
        h = 5 * h +
            static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
    }
    return h;
}

std::size_t next_bucket_count(std::size_t wanted) {
    const std::uint64_t* prime =
        std::lower_bound(std::begin(bucket_primes), std::end(bucket_primes), wanted);
    // Beyond the end of the list the largest prime is used; 100 gives 193.
    if (prime == std::end(bucket_primes)) {
        --prime;
    }
    return static_cast<std::size_t>(*prime);
}

} // namespace tarnwick
