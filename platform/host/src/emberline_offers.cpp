// What the window offers, nearest first.
#include "emberline_offers.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace emberline {
namespace {

std::string lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Letters inserted, removed or changed to turn a into b.
size_t edits(const std::string &a, const std::string &b) {
    // The edit distance is built up one letter of a at a time in a single row. At the start of
    // pass i, row[j] holds the cost of turning the first i - 1 letters of a into the first j
    // letters of b. Before the first pass that is j insertions, hence the 0, 1, 2... filling.
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The three choices are dropping a's letter, inserting b's letter, and keeping or
            // changing the letter at the old diagonal. The old row[j] must be saved first, as it
            // is the next column's diagonal. "cat" to "cut" costs 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string quoted_list(const std::vector<std::string> &names) {
    std::string list;
    for (const std::string &n : names)
        list += (list.empty() ? "'" : ", '") + n + "'";
    return list;
}

} // namespace

std::vector<std::string> NearestEntries(const std::vector<std::string> &entries, const std::string &name,
                                        size_t count) {
    const std::string wanted = lower(name);
    struct Ranked {
        size_t rank, distance, index;
    };
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string entry = lower(entries[i]);
        // rfind from position 0 can match only at the start, so it tests for a prefix. An empty
        // name is a prefix of all entries and gives them rank 0.
        const size_t rank = entry.rfind(wanted, 0) == 0 ? 0 : entry.find(wanted) != std::string::npos ? 1 : 2;
        // Entries that match are ordered by length: for "ar", "Arial" (5) comes before "Arial
        // Black" (11). The letter edits count only where nothing matches.
        ranked.push_back({rank, rank == 2 ? edits(wanted, entry) : entry.size(), i});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.distance < b.distance;
    });
    std::vector<std::string> nearest;
    for (size_t i = 0; i < ranked.size() && i < count; ++i)
        nearest.push_back(entries[ranked[i].index]);
    return nearest;
}

std::string NotOffered(const std::string &what, const std::string &name, const std::vector<std::string> &entries) {
    std::string said = "the window offers no " + what + " named '" + name + "'";
    if (entries.empty())
        return said + " (it offers none)";
    if (entries.size() <= kEntriesListedWhole)
        return said + "; it offers " + quoted_list(entries);
    return said + "; the nearest of its " + std::to_string(entries.size()) + " " + what +
           "s: " + quoted_list(NearestEntries(entries, name, kNearestListed)) + " (all of them are listed below)";
}

std::vector<std::string> WholeList(const std::string &what, const std::vector<std::string> &entries) {
    // The same limit as in NotOffered, so the list exists exactly when that message promises it:
    // 12 entries give no lines, 13 give a heading and 13 lines.
    if (entries.size() <= kEntriesListedWhole)
        return {};
    std::vector<std::string> lines = {"the " + std::to_string(entries.size()) + " " + what + "s the window offers:"};
    for (const std::string &e : entries)
        lines.push_back("  " + e);
    return lines;
}

} // namespace emberline
