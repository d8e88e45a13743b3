// K3DMFReader: the reader of 3D metafiles behind the application's import
// command. The build reads no metafiles: Read answers 0 and the found flag
// stays false, so the importer hands nothing to the scene. The result group
// is made empty at construction and deleted with the reader unless the
// caller has detached it.
#pragma once

#include <cstdint>

class DDisplayGroup;

class K3DMFReader {
public:
    // The result group is null when it could not be made.
    K3DMFReader();
    virtual ~K3DMFReader();
    K3DMFReader(const K3DMFReader&) = delete;
    K3DMFReader& operator=(const K3DMFReader&) = delete;

    // Reads nothing and answers 0 (the path is not opened).
    std::int16_t Read(const char* fileSpec);
    // The same for a file description the caller has opened.
    std::int16_t Read(const void* fileDescription, std::int16_t& result);

    // The result group, which the caller owns from now on.
    DDisplayGroup* DetachGroup();
    bool Found() const { return fFound; }

private:
    bool fOwnsResult = true;
    DDisplayGroup* fResult = nullptr;
    bool fFound = false;
};
