// Computed table, local caches and node hash tables.
#include "tests/quarl/quarl_fixture.h"

namespace quarl_test {
namespace {

// The two functions are never called here; their addresses serve as operation tags. Their bodies
// differ, so a linker that merges identical functions still leaves two distinct addresses.
int operationA(int) {
    return 0;
}
int operationB(int) {
    return 1;
}

// Lookups that hit an entry often enough to ask for growth at the next miss.
void hitOften(DecisionDiagramManager* manager, DdNode* f, DdNode* g, int hits) {
    // One entry is stored with f as its own result and then found again and again.
    quarlCacheInsert2(manager, QUARL_OP_ID(&operationA), f, g, f);
    for (int i = 0; i < hits; i++) {
        ASSERT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationA), f, g), f);
    }
    // The other tag makes this lookup miss. It has to come last, because the miss is where the
    // hits gathered above can lead to growth.
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationB), f, g), nullptr);
}

TEST_F(QuarlTest, CacheGrowsOnceWhenTheUniqueTableReachesItsSize) {
    EXPECT_EQ(Quarl_ReadCacheSlots(manager), 262144u);
    EXPECT_LT(manager->cache_slack, 0);
    // 510 variables: 130816 buckets, still too few.
    ASSERT_NE(Quarl_bddIthVar(manager, 509), nullptr);
    // Each variable adds 256 buckets: 130816 is 511 times 256, and one variable more gives 131072,
    // which is half of the 262144 cache slots. Below that point cache_slack is negative and even
    // 60000 hits leave the cache at its size.
    EXPECT_EQ(Quarl_ReadSlots(manager), 130816u);
    hitOften(manager, var(0), var(1), 60000);
    EXPECT_EQ(Quarl_ReadCacheSlots(manager), 262144u);
    // 511 variables: 131072 buckets let the table double once.
    ASSERT_NE(Quarl_bddIthVar(manager, 510), nullptr);
    EXPECT_EQ(Quarl_ReadSlots(manager), 131072u);
    EXPECT_EQ(manager->cache_slack, 0);
    hitOften(manager, var(0), var(1), 60000);
    EXPECT_EQ(Quarl_ReadCacheSlots(manager), 524288u);
    // The moved entry is still found.
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationA), var(0), var(1)), var(0));
    // Once the cache has doubled, far more hits than before must not make it grow a second time.
    hitOften(manager, var(0), var(1), 400000);
    EXPECT_EQ(Quarl_ReadCacheSlots(manager), 524288u);
    // The sum covers both runs of 60000, the single lookup after the growth and the run of 400000.
    // The closing miss of each hitOften call is not a hit.
    EXPECT_EQ(Quarl_ReadCacheHits(manager), 60000.0 + 60000.0 + 1 + 400000.0);
}

TEST_F(QuarlTest, CacheKeysSeparateTagsIdentifiersAndArities) {
    DdNode* f = var(0);
    // The complement mark belongs to the key, so one operand carries it.
    DdNode* g = complement(var(1));
    DdNode* h = var(2);
    quarlCacheInsert(manager, 14, f, g, h, h);
    EXPECT_EQ(quarlCacheLookup(manager, 14, f, g, h), h);
    // The same three operands under another tag must miss, and so must a two-operand lookup under
    // the same tag 14.
    EXPECT_EQ(quarlCacheLookup(manager, 6, f, g, h), nullptr);
    EXPECT_EQ(quarlCacheLookup2(manager, 14, f, g), nullptr);
    quarlCacheInsert2(manager, QUARL_OP_ID(&operationA), f, g, h);
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationA), f, g), h);
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationB), f, g), nullptr);
    // Operands are compared in order: an entry for (f, g) is not found as (g, f). A caller with a
    // commutative operation has to settle the order itself.
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationA), g, f), nullptr);
    quarlCacheInsert1(manager, QUARL_OP_ID(&operationB), f, g);
    EXPECT_EQ(quarlCacheLookup1(manager, QUARL_OP_ID(&operationB), f), g);
    EXPECT_EQ(quarlCacheLookup1(manager, QUARL_OP_ID(&operationA), f), nullptr);
    EXPECT_EQ(quarlConstantLookup(manager, 14, f, g, h), h);
}

TEST_F(QuarlTest, CacheHitOnADeadResultRevivesItUnreferenced) {
    DdNode* r = keep(Quarl_bddAnd(manager, var(0), var(1)));
    quarlCacheInsert2(manager, QUARL_OP_ID(&operationA), var(2), var(3), r);
    release(r);
    // Only the node of r has died. The variables below it are still referenced, so the dead count
    // is 1.
    ASSERT_EQ(Quarl_ReadDead(manager), 1u);
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationA), var(2), var(3)), r);
    // The hit takes the node out of the dead count but gives the caller no reference. Whoever
    // wants to keep the result must reference it, as the next lines do before releasing it again.
    EXPECT_EQ(regular(r)->ref_count, 0u);
    EXPECT_EQ(Quarl_ReadDead(manager), 0u);
    Quarl_Ref(r);
    release(r);
}

TEST_F(QuarlTest, CollectionDropsEntriesThatMentionDeadNodes) {
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    // f is an operand of the first entry, while the second one mentions only variables, which stay
    // alive. After the collection exactly one deletion is expected and the second entry must still
    // answer.
    quarlCacheInsert2(manager, QUARL_OP_ID(&operationA), f, var(2), var(3));
    quarlCacheInsert2(manager, QUARL_OP_ID(&operationB), var(2), var(3), var(4));
    release(f);
    ASSERT_GT(quarlGarbageCollect(manager, 1), 0);
    EXPECT_EQ(manager->cache_deletions, 1.0);
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationB), var(2), var(3)), var(4));
}

TEST_F(QuarlTest, FlushingAnEmptyCacheOnlyMarksTheInsertions) {
    double lookups = Quarl_ReadCacheLookUps(manager);
    quarlCacheFlush(manager);
    EXPECT_EQ(manager->cache_deletions, 0.0);
    // With nothing to delete, the flush still moves the insertion mark up to the present count and
    // leaves the lookup statistics alone. The second flush below has one entry to remove, so its
    // deletion count becomes 1.
    EXPECT_EQ(manager->cache_last_inserts, manager->cache_inserts);
    EXPECT_EQ(Quarl_ReadCacheLookUps(manager), lookups);
    quarlCacheInsert2(manager, QUARL_OP_ID(&operationA), var(0), var(1), var(2));
    quarlCacheFlush(manager);
    EXPECT_EQ(manager->cache_deletions, 1.0);
    EXPECT_EQ(manager->cache_last_inserts, 1.0);
    EXPECT_EQ(quarlCacheLookup2(manager, QUARL_OP_ID(&operationA), var(0), var(1)), nullptr);
}

TEST(QuarlCacheTest, FloorLog2) {
    // Zero has no logarithm and is expected to give 0. The last two cases sit on both sides of a
    // power of two: 262143 is 2^18 - 1 and gives 17, 262144 gives 18.
    const unsigned int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {262143, 17}, {262144, 18}};
    for (const auto& c : cases) {
        EXPECT_EQ(quarlComputeFloorLog2(c[0]), (int)c[1]) << c[0];
    }
}

TEST_F(QuarlTest, CacheProfileReportsUsedAndExpectedSlots) {
    FILE* stream = tmpfile();
    ASSERT_EQ(quarlCacheProfile(manager, stream), 1);
    EXPECT_EQ(readStream(stream), "Cache used slots = 0.00% (expected 0.00%)\n");
    fclose(stream);
}

TEST_F(QuarlTest, NodeHashTableItemExpiresAfterItsExpectedLookups) {
    NodeHashTable* table = quarlHashTableInit(manager, 1, 4);
    ASSERT_NE(table, nullptr);
    DdNode* value = Quarl_bddAnd(manager, var(0), var(1));
    // The last argument is the number of lookups the item is good for. The table holds one
    // reference on the value until then; the second lookup removes the item and drops that
    // reference, so the third finds nothing.
    ASSERT_EQ(quarlHashTableInsert1(table, var(2), value, 2), 1);
    EXPECT_EQ(regular(value)->ref_count, 1u);
    EXPECT_EQ(quarlHashTableLookup1(table, var(2)), value);
    EXPECT_EQ(quarlHashTableLookup1(table, var(2)), value);
    EXPECT_EQ(regular(value)->ref_count, 0u);
    EXPECT_EQ(quarlHashTableLookup1(table, var(2)), nullptr);
    EXPECT_EQ(table->size, 0u);
    quarlHashTableQuit(table);
}

TEST_F(QuarlTest, NodeHashTablesOfEveryKeySizeGrowAndReleaseTheirValues) {
    for (unsigned int keySize = 1; keySize <= 4; keySize++) {
        NodeHashTable* table = quarlHashTableInit(manager, keySize, 2);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 40; i++) {
            // Neighbouring keys share nodes in shifted positions, for example (x0, x1) and (x1,
            // x2), so a lookup has to compare the whole key in order.
            DdNode* key[4] = {var(i), var(i + 1), var(i + 2), var(i + 3)};
            // The value is the node just after the key. A key of four uses up the array, so there
            // key[3] is both the last key node and the value.
            int inserted = keySize == 1   ? quarlHashTableInsert1(table, key[0], key[1], 5)
                           : keySize == 2 ? quarlHashTableInsert2(table, key[0], key[1], key[2], 5)
                           : keySize == 3
                               ? quarlHashTableInsert3(table, key[0], key[1], key[2], key[3], 5)
                               : quarlHashTableInsert(table, key, key[3], 5);
            ASSERT_EQ(inserted, 1);
        }
        // Forty items in a table that began with two buckets must have made it grow, and the
        // lookups below then search the enlarged table.
        EXPECT_GT(table->bucket_count, 2u);
        for (int i = 0; i < 40; i++) {
            DdNode* key[4] = {var(i), var(i + 1), var(i + 2), var(i + 3)};
            DdNode* found = keySize == 1   ? quarlHashTableLookup1(table, key[0])
                            : keySize == 2 ? quarlHashTableLookup2(table, key[0], key[1])
                            : keySize == 3 ? quarlHashTableLookup3(table, key[0], key[1], key[2])
                                           : quarlHashTableLookup(table, key);
            EXPECT_EQ(found, key[keySize == 4 ? 3 : keySize]) << keySize << " " << i;
        }
        // Five lookups were allowed and one was made, so the items are still present and quitting
        // must release their values. The check after it would show any reference left over.
        quarlHashTableQuit(table);
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
    }
}

TEST_F(QuarlTest, LocalCacheFindsItsKeysAndForgetsDeadOnes) {
    LocalCache* cache = quarlLocalCacheInit(manager, 2, 8, 1024);
    ASSERT_NE(cache, nullptr);
    // The cache is linked into the manager, which is how the clearing functions reach it although
    // they are given only the manager. Quitting takes it off that list again.
    EXPECT_EQ(manager->local_caches, cache);
    DdNode* f = keep(Quarl_bddAnd(manager, var(0), var(1)));
    DdNode* key[2] = {var(2), f};
    DdNode* other[2] = {var(3), var(4)};
    quarlLocalCacheInsert(cache, key, var(5));
    quarlLocalCacheInsert(cache, other, var(6));
    EXPECT_EQ(quarlLocalCacheLookup(cache, key), var(5));
    // The entry does not keep f alive, so f is dead after this. Clearing dead entries must drop
    // the one whose key mentions f and keep the one made of variables.
    release(f);
    quarlLocalCacheClearDead(manager);
    EXPECT_EQ(quarlLocalCacheLookup(cache, key), nullptr);
    EXPECT_EQ(quarlLocalCacheLookup(cache, other), var(6));
    quarlLocalCacheClearAll(manager);
    EXPECT_EQ(quarlLocalCacheLookup(cache, other), nullptr);
    quarlLocalCacheQuit(cache);
    EXPECT_EQ(manager->local_caches, nullptr);
}

} // namespace
} // namespace quarl_test
