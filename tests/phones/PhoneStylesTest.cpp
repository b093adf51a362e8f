// The table of phone models.

#include "phones/PhoneStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qv {
namespace {

using phones::AllPhoneStyles;
using phones::StyleFor;

TEST(PhoneStyles, IndexCommandAndNamesAreConsistent) {
    std::set<std::string_view> names;
    for (const phones::PhoneStyle& style : AllPhoneStyles()) {
        // Comparing addresses shows that StyleFor hands back the very table entry AllPhoneStyles
        // holds.
        EXPECT_EQ(&StyleFor(style.index), &style);
        // Each style's command id is its index offset from kFirstPhoneCommand.
        EXPECT_EQ(style.commandId, phones::kFirstPhoneCommand + style.index);
        // insert reports false on a repeated name, so this checks that names are unique.
        EXPECT_TRUE(names.insert(style.name).second) << style.name;
        EXPECT_EQ(phones::StyleNamed(style.name), style.index);
        EXPECT_GE(style.legendLines, 2);
        EXPECT_NE(style.convert, nullptr);
    }
    EXPECT_EQ(AllPhoneStyles().size(), 20u);
    EXPECT_EQ(phones::StyleNamed("nokia"), 1);
    EXPECT_EQ(phones::StyleNamed("motorola-v66"), 13);
    EXPECT_EQ(phones::StyleNamed("siemens-s35i"), 5);
    // Name lookup is case-sensitive and gives no index when nothing matches.
    EXPECT_EQ(phones::StyleNamed("Nokia"), std::nullopt);
}

TEST(PhoneStyles, OutOfRangeIsNokia) {
    // Indices on either side of the table fall back to the Nokia entry, index 1.
    for (const int style : {-1, 20, 25, 1000}) EXPECT_EQ(StyleFor(style).index, 1);
}

TEST(PhoneStyles, TheMenusListEveryStyleOnce) {
    auto order = std::vector<int>(phones::PhoneMenuOrder().begin(), phones::PhoneMenuOrder().end());
    // Once sorted, the menu order must read 0 to 19, so each style appears once in whatever order
    // the menus use.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[std::size_t(i)], i);
    EXPECT_EQ(StyleFor(19).menuLabel, "") << "V121t is in the pop-up menu only";
    EXPECT_EQ(StyleFor(10).title, "Simens");
    EXPECT_EQ(StyleFor(7).modelLine, "          GD92");
}

} // namespace
} // namespace qv
