// CExpList: the growable list of flattened points and their kinds that the
// contour walks write into. Both arrays grow together by half their
// capacity, at least 10 entries.
#pragma once

#include <cstdint>

#include "model/fonts/GlyphContours.h"

class CExpList {
public:
    explicit CExpList(std::uint32_t capacity);
    CExpList(const CExpList&) = delete;
    CExpList& operator=(const CExpList&) = delete;
    virtual ~CExpList();

    // Appends a point; once count has reached capacity - 1 both arrays first
    // grow by half their capacity, at least 10. False, with nothing added,
    // when memory runs out.
    bool Add(float x, float y, std::uint8_t flag);

    // Hands out exact-size copies of the points and kinds (owned by the
    // caller, to be freed with delete[]); false when memory runs out.
    bool CopyOut(ContourPoint** points, std::uint8_t** kinds, std::uint32_t* count) const;

    std::uint32_t GetCount() const { return fCount; }
    const ContourPoint* GetPoints() const { return fPoints; }
    const std::uint8_t* GetFlags() const { return fFlags; }

private:
    ContourPoint* fPoints = nullptr;
    std::uint8_t* fFlags = nullptr;
    std::uint32_t fCount = 0;
    std::uint32_t fCapacity = 0;
};
