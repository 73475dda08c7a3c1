// The room's instance lists and the lookups the language makes through them.
#include "runner/runtime/instance_lists.h"
#include "runner/script/variables.h"

#include <gtest/gtest.h>

namespace {

// Objects 0..3: 1 is a child of 0, 2 a child of 1; 3 names itself as parent (damaged data).
int four_objects() {
    return 4;
}
// Returns -1 for object 0 and for any index it does not know, meaning no parent. Object 3 answers
// with itself, so a walk up the chain must notice the self-loop instead of climbing forever.
int parent_of(int o) {
    return o == 1 ? 0 : o == 2 ? 1 : o == 3 ? 3 : -1;
}

// Keeps the list's order, so the expectations below check the order of the instances as well as
// which ones are there.
std::vector<int> ids(const std::vector<CInstance*>& list) {
    std::vector<int> out;
    for (const CInstance* i : list)
        out.push_back(i->m_id);
    return out;
}

class runtime_object_lists : public ::testing::Test {
  protected:
    // The lists are cleared before the tree is installed, so no instance left by an earlier test
    // lands in a family. The tree is given as two callbacks: the object count and the parent of
    // each object.
    void SetUp() override {
        instance_lists_clear();
        set_object_tree({four_objects, parent_of});
    }
    // The empty tree put back here keeps these four objects from reaching tests that run later.
    void TearDown() override {
        instance_lists_clear();
        set_object_tree({});
    }
};

} // namespace

// The last argument is the object index. The objects, in append order, are 2, 0, 1 and 3. The
// family of 0 is objects 0, 1 and 2, so it holds 100001, 100002 and 100003 in append order, not
// grouped by object. objects_of(0) lists only the direct instance 100002.
TEST_F(runtime_object_lists, FamilyListsFollowTheParentChain) {
    instance_lists_append(100001, 0, 0, 2);
    instance_lists_append(100002, 0, 0, 0);
    instance_lists_append(100003, 0, 0, 1);
    instance_lists_append(100004, 0, 0, 3);
    const CInstanceLists& l = instance_lists();
    using V = std::vector<int>;
    EXPECT_EQ(ids(l.family_of(0)), (V{100001, 100002, 100003}));
    EXPECT_EQ(ids(l.family_of(1)), (V{100001, 100003}));
    EXPECT_EQ(ids(l.family_of(2)), (V{100001}));
    EXPECT_EQ(ids(l.objects_of(0)), (V{100002}));
    EXPECT_FALSE(l.family_of(3).empty()); // a parent cycle ends instead of looping
    // An index past the tree's count, or a negative one, gives an empty list rather than an error.
    EXPECT_TRUE(l.family_of(7).empty());
    EXPECT_TRUE(l.family_of(-1).empty());
}

// i % 2 gives objects 1, 0, 1, 0. Positions 1 and 2 (ids 100002 and 100003) are marked. The purge
// keeps the survivors in their original order and rebuilds the derived lists from them. Object 1
// is a child of 0, so the family of 0 holds both survivors, while objects_of(1) holds only 100001.
TEST_F(runtime_object_lists, PurgeKeepsOrderAndRebuilds) {
    for (int i = 1; i <= 4; ++i)
        instance_lists_append(100000 + i, 0, 0, i % 2);
    instance_lists().active[1]->m_destroyed = true;
    instance_lists().active[2]->m_destroyed = true;
    instance_lists_purge();
    using V = std::vector<int>;
    EXPECT_EQ(ids(instance_lists().active), (V{100001, 100004}));
    EXPECT_EQ(ids(instance_lists().family_of(0)), (V{100001, 100004}));
    EXPECT_EQ(ids(instance_lists().objects_of(1)), (V{100001}));
}

// The second argument of find_instance is true for reading and false for writing, as the later
// comments show. The purge removes position 3, so 100005 moves from position 4 to position 3.
TEST_F(runtime_object_lists, InstanceLookupByIdThroughThePositionCache) {
    for (int i = 1; i <= 5; ++i)
        instance_lists_append(100000 + i, 0, 0, 0);
    EXPECT_EQ(find_instance(100002, true)->m_id, 100002);
    EXPECT_EQ(find_instance(100004, true)->m_id, 100004);
    EXPECT_EQ(find_instance(100002, true)->m_id, 100002); // older cache entry
    EXPECT_EQ(find_instance(100099, true), nullptr);
    instance_lists().active[3]->m_destroyed = true;
    EXPECT_EQ(find_instance(100004, true), nullptr);  // reading refuses a destroyed one
    EXPECT_NE(find_instance(100004, false), nullptr); // writing finds it and then does nothing
    instance_lists_purge();
    EXPECT_EQ(find_instance(100005, true)->m_id, 100005); // stale positions are re-scanned
}

// A target is an instance id, an object index or a special value. Object 1 is a child of 0, so
// target 0 covers both instances. The first read fails while lists_v is still unset everywhere.
// Writes through object 2, which has no instances, or through the unknown id 100077 report success
// and change nothing; noone fails. Position 0 is 100001, object 1's only instance, so once it is
// destroyed a read through object 1 fails.
TEST_F(runtime_object_lists, TargetAccess) {
    instance_lists_append(100001, 0, 0, 1);
    instance_lists_append(100002, 0, 0, 0);
    int v = variable_id("lists_v");
    RValue out;
    EXPECT_FALSE(target_get(0, v, 0, out));
    EXPECT_TRUE(target_set(0, v, 0, RValue(3.0))); // both instances: the family of 0
    EXPECT_TRUE(target_get(100001, v, 0, out));
    EXPECT_EQ(out.real(), 3);
    EXPECT_TRUE(target_set(2, v, 0, RValue(4.0))); // no instances: success, nothing changes
    EXPECT_TRUE(target_set(100077, v, 0, RValue(4.0)));
    EXPECT_FALSE(target_set(kTargetNoone, v, 0, RValue(4.0)));
    EXPECT_TRUE(target_set(kTargetAll, v, 0, RValue(5.0)));
    EXPECT_TRUE(target_get(kTargetAll, v, 0, out));
    EXPECT_EQ(out.real(), 5);
    instance_lists().active[0]->m_destroyed = true;
    EXPECT_TRUE(target_get(1, v, 0, out) == false);
}
