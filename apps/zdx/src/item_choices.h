// The items a transfer writes, chosen on the command line as the get-data dialog's check
// boxes choose them: --enable and --disable name a group, an item or an option by its path
// as zdx items prints it, and are applied in the order given.
//
//   a group:   on, it and every item in it are written; off, nothing of it is
//   an item:   on, it is written, and so is its group's heading; off, it is left out
//   an option: on, the item is written in that variant alone (its other options go off),
//              with its group; off, that variant is left out
//
// As the dialog records a tree, a group none of whose items is left on is not written at all.
#pragma once

#include <span>
#include <string_view>

#include "com/collection.h"
#include "settings.h"

namespace zdx {

// Applies the choices to a tree of the data transfer. Throws UsageError for a path that is
// not in the tree (mode_name says which mode's tree it is) and launch::Failure when the tree
// cannot be read or changed.
void apply_item_choices(com::ICollection* tree, std::span<const ItemChoice> choices, std::string_view mode_name);

}  // namespace zdx
