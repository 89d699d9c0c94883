// The constant tree of menus behind menus.h: filling the menu records from
// it, and the placement each menu is given.
#pragma once

#include "menus.h"

namespace zq {

// Every menu record set from the tree, ready to be laid out.
void fill_menu_tree();
MenuPlacement placement_of(int menu);

}  // namespace zq
