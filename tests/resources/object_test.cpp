// Objects, events and actions: records written and read back, event names, action compilation,
// inherited events and the object_* functions.
#include "runner/loading/Runner_Load.h"
#include "runner/loading/Support_Stream.h"
#include "runner/platform/ui.h"
#include "runner/resources/Object_Class.h"
#include "tests/resources/script_fixture.h"

#include <gtest/gtest.h>

namespace {

// A fresh list of objects with the given parents (-1 for none).
void make_objects(std::initializer_list<int> parents)
{
    object_list_clear();
    for (int parent : parents) object_get(object_add())->m_parent = parent;
}

CStream written_list()
{
    CStream s;
    write_object_list(s);
    s.seek(0);
    return s;
}

class resources_object_functions : public resource_test::CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        object_list_clear();
    }
};

} // namespace

TEST(resources_object, ListWritesAndReadsBackWithEventsAndEmptySlots)
{
    resource_test::install_functions();
    object_list_clear();
    auto ball = std::make_unique<CObject>();
    ball->m_sprite = 3;
    ball->m_solid = true;
    ball->m_visible = false;
    ball->m_depth = -7;
    ball->m_persistent = true;
    ball->m_parent = 2;
    ball->m_mask = 4;
    ball->make_event_slot(ev_collision, 5)->actions.push_back(CAction::code_action("x = 1"));
    CAction full;
    full.m_library_id = 1;
    full.m_action_id = 611;
    full.m_kind = action_variable;
    full.m_execution = exec_function;
    full.m_function_name = "string";
    full.m_argument_count = 2;
    full.m_argument_kinds = {1, 0};
    full.m_applies_to = -2;
    full.m_relative = true;
    full.m_argument_texts = {"hits", "1"};
    full.m_not = true;
    ball->make_event_slot(ev_keypress, 32)->actions.push_back(std::move(full));
    object_set(1, std::move(ball), "obj_ball");
    object_set(2, std::make_unique<CObject>(), "obj_base");
    object_set(4, nullptr, ""); // an empty slot at the end survives too

    CStream s = written_list();
    const std::vector<uint8_t> first = s.bytes();
    ASSERT_TRUE(read_object_list(s));
    EXPECT_EQ(s.remaining(), 0u);
    ASSERT_EQ(object_count(), 5);
    EXPECT_FALSE(object_exists(0));
    EXPECT_EQ(object_name(0), "<undefined>");
    EXPECT_FALSE(object_exists(3));
    const CObject* o = object_get(1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_name(1), "obj_ball");
    EXPECT_EQ(o->m_sprite, 3);
    EXPECT_TRUE(o->m_solid);
    EXPECT_FALSE(o->m_visible);
    EXPECT_EQ(o->m_depth, -7);
    EXPECT_TRUE(o->m_persistent);
    EXPECT_EQ(o->m_parent, 2);
    EXPECT_EQ(o->m_mask, 4);
    // The collision with object 5 makes six collision slots, the first five empty.
    EXPECT_EQ(o->event_slots(ev_collision), 6);
    EXPECT_EQ(object_get(1)->event(ev_collision, 4), nullptr);
    ASSERT_NE(object_get(1)->event(ev_collision, 5), nullptr);
    const CAction& a = object_get(1)->event(ev_keypress, 32)->actions.at(0);
    EXPECT_EQ(a.m_function, function_index("string"));
    EXPECT_EQ(a.m_argument_kinds, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(a.m_argument_texts, (std::vector<std::string>{"hits", "1"}));
    EXPECT_EQ(a.m_applies_to, -2);
    EXPECT_TRUE(a.m_relative && a.m_not);
    EXPECT_EQ(written_list().bytes(), first);
}
