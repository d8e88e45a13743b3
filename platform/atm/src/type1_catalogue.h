// The font manager stand-in: the Type 1 faces it offers.
//
// Built from fontconfig's list of fonts of the format "Type 1". A face that
// is installed more than once (a .t1 file and a .pfb copy) is offered once,
// from the first path in byte order that FreeType opens as a scalable Type 1
// face with a Unicode map; fonts are untrusted input, so a file that does
// not open is passed over. Faces are named by their full names, cut to 31
// bytes (a whole UTF-8 character at a time) to fit a LOGFONTA face name;
// two faces whose cut names agree are offered once.
#pragma once

#include <string>
#include <vector>

#include "win32/win_gdi_text.h"

typedef struct FT_LibraryRec_ *FT_Library;
typedef struct FT_FaceRec_ *FT_Face;

namespace atm {

struct Type1Face {
    std::string name; // the full name, at most 31 bytes
    std::string path;
    LONG weight = 400; // 100 to 900
    bool italic = false;
    FT_Face face = nullptr; // open while the catalogue lives
};

class Type1Catalogue {
public:
    Type1Catalogue() = default;
    Type1Catalogue(const Type1Catalogue &) = delete;
    Type1Catalogue &operator=(const Type1Catalogue &) = delete;
    ~Type1Catalogue();

    // Reads fontconfig's list again; false when fontconfig cannot list.
    bool Scan(FT_Library library);
    bool IsScanned() const { return scanned_; }

    // Sorted by name (byte order).
    const std::vector<Type1Face> &Faces() const { return faces_; }
    // The face of that name, or null.
    const Type1Face *Find(const std::string &name) const;
    // Closes every face and forgets the list.
    void Clear();

private:
    std::vector<Type1Face> faces_;
    bool scanned_ = false;
};

} // namespace atm
