/*
 * Feeds a table of Qt key codes to ModifierKeys::alone and compares each answer with the flag
 * beside the key, without any application object.
 */
#include "ui/kit/ModifierKeys.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

struct Case {
    int key;
    bool alone;
};

} // namespace

// Modifiers and locks type nothing on their own; letters, Space, Return, Escape and the arrows do.
TEST(ModifierKeys, OnlyModifiersAndLocksTypeNothingAlone)
{
    // Key_unknown is expected to count as typing nothing, just like a modifier, while Tab and F2
    // are not.
    const Case cases[] = {
        {Qt::Key_Shift, true},   {Qt::Key_Control, true},  {Qt::Key_Meta, true},    {Qt::Key_Alt, true},
        {Qt::Key_AltGr, true},   {Qt::Key_Super_L, true},  {Qt::Key_Super_R, true}, {Qt::Key_Hyper_L, true},
        {Qt::Key_Hyper_R, true}, {Qt::Key_CapsLock, true}, {Qt::Key_NumLock, true}, {Qt::Key_ScrollLock, true},
        {Qt::Key_unknown, true}, {Qt::Key_A, false},       {Qt::Key_Space, false},  {Qt::Key_Return, false},
        {Qt::Key_Escape, false}, {Qt::Key_Left, false},    {Qt::Key_Tab, false},    {Qt::Key_F2, false},
    };
    // Hex makes a failing key easy to find in Qt's key list: Shift prints as 0x1000020.
    for (const Case& c : cases)
        EXPECT_EQ(ModifierKeys::alone(c.key), c.alone) << "key 0x" << std::hex << c.key;
}
