// Hand-made preferences blocks and entries for the persistence tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// An entry: length word (key + NUL + value), key, NUL, value.
inline Bytes Entry(const std::string& key, const Bytes& value) {
    const std::size_t length = key.size() + 1 + value.size();
    Bytes e{std::uint8_t(length & 0xff), std::uint8_t(length >> 8)};
    e.insert(e.end(), key.begin(), key.end());
    e.push_back(0);
    e.insert(e.end(), value.begin(), value.end());
    return e;
}

// A 512-byte block with the header given and the entries packed from 24.
inline Bytes Block(std::uint8_t next, std::uint16_t used, std::uint8_t continued,
                   const std::string& name, const std::vector<Bytes>& entries = {}) {
    Bytes b(512, 0);
    b[0] = next;
    b[1] = std::uint8_t(used & 0xff);
    b[2] = std::uint8_t(used >> 8);
    b[3] = continued;
    std::memcpy(&b[4], name.data(), name.size());
    std::size_t at = 24;
    for (const Bytes& e : entries) {
        std::memcpy(&b[at], e.data(), e.size());
        at += e.size();
    }
    return b;
}

inline Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
