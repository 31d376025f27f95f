/*
 * Exercises the menu strip without a window: clicks and pointer moves go in as strip coordinates,
 * and commands, spans and pixels come out. A click on a title opens its entries within the same
 * strip, and a click on an entry returns its command, with 0 meaning none. The tests take
 * positions from the spans the menu reports, so they do not depend on text widths.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nem {
namespace {

// Gives an x well inside a span, away from its edges, whose exact ownership the tests leave open.
int32_t Middle(const CMenu::Span& s) {
  return (s.left + s.right) / 2;
}

TEST(Menu, ATitleOpensItsEntriesAndAnEntryGivesItsCommand) {
  CMenu menu;
  ASSERT_EQ(menu.TitleSpans().size(), 3u);
  EXPECT_TRUE(menu.EntrySpans().empty());

  EXPECT_EQ(menu.Click(Middle(menu.TitleSpans()[0]), 10), 0u);  // "システム"
  ASSERT_TRUE(menu.is_open());
  std::vector<uint32_t> commands;
  for (const CMenu::Span& s : menu.EntrySpans()) commands.push_back(s.command);
  EXPECT_EQ(commands, (std::vector<uint32_t>{kCmdBackToTitle, kCmdQuit}));
  // Giving a command also closes the menu, so each title below is clicked from the closed state.
  EXPECT_EQ(menu.Click(Middle(menu.EntrySpans()[1]), 10), kCmdQuit);
  EXPECT_FALSE(menu.is_open());

  menu.Click(Middle(menu.TitleSpans()[1]), 10);  // "ヘルプ"
  commands.clear();
  for (const CMenu::Span& s : menu.EntrySpans()) commands.push_back(s.command);
  EXPECT_EQ(commands, (std::vector<uint32_t>{kCmdVersion, kCmdMakerPage}));
  EXPECT_EQ(menu.Click(Middle(menu.EntrySpans()[0]), 10), kCmdVersion);

  menu.Click(Middle(menu.TitleSpans()[2]), 10);  // "表示"
  ASSERT_EQ(menu.EntrySpans().size(), 1u);
  EXPECT_EQ(menu.Click(Middle(menu.EntrySpans()[0]), 10), kCmdIntegerScaling);

  // Clicking the open title again or an empty place closes without a command.
  menu.Click(Middle(menu.TitleSpans()[0]), 10);
  menu.Click(Middle(menu.TitleSpans()[0]), 10);
  EXPECT_FALSE(menu.is_open());
  menu.Click(Middle(menu.TitleSpans()[0]), 10);
  // The last column holds neither a title nor an entry of this menu.
  EXPECT_EQ(menu.Click(kMenuBarWidth - 1, 10), 0u);
  EXPECT_FALSE(menu.is_open());
}

TEST(Menu, AGreyEntryGivesNoCommand) {
  CMenu menu;
  menu.SetEnabled(kCmdBackToTitle, false);
  menu.Click(Middle(menu.TitleSpans()[0]), 10);
  EXPECT_EQ(menu.Click(Middle(menu.EntrySpans()[0]), 10), 0u);
  // Unlike a click on an empty place, one on a grey entry leaves the menu open, so the entry can
  // be enabled and clicked without reopening.
  EXPECT_TRUE(menu.is_open());
  menu.SetEnabled(kCmdBackToTitle, true);
  EXPECT_EQ(menu.Click(Middle(menu.EntrySpans()[0]), 10), kCmdBackToTitle);
}

TEST(Menu, TheStripIsDrawnAgainOnlyAfterAChange) {
  CMenu menu;
  // Kept as a copy, since the closed picture is compared after the strip has been drawn again.
  const std::vector<uint32_t> closed = menu.Pixels();
  ASSERT_EQ(closed.size(), static_cast<size_t>(kMenuBarWidth) * kMenuBarHeight);
  EXPECT_FALSE(menu.dirty());
  EXPECT_FALSE(menu.Hover(-1, -1));  // nothing under the pointer before or after
  EXPECT_TRUE(menu.Hover(Middle(menu.TitleSpans()[0]), 10));
  EXPECT_TRUE(menu.dirty());
  EXPECT_NE(menu.Pixels(), closed);
  // Pixels() redraws when needed and clears the dirty flag; Hover sets it only when the highlight
  // changes.
  EXPECT_FALSE(menu.dirty());
  // Every pixel is opaque.
  EXPECT_TRUE(std::all_of(closed.begin(), closed.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }));
}

TEST(Menu, AWiderStripKeepsItsTitlesAndIsDrawnAcross) {
  CMenu menu;
  // Copied before the width changes, to compare positions and to click later.
  const std::vector<CMenu::Span> titles = menu.TitleSpans();
  menu.SetWidth(1920);
  EXPECT_EQ(menu.width(), 1920);
  const std::vector<uint32_t>& px = menu.Pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(1920) * kMenuBarHeight);
  EXPECT_EQ(menu.TitleSpans().size(), titles.size());
  EXPECT_EQ(menu.TitleSpans()[1].left, titles[1].left);
  // The bottom border runs to the right edge; the far right is plain strip.
  EXPECT_EQ(px[static_cast<size_t>(kMenuBarHeight) * 1920 - 1],
            px[static_cast<size_t>(kMenuBarHeight - 1) * 1920]);
  // The index is x + y * width: both samples lie in row 10, at columns 1919 and 1300.
  EXPECT_EQ(px[1919 + 10 * 1920], px[1300 + 10 * 1920]);
  EXPECT_FALSE(menu.Hover(1919, 10));  // nothing there to light
  // Narrower than the titles need: entries are cut at the edge, never drawn outside.
  menu.SetWidth(10);
  // A width of 10 is raised to the minimum rather than taken as given.
  EXPECT_EQ(menu.width(), kMinimumMenuBarWidth);
  menu.Click((titles[1].left + titles[1].right) / 2, 10);
  for (const CMenu::Span& s : menu.EntrySpans()) EXPECT_LE(s.right, kMinimumMenuBarWidth);
  EXPECT_EQ(menu.Pixels().size(), static_cast<size_t>(kMinimumMenuBarWidth) * kMenuBarHeight);
}

// The content switch is in none of the three menus, yet its check is stored and starts unset, so
// other code can query it by command.
TEST(Menu, RemembersTheCheckOfACommandNoMenuShows) {
  CMenu menu;
  EXPECT_FALSE(menu.IsChecked(kCmdContentSwitch));
  menu.SetChecked(kCmdContentSwitch, true);
  EXPECT_TRUE(menu.IsChecked(kCmdContentSwitch));
}

}  // namespace
}  // namespace nem
