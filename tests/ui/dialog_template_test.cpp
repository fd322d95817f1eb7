#include <gtest/gtest.h>

#include <string>

#include "ui/DialogTemplate.h"

using ui::ControlTemplate;
using ui::Kind;

// The label that names a field is its neighbour in template order: the one before it, else the
// one after it; a button, a group caption or an empty label names nothing.
TEST(FieldLabel, TheLabelBesideTheFieldInTemplateOrder)
{
    constexpr int kNone = ui::kNoId;
    static constexpr ControlTemplate kControls[] = {
        {kNone, Kind::GroupBox, "Frame", 0, 0, 10, 10, 0},
        {10, Kind::Edit, "", 0, 0, 10, 10, 0}, // 1: its label after it
        {kNone, Kind::Label, "&Size && count:", 0, 0, 10, 10, 0},
        {12, Kind::PushButton, "&Go", 0, 0, 10, 10, 0},
        {kNone, Kind::Label, "Speed:", 0, 0, 10, 10, 0},
        {11, Kind::DropList, "", 0, 0, 10, 10, 0}, // 5: its label before it
        {13, Kind::PushButton, "Stop", 0, 0, 10, 10, 0},
        {14, Kind::Edit, "", 0, 0, 10, 10, 0}, // 7: a button before, a frame after
        {kNone, Kind::GroupBox, "Other", 0, 0, 10, 10, 0},
        {kNone, Kind::Label, "", 0, 0, 10, 10, 0},
        {15, Kind::Edit, "", 0, 0, 10, 10, 0}, // 10: an empty label before, a label after
        {kNone, Kind::Label, "After", 0, 0, 10, 10, 0},
        {kNone, Kind::Label, "Before", 0, 0, 10, 10, 0},
        {16, Kind::Edit, "", 0, 0, 10, 10, 0}, // 13: labels on both sides
        {kNone, Kind::Label, "Later", 0, 0, 10, 10, 0},
    };
    static constexpr ui::DialogTemplate kTemplate = {1, "", 100, 100, kControls};

    const struct {
        std::size_t index;
        const char16_t* name;
    } cases[] = {
        {1, u"Size & count:"}, {5, u"Speed:"}, {7, u""}, {10, u"After"},
        {13, u"Before"},       {3, u""},       {2, u""}, {99, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::FieldLabel(kTemplate, c.index), c.name) << "control " << c.index;
}

TEST(FieldLabel, MnemonicAmpersandsAreDropped)
{
    EXPECT_EQ(ui::WithoutMnemonic(u"&File"), u"File");
    EXPECT_EQ(ui::WithoutMnemonic(u"Save && &quit"), u"Save & quit");
    EXPECT_EQ(ui::WithoutMnemonic(u"Trailing&"), u"Trailing");
    EXPECT_EQ(ui::WithoutMnemonic(u"&&&x"), u"&x");
    EXPECT_EQ(ui::WithoutMnemonic(u"none"), u"none");
}
