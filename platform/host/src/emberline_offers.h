// What a combo box of the filter's window offers, told to a user who named
// an entry it does not have: all of its entries when they are few, else the
// nearest few to the name given and then the whole list.
#pragma once

#include <string>
#include <vector>

namespace emberline {

// At most this many entries are listed in the message itself.
inline constexpr size_t kEntriesListedWhole = 12;
inline constexpr size_t kNearestListed = 5;

// The entries nearest to `name`, best first and at most `count`: entries
// that start with the name (ignoring case), then those that contain it,
// then by the fewest letters changed; ties keep the window's order.
std::vector<std::string> NearestEntries(const std::vector<std::string> &entries, const std::string &name, size_t count);

// "the window offers no font named 'X'; it offers: 'A', 'B'" or, for a long
// list, the nearest few and a note that the whole list follows.
std::string NotOffered(const std::string &what, const std::string &name, const std::vector<std::string> &entries);

// The lines that list every entry of a long list (none for a short one).
std::vector<std::string> WholeList(const std::string &what, const std::vector<std::string> &entries);

} // namespace emberline
