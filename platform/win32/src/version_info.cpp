// Win32 stand-in: version blocks of files, the module file name and the
// walk of VerQueryValueA (the layout is described in win_version.h).
#include "user_state.h"

#include "win32/win_version.h"

#include <cstring>
#include <map>
#include <unistd.h>

namespace w32 {
namespace {

// Keeps version blocks in one map from file path to bytes and answers the version calls from it,
// without opening the files. SetFileVersionBlock stores a block, GetFileVersionInfoSizeA and
// GetFileVersionInfoA look it up and copy it out, and VerQueryValueA walks such a copy with
// read_node. MakeVersionBlock builds a block through begin_node and end_node in the layout
// read_node takes apart. GetModuleFileNameA stands apart from the map and reads the running
// program's path from the system.
std::map<std::string, std::vector<uint8_t>> &blocks() {
    static std::map<std::string, std::vector<uint8_t>> b;
    return b;
}

constexpr size_t kHeader = 6; // wLength, wValueLength, wType

uint16_t load16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

size_t align4(size_t n) {
    return (n + 3) & ~size_t{3};
}

// One node of a block: [begin, begin + length) with its key, and where its
// value and its children begin.
struct Node {
    // Offsets here count from the start of the whole block, not from the parent node, and so does
    // the alignment.
    size_t begin = 0;
    size_t length = 0;
    size_t valueLength = 0;
    // MakeVersionBlock writes 0 for binary values, 1 for text and for nodes that only hold
    // children.
    uint16_t type = 0;
    // Points into the block, so it is good only as long as the block is.
    const char *key = nullptr;
    size_t value = 0;
    size_t children = 0;
};

// Reads the node at `at`, which must lie within [at, limit); false when its
// lengths reach past the limit or its key has no NUL.
bool read_node(const uint8_t *block, size_t at, size_t limit, Node &node) {
    if (at + kHeader > limit)
        return false;
    node.begin = at;
    node.length = load16(block + at);
    node.valueLength = load16(block + at + 2);
    node.type = load16(block + at + 4);
    // Refusing a length below the header's 6 bytes also keeps the walk over children moving: a
    // length of 0 would leave it on the same node.
    if (node.length < kHeader || at + node.length > limit)
        return false;
    const size_t end = at + node.length;
    const size_t keyAt = at + kHeader;
    const void *nul = std::memchr(block + keyAt, 0, end - keyAt);
    if (!nul)
        return false;
    node.key = reinterpret_cast<const char *>(block + keyAt);
    // For the root, the key VS_VERSION_INFO and its NUL take bytes 6 to 21, so the value starts at
    // 22 rounded up to 24.
    node.value = align4(static_cast<size_t>(static_cast<const uint8_t *>(nul) - block) + 1);
    // The first test must come first: it keeps end - node.value from wrapping below zero.
    if (node.value > end || node.valueLength > end - node.value)
        return false;
    node.children = align4(node.value + node.valueLength);
    // A node's length leaves out the padding after its end, so rounding up can pass it; the clamp
    // gives such a node an empty range of children.
    if (node.children > end)
        node.children = end;
    return true;
}

// Node writing for MakeVersionBlock.
void put16(std::vector<uint8_t> &out, size_t at, size_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void pad4(std::vector<uint8_t> &out) {
    while (out.size() % 4)
        out.push_back(0);
}

// Appends header, key and value, and answers the node's offset, which stays right when the vector
// moves its bytes. The length field stays 0 until end_node fills it in.
size_t begin_node(std::vector<uint8_t> &out, const std::string &key, const void *value, size_t valueBytes,
                  size_t valueLength, uint16_t type) {
    pad4(out);
    const size_t at = out.size();
    out.resize(at + kHeader, 0);
    put16(out, at + 2, valueLength);
    put16(out, at + 4, type);
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(0);
    pad4(out);
    const auto *v = static_cast<const uint8_t *>(value);
    out.insert(out.end(), v, v + valueBytes);
    return at;
}

// The length runs to the current end of the buffer, so call this after the node's children are
// written and before its next sibling begins.
void end_node(std::vector<uint8_t> &out, size_t at) {
    put16(out, at, out.size() - at);
}

} // namespace

void reset_version_blocks() {
    blocks().clear();
}

} // namespace w32

using namespace w32;

extern "C" DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
    if (!path || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // readlink adds no NUL, so its count rules the copy. One byte of `size` is kept for the NUL: a
    // path of 10 bytes with size 5 copies 4 and answers 4.
    const size_t copied = std::min(static_cast<size_t>(n), static_cast<size_t>(size - 1));
    std::memcpy(path, buffer, copied);
    path[copied] = '\0';
    return static_cast<DWORD>(copied);
}

extern "C" DWORD GetFileVersionInfoSizeA(LPCSTR path, DWORD *handle) {
    if (handle)
        *handle = 0;
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The path must be spelled just as it was stored; the map compares it byte for byte.
    const auto found = blocks().find(path);
    if (found == blocks().end()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(found->second.size());
}

extern "C" BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
    if (!path || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto found = blocks().find(path);
    if (found == blocks().end()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    if (size < found->second.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, found->second.data(), found->second.size());
    return TRUE;
}

// Goes down one level for each part of the path: \StringFileInfo\040904B0\FileVersion passes three
// nodes, and a lone backslash answers the root's value. *value points into the caller's block, so
// it must not outlive it; on failure neither output is written.
extern "C" BOOL VerQueryValueA(const void *block, LPCSTR subBlock, LPVOID *value, UINT *length) {
    if (!block || !subBlock || !value || !length)
        return FALSE;
    const auto *bytes = static_cast<const uint8_t *>(block);
    Node node;
    // The root's own length bounds the walk.
    if (!read_node(bytes, 0, load16(bytes), node))
        return FALSE;
    const char *p = subBlock;
    while (*p == '\\')
        ++p;
    while (*p) {
        const char *stop = std::strchr(p, '\\');
        const size_t keyLength = stop ? static_cast<size_t>(stop - p) : std::strlen(p);
        const size_t end = node.begin + node.length;
        size_t at = node.children;
        bool found = false;
        Node child;
        while (at + kHeader <= end) {
            if (!read_node(bytes, at, end, child))
                return FALSE;
            // The lengths are compared as well, or "File" would match a key "FileVersion".
            if (std::strlen(child.key) == keyLength && strncasecmp(child.key, p, keyLength) == 0) {
                found = true;
                break;
            }
            // Siblings start on multiples of 4: a child at 76 with length 45 ends at 121, and the
            // next is read at 124.
            at = align4(child.begin + child.length);
        }
        if (!found)
            return FALSE;
        node = child;
        p += keyLength;
        while (*p == '\\')
            ++p;
    }
    if (node.valueLength == 0)
        return FALSE;
    *value = const_cast<uint8_t *>(bytes + node.value);
    *length = static_cast<UINT>(node.valueLength);
    return TRUE;
}

namespace w32::headless {

void SetFileVersionBlock(const std::string &path, std::vector<uint8_t> block) {
    if (block.empty())
        blocks().erase(path);
    else
        blocks()[path] = std::move(block);
}

std::vector<uint8_t> MakeVersionBlock(const VS_FIXEDFILEINFO &fixed,
                                      const std::vector<std::pair<std::string, std::string>> &strings,
                                      const std::string &languageCodePage) {
    std::vector<uint8_t> out;
    const size_t root = begin_node(out, "VS_VERSION_INFO", &fixed, sizeof fixed, sizeof fixed, 0);
    const size_t fileInfo = begin_node(out, "StringFileInfo", nullptr, 0, 0, 1);
    const size_t table = begin_node(out, languageCodePage, nullptr, 0, 0, 1);
    for (const auto &[key, text] : strings) {
        // The text's NUL is part of the value and of its recorded length.
        const size_t entry = begin_node(out, key, text.c_str(), text.size() + 1, text.size() + 1, 1);
        end_node(out, entry);
    }
    end_node(out, table);
    end_node(out, fileInfo);
    const size_t varInfo = begin_node(out, "VarFileInfo", nullptr, 0, 0, 1);
    // The eight hex digits split into language and code page: "040904B0" gives 0x0409 and 0x04B0,
    // stored in that order.
    const unsigned long code = std::strtoul(languageCodePage.c_str(), nullptr, 16);
    const uint16_t translation[2] = {static_cast<uint16_t>(code >> 16), static_cast<uint16_t>(code & 0xFFFF)};
    const size_t entry = begin_node(out, "Translation", translation, sizeof translation, sizeof translation, 0);
    end_node(out, entry);
    end_node(out, varInfo);
    end_node(out, root);
    return out;
}

} // namespace w32::headless
