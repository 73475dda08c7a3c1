#pragma once
// Pop-up menus: a string of items separated by "|" shown as a modal menu over the game
// window. An item that is exactly "-" is a separator line with no number; the others are
// numbered 0, 1, 2, ... in order, and an "&" in an item marks its keyboard shortcut.
#include <string>
#include <string_view>
#include <vector>

struct RMenuItem {
    std::string text; // as given, "&" included
    int number = -1;  // -1 for a separator
};

std::vector<RMenuItem> menu_items(std::string_view items);

// Shows the menu with its top-left corner at (x, y) in window pixels, or at the mouse when
// at_mouse. The number of the item clicked or whose shortcut was typed; def when the menu was
// dismissed (Escape, a click outside it, closing the window, nobody answering a headless
// window) or has no items.
int popup_menu_show(std::string_view items, int def, bool at_mouse, int x = 0, int y = 0);
